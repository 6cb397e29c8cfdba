/*
 * Lists the operators beside a table of ticks holding one operator's rights on each account set,
 * and sends changes to either through the host's services. Selecting an operator leads to
 * OperatorChosen, which reloads the ticks unless they already belong to that operator or the user
 * wants to keep unsaved ones. The ticks of a row are turned back into one integer and compared
 * with FLoadedGrants, row for row, to decide whether there is something to save or lose. FFilling
 * is shared by the code that fills or corrects the tables: while it is set, the slots for
 * selection and ticks return at once.
 */
#include "TOperatorDialog.h"

#include "HostSeams.h"
#include "RowsetXml.h"
#include "THostApplication.h"
#include "TOperatorEditDialog.h"
#include "TRecordSet.h"
#include "Vyxmloperate.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWarning = 48;
constexpr int kInformation = 64;
constexpr int kOkCancel = 289;
constexpr int kAnswerOk = 1;
// Differs from 0: a grant of 0 lets the operator see the set without any further right, while -1
// means the set is not seen at all.
constexpr int kNoAccess = -1;

// The order must match the header captions given to grdOperators in the constructor; the last
// value is the column count.
enum TOperatorColumn { OperatorCode, OperatorName, OperatorAdmin, OperatorState, OperatorLastColumn };

// The rights bit of each grant column after 查看.
constexpr int kGrantBits[] = {0, 0, 1, 2, 4, 8};

// Positions count from 1, as in the loops below, unlike the table rows, which count from 0.
QString Text(const TRecordSet &rows, int position, const char *field)
{
    return rows.TextAt(position, rows.FieldIndex(QString::fromLatin1(field)));
}

QTableWidgetItem *ReadOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidget *CreateTable(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QPushButton *CreateButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then press one of
    // them, such as the one that disables an operator.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The tables and the four buttons that change with the selection are members; the rest is local
// and owned through Qt's parents. The signals are connected before the first load, which is why
// that load has to run under FFilling.
TOperatorDialog::TOperatorDialog(THostApplication &host, QWidget *parent)
    : QDialog(parent), FHost(host),
      FOperators(CreateTable(this, "grdOperators",
                             {QStringLiteral("操作员代码"), QStringLiteral("操作员名称"), QStringLiteral("系统管理员"),
                              QStringLiteral("状态")})),
      FGrants(CreateTable(this, "grdGrants",
                          {QStringLiteral("账套"), QStringLiteral("查看"), QStringLiteral("录入修改"), QStringLiteral("删除"),
                           QStringLiteral("复核"), QStringLiteral("取消复核")})),
      FEdit(CreateButton(this, "btnEditOperator", QStringLiteral("修改(&E)..."))),
      FDisable(CreateButton(this, "btnDisableOperator", QStringLiteral("停用(&D)"))),
      FReset(CreateButton(this, "btnResetPassword", QStringLiteral("重置密码(&R)..."))),
      FSaveGrants(CreateButton(this, "btnSaveGrants", QStringLiteral("保存权限(&S)")))
{
    setObjectName(QStringLiteral("dlgOperators"));
    setWindowTitle(QStringLiteral("操作员管理"));
    resize(980, 480);
    // Rights are ticked cell by cell and no code reads a selection here, so the one CreateTable
    // sets is switched off.
    FGrants->setSelectionMode(QAbstractItemView::NoSelection);

    QPushButton *add = CreateButton(this, "btnAddOperator", QStringLiteral("新增(&A)..."));
    auto *operatorButtons = new QHBoxLayout;
    for (QPushButton *button : {add, FEdit, FDisable, FReset})
        operatorButtons->addWidget(button);
    operatorButtons->addStretch();
    auto *operatorBox = new QGroupBox(QStringLiteral("操作员"), this);
    auto *operatorLayout = new QVBoxLayout(operatorBox);
    operatorLayout->addWidget(FOperators);
    operatorLayout->addLayout(operatorButtons);

    auto *grantBox = new QGroupBox(QStringLiteral("账套权限"), this);
    grantBox->setObjectName(QStringLiteral("grpGrants"));
    auto *grantNote = new QLabel(QStringLiteral("不勾“查看”的账套，该操作员看不到；录入的人和复核的人应是两个操作员。"), grantBox);
    grantNote->setWordWrap(true);
    auto *grantButtons = new QHBoxLayout;
    grantButtons->addStretch();
    grantButtons->addWidget(FSaveGrants);
    auto *grantLayout = new QVBoxLayout(grantBox);
    grantLayout->addWidget(FGrants);
    grantLayout->addWidget(grantNote);
    grantLayout->addLayout(grantButtons);

    auto *panes = new QHBoxLayout;
    panes->addWidget(operatorBox, 1);
    panes->addWidget(grantBox, 1);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    close->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes);
    layout->addWidget(close);

    connect(add, &QPushButton::clicked, this, &TOperatorDialog::AddOperator);
    connect(FEdit, &QPushButton::clicked, this, &TOperatorDialog::EditOperator);
    connect(FDisable, &QPushButton::clicked, this, &TOperatorDialog::ToggleDisabled);
    connect(FReset, &QPushButton::clicked, this, &TOperatorDialog::ResetPassword);
    connect(FSaveGrants, &QPushButton::clicked, this, &TOperatorDialog::SaveGrants);
    connect(FOperators, &QTableWidget::itemSelectionChanged, this, &TOperatorDialog::OperatorChosen);
    connect(FOperators, &QTableWidget::cellDoubleClicked, this, &TOperatorDialog::EditOperator);
    connect(FGrants, &QTableWidget::itemChanged, this, &TOperatorDialog::GrantTicked);
    // Comes last because it fills both tables and sets the state of the buttons. The list opens on
    // the logged-in operator.
    LoadOperators(FHost.CurrentUser());
}

// The close button, Esc and the window's own close box all end up here in a QDialog, so this one
// question covers each way out. Returning without the base call keeps the dialog open.
void TOperatorDialog::reject()
{
    if (MayDropGrants())
        QDialog::reject();
}

// Sends the names and values as elements of one Param document and returns true when the service
// answers 0 or more. A negative answer is reported here, so callers just stop on false. Without
// names the request is an empty string, not an empty Param.
bool TOperatorDialog::Call(const QString &service, const QStringList &names, const QStringList &values, QString &data)
{
    TXMLOperator params(QStringLiteral("<Param/>"));
    params.SetElement(QString(), names, values);
    QString error;
    if (FHost.CallService(service, names.isEmpty() ? QString() : params.XML(), data, error) >= 0)
        return true;
    Seams::ShowMessageBox(error, windowTitle(), kWarning);
    return false;
}

// Rebuilds the list and selects the operator with the given code, or the first row when the code
// is not there. After a failed call or an unreadable answer rows is null and the list stays empty.
void TOperatorDialog::LoadOperators(const QString &current)
{
    QString data;
    const bool loaded = Call(QStringLiteral("CWQQ_CZY_List"), {}, {}, data);
    const std::shared_ptr<TRecordSet> rows = loaded ? ReadRowsetXml(data) : nullptr;
    // Clearing the rows and selecting one would otherwise run OperatorChosen in the middle of the
    // rebuild, with rows half filled.
    FFilling = true;
    FOperators->setRowCount(0);
    for (int position = 1; rows && position <= rows->RecordCount(); ++position) {
        const int row = FOperators->rowCount();
        FOperators->insertRow(row);
        const bool admin = Text(*rows, position, "l_admin") == QLatin1String("1");
        const bool disabled = Text(*rows, position, "l_disabled") == QLatin1String("1");
        FOperators->setItem(row, OperatorCode, ReadOnlyItem(Text(*rows, position, "vc_code")));
        FOperators->setItem(row, OperatorName, ReadOnlyItem(Text(*rows, position, "vc_name")));
        FOperators->setItem(row, OperatorAdmin, ReadOnlyItem(admin ? QStringLiteral("是") : QString()));
        FOperators->setItem(row, OperatorState, ReadOnlyItem(disabled ? QStringLiteral("已停用") : QStringLiteral("正常")));
        // The flags are stored as booleans beside the captions, so SelectedIs need not compare
        // displayed text.
        FOperators->item(row, OperatorAdmin)->setData(Qt::UserRole, admin);
        FOperators->item(row, OperatorState)->setData(Qt::UserRole, disabled);
        // Greyed only in colour: the row keeps its flags and can still be selected, which is
        // needed to enable the operator again.
        if (disabled) {
            for (int column = 0; column < OperatorLastColumn; ++column)
                FOperators->item(row, column)->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
    // findItems searches all columns, and an operator's name may equal another's code, so only a
    // hit in the code column counts.
    const QList<QTableWidgetItem *> found = FOperators->findItems(current, Qt::MatchExactly);
    const auto it = std::find_if(found.cbegin(), found.cend(), [](QTableWidgetItem *i) { return i->column() == OperatorCode; });
    FOperators->selectRow(it != found.cend() ? (*it)->row() : 0);
    FFilling = false;
    // The selection signal was ignored during filling, so the rights and buttons are brought up to
    // date by this one call.
    OperatorChosen();
}

// Decides what a new selection does to the rights on screen. FGrantsOf names their owner, which
// may differ from the selected row until this method has run.
void TOperatorDialog::OperatorChosen()
{
    if (FFilling)
        return;
    if (SelectedCode() == FGrantsOf) {
        UpdateButtons(); // the same operator again, after a change of his: his ticks stay
        return;
    }
    if (!MayDropGrants()) {
        // Back to the operator whose changed rights are still on screen.
        const QList<QTableWidgetItem *> found = FOperators->findItems(FGrantsOf, Qt::MatchExactly);
        // Selecting the old row emits the selection signal again; without the flag the user would
        // go through this method a second time.
        FFilling = true;
        for (QTableWidgetItem *item : found) {
            if (item->column() == OperatorCode)
                FOperators->selectRow(item->row());
        }
        FFilling = false;
        return;
    }
    LoadGrants();
    UpdateButtons();
}

// With no operator selected the code is empty and edit, reset and disable are all off. The disable
// button doubles as the enable button, its caption following the selected operator's state.
void TOperatorDialog::UpdateButtons()
{
    const QString code = SelectedCode();
    const bool self = code == FHost.CurrentUser();
    FEdit->setEnabled(!code.isEmpty());
    FReset->setEnabled(!code.isEmpty());
    FDisable->setText(SelectedIs(OperatorState) ? QStringLiteral("启用(&D)") : QStringLiteral("停用(&D)"));
    FDisable->setEnabled(!code.isEmpty() && !self);
    FDisable->setToolTip(self ? QStringLiteral("不能停用自己的操作员账号") : QString());
    FSaveGrants->setEnabled(GrantsChanged());
}

// Shows the selected operator's rights and records them as the base for later comparison. With no
// selection or a failed call both the table and FLoadedGrants end up empty, so there is nothing to
// save.
void TOperatorDialog::LoadGrants()
{
    FGrantsOf = SelectedCode();
    FLoadedGrants.clear();
    FFilling = true;
    FGrants->setRowCount(0);
    QString data;
    const std::shared_ptr<TRecordSet> rows =
        !FGrantsOf.isEmpty() && Call(QStringLiteral("CWQQ_CZY_GrantList"), {QStringLiteral("vc_code")}, {FGrantsOf}, data)
        ? ReadRowsetXml(data)
        : nullptr;
    for (int position = 1; rows && position <= rows->RecordCount(); ++position) {
        const QString grantText = Text(*rows, position, "l_grant");
        // An empty l_grant is not the same as "0": toInt would give 0 for both and show the set as
        // visible.
        const int grant = grantText.isEmpty() ? kNoAccess : grantText.toInt();
        const int row = FGrants->rowCount();
        FGrants->insertRow(row);
        // The two-argument arg replaces both places in one pass, so a percent sign in the set's
        // name is not taken for a placeholder.
        auto *set = ReadOnlyItem(QStringLiteral("%1 %2").arg(Text(*rows, position, "l_ztbh"), Text(*rows, position, "vc_name")));
        // The number is kept apart from the caption for SaveGrants, which sends it back to the
        // service.
        set->setData(Qt::UserRole, Text(*rows, position, "l_ztbh").toInt());
        FGrants->setItem(row, GrantSet, set);
        for (int column = GrantView; column < GrantLastColumn; ++column) {
            auto *tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // Any grant but -1 ticks the view column; the others test their bit. A grant of 5 is 4
            // + 1, so view, edit (1) and verify (4) are ticked, while delete (2) and unverify (8)
            // are not.
            const bool on = grant != kNoAccess && (column == GrantView || (grant & kGrantBits[column]) != 0);
            tick->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            FGrants->setItem(row, column, tick);
        }
        // Appended once per inserted row, so the index in FLoadedGrants is the table row. Sorting
        // or removing rows would break this.
        FLoadedGrants.append(grant);
    }
    FFilling = false;
    FSaveGrants->setEnabled(false);
}

// A right on a set means seeing it; not seeing it means no right on it.
void TOperatorDialog::GrantTicked(QTableWidgetItem *item)
{
    if (FFilling)
        return;
    // The setCheckState calls below emit itemChanged at once and would re-enter this slot for each
    // cell they change.
    FFilling = true;
    const int row = item->row();
    const bool on = item->checkState() == Qt::Checked;
    // With edit and delete ticked (3), clearing view clears both and the row becomes -1. The other
    // way round, ticking delete on an unseen set ticks view too, and the row goes from -1 to 2.
    if (item->column() == GrantView && !on) {
        for (int column = GrantEdit; column < GrantLastColumn; ++column)
            FGrants->item(row, column)->setCheckState(Qt::Unchecked);
    } else if (item->column() > GrantView && on) {
        FGrants->item(row, GrantView)->setCheckState(Qt::Checked);
    }
    FFilling = false;
    FSaveGrants->setEnabled(GrantsChanged());
}

// The reverse of the ticking in LoadGrants: view, edit and unverify ticked give 1 | 8 = 9, view
// alone gives 0, and no view gives -1 whatever the other columns hold.
int TOperatorDialog::RowGrant(int row) const
{
    if (FGrants->item(row, GrantView)->checkState() != Qt::Checked)
        return kNoAccess;
    int grant = 0;
    for (int column = GrantEdit; column < GrantLastColumn; ++column) {
        if (FGrants->item(row, column)->checkState() == Qt::Checked)
            grant |= kGrantBits[column];
    }
    return grant;
}

// Compares values and not clicks, so a tick set and taken back counts as no change. Clearing view
// on a row loaded as 3 and ticking it again does leave a change, since the row is then 0.
bool TOperatorDialog::GrantsChanged() const
{
    for (int row = 0; row < FGrants->rowCount(); ++row) {
        if (RowGrant(row) != FLoadedGrants.value(row))
            return true;
    }
    return false;
}

// True when nothing is unsaved or the user agrees to lose it; any answer but OK means keep. It
// only asks: the ticks themselves stay until LoadGrants replaces them.
bool TOperatorDialog::MayDropGrants()
{
    return !GrantsChanged()
        || Seams::ShowMessageBox(QStringLiteral("操作员“%1”的账套权限已修改但尚未保存，放弃这些修改吗？").arg(FGrantsOf),
                                 windowTitle(), kOkCancel) == kAnswerOk;
}

// Sends just the changed rows as set:grant pairs joined by commas. If set 3 now has edit and
// verify and set 7 is no longer seen, the text is "3:5,7:-1". The rights go to FGrantsOf, the
// owner of the ticks.
void TOperatorDialog::SaveGrants()
{
    QStringList grants;
    for (int row = 0; row < FGrants->rowCount(); ++row) {
        if (RowGrant(row) != FLoadedGrants.value(row))
            grants.append(QStringLiteral("%1:%2").arg(FGrants->item(row, GrantSet)->data(Qt::UserRole).toInt()).arg(RowGrant(row)));
    }
    QString data;
    if (grants.isEmpty()
        || !Call(QStringLiteral("CWQQ_CZY_Grant"), {QStringLiteral("vc_code"), QStringLiteral("grants")},
                 {FGrantsOf, grants.join(QLatin1Char(','))}, data))
        return;
    // Reads the stored rights back, which makes them the new base and turns the save button off.
    // After a failed call this is not reached, and the ticks stay for another try.
    LoadGrants();
}

void TOperatorDialog::AddOperator()
{
    if (!MayDropGrants())
        return;
    // Takes the service's whole answer, a rowset and not the bare password; ShowPassword reads the
    // field from it. The saver writes it by reference while the dialog runs.
    QString password;
    TOperatorEditDialog dialog(QString(), QString(), false,
                               [this, &password](const TOperatorEditDialog &d, QString &error) {
                                   const QStringList names{QStringLiteral("vc_code"), QStringLiteral("vc_name"), QStringLiteral("l_admin")};
                                   TXMLOperator params(QStringLiteral("<Param/>"));
                                   params.SetElement(QString(), names,
                                                     {d.Code(), d.Name(), d.Administrator() ? QStringLiteral("1") : QStringLiteral("0")});
                                   // Calls the host directly and not through Call, so a refusal
                                   // appears inside the edit dialog, with the input kept, and not
                                   // in a message box.
                                   return FHost.CallService(QStringLiteral("CWQQ_CZY_Add"), params.XML(), password, error) >= 0;
                               },
                               this);
    if (Seams::RunModal(dialog) != QDialog::Accepted)
        return;
    FGrantsOf.clear();
    LoadOperators(dialog.Code());
    ShowPassword(dialog.Code(), password);
}

void TOperatorDialog::EditOperator()
{
    const QString code = SelectedCode();
    if (code.isEmpty())
        return;
    // The edit dialog does not show this state, but the request carries l_disabled as well, so the
    // current value is taken along and sent back unchanged.
    const bool disabled = SelectedIs(OperatorState);
    TOperatorEditDialog dialog(code, SelectedText(OperatorName), SelectedIs(OperatorAdmin),
                               [this, disabled](const TOperatorEditDialog &d, QString &error) {
                                   TXMLOperator params(QStringLiteral("<Param/>"));
                                   params.SetElement(QString(),
                                                     {QStringLiteral("vc_code"), QStringLiteral("vc_name"), QStringLiteral("l_admin"),
                                                      QStringLiteral("l_disabled")},
                                                     {d.Code(), d.Name(), d.Administrator() ? QStringLiteral("1") : QStringLiteral("0"),
                                                      disabled ? QStringLiteral("1") : QStringLiteral("0")});
                                   QString data;
                                   return FHost.CallService(QStringLiteral("CWQQ_CZY_Edit"), params.XML(), data, error) >= 0;
                               },
                               this);
    // The same code is selected again, so OperatorChosen finds it equal to FGrantsOf and leaves
    // unsaved ticks alone. That is why this method does not ask MayDropGrants first.
    if (Seams::RunModal(dialog) == QDialog::Accepted)
        LoadOperators(code);
}

// Disabling asks for confirmation, enabling does not. Both use the edit service, so the name and
// the administrator flag of the row are sent along as they are and only l_disabled is turned over.
void TOperatorDialog::ToggleDisabled()
{
    const QString code = SelectedCode();
    const bool disable = !SelectedIs(OperatorState);
    if (code.isEmpty()
        || (disable
            && Seams::ShowMessageBox(QStringLiteral("停用操作员“%1”（%2）吗？停用后他不能再登录，已登录的也从下一步操作起被拒绝；他录入和复核过的记录不受影响。")
                                         .arg(code, SelectedText(OperatorName)),
                                     windowTitle(), kOkCancel) != kAnswerOk))
        return;
    QString data;
    if (Call(QStringLiteral("CWQQ_CZY_Edit"),
             {QStringLiteral("vc_code"), QStringLiteral("vc_name"), QStringLiteral("l_admin"), QStringLiteral("l_disabled")},
             {code, SelectedText(OperatorName), SelectedIs(OperatorAdmin) ? QStringLiteral("1") : QStringLiteral("0"),
              disable ? QStringLiteral("1") : QStringLiteral("0")},
             data))
        LoadOperators(code);
}

void TOperatorDialog::ResetPassword()
{
    const QString code = SelectedCode();
    if (code.isEmpty()
        || Seams::ShowMessageBox(QStringLiteral("为操作员“%1”（%2）生成新密码吗？原密码随即失效。").arg(code, SelectedText(OperatorName)),
                                 windowTitle(), kOkCancel) != kAnswerOk)
        return;
    QString data;
    if (Call(QStringLiteral("CWQQ_CZY_ResetPassword"), {QStringLiteral("vc_code")}, {code}, data))
        ShowPassword(code, data);
}

// Reads the password from the answer of either the add or the reset service. Anything but exactly
// one row is treated as no password, and the user is told to reset it.
void TOperatorDialog::ShowPassword(const QString &code, const QString &data)
{
    const std::shared_ptr<TRecordSet> rows = ReadRowsetXml(data);
    if (!rows || rows->RecordCount() != 1) {
        Seams::ShowMessageBox(QStringLiteral("服务没有返回操作员“%1”的密码，请重置密码。").arg(code), windowTitle(), kWarning);
        return;
    }
    Seams::ShowMessageBox(QStringLiteral("操作员“%1”的密码：\n\n%2\n\n密码只显示这一次，请记下并转告本人。").arg(code, Text(*rows, 1, "vc_password")),
                          windowTitle(), kInformation);
}

// An empty result stands for no selection; callers test for that before they call a service.
QString TOperatorDialog::SelectedCode() const
{
    return SelectedText(OperatorCode);
}

// The table selects whole rows, one at a time, so the first selected item is enough to find the
// row.
QString TOperatorDialog::SelectedText(int column) const
{
    const QList<QTableWidgetItem *> selected = FOperators->selectedItems();
    if (selected.isEmpty())
        return QString();
    const QTableWidgetItem *item = FOperators->item(selected.constFirst()->row(), column);
    return item ? item->text() : QString();
}

// Meaningful for the administrator and state columns, the only ones that LoadOperators gives a
// flag; a column without one yields false, as does no selection.
bool TOperatorDialog::SelectedIs(int column) const
{
    const QList<QTableWidgetItem *> selected = FOperators->selectedItems();
    if (selected.isEmpty())
        return false;
    const QTableWidgetItem *item = FOperators->item(selected.constFirst()->row(), column);
    return item && item->data(Qt::UserRole).toBool();
}
