#include "vyCwqqywFrm.h"

#include "Base_ListFrame.h"
#include "Base_dlgform.h"
#include "BusinessCodes.h"
#include "Dllinterface.h"
#include "HandlerErrors.h"
#include "HostNotify.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TCwqqImageList.h"
#include "TDataSource.h"
#include "THostApplication.h"
#include "TField.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "TVariantList.h"
#include "TYwlbNode.h"
#include "TYwlbTreeView.h"
#include "VerifySetting.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Bits of a grant mask that add up: mask 5 allows editing and verifying (1 + 4) but not deleting.
// Adding a record is tested with gbEdit too, against a mask of its own.
enum TGrantBit { gbEdit = 1, gbDelete = 2, gbVerify = 4, gbUnVerify = 8 };

// For this category a changed code box reloads the list instead of filtering it locally, and the
// verify rule leaves its action alone.
constexpr int kContractDetails = 1001;
constexpr int kTreeItemHeight = 27;

// One leaf of the tree. Rows of the same Group must stand together, because AddCategory compares a
// row only with the group opened last.
struct TCategoryRow
{
    const char16_t *Group;
    const char16_t *Category;
    int CategoryID;
};

// Table order is tree order: these seven rows give three group nodes. The first row also decides
// how the toolbar looks before anything is selected.
const TCategoryRow kCategories[] = {
    {u"期权合约明细数据", u"期权合约明细数据", 1001}, {u"交易流水", u"开仓流水", 2001},
    {u"交易流水", u"估增流水", 2002},                 {u"交易流水", u"结算流水", 2003},
    {u"资金数据", u"资金余额", 3001},                 {u"资金数据", u"资金变动", 3002},
    {u"资金数据", u"资金结息", 3003},
};

bool isFlowCategory(int id)
{
    // Both ends count. These categories show the contract number field, as the contract details
    // do.
    return id >= 2001 && id <= 2003;
}

bool isRecordCategory(int id)
{
    // 1001 and 3001 fall outside, so the view, add, edit and delete buttons are hidden for them.
    return isFlowCategory(id) || id == 3002 || id == 3003;
}

// The filter bar shows the contract number for these categories, the counterparties and option
// types for the contract details only. An entry a category does not show never applies to it,
// whoever sets it (the host puts remembered entries back on whatever category is in front).
bool showsContractNumber(int id)
{
    return id == kContractDetails || isFlowCategory(id);
}

bool showsCodeBoxes(int id)
{
    return id == kContractDetails;
}

// A negative mask means "no rights here", not "every bit".
bool hasBit(int grant, int bit)
{
    // The sign test is needed because -1 has every bit set: -1 & 4 is 4 and would grant
    // verification.
    return grant >= 0 && (grant & bit) != 0;
}

bool hasRows(const TADODataSet *dataSet)
{
    // The order matters: a missing or closed data set counts as having no rows and is not asked
    // whether it is empty.
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// The whole number in a field of the record at recNo; Null reads as 0, as the field's integer
// does, and a text that is no whole number as none.
std::optional<int> wholeNumberAt(const TField &field, int recNo)
{
    const QVariant value = field.ValueAt(recNo);
    if (value.isNull())
        return 0;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QFrame *makePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

QLabel *makeLabel(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// The toolbar button follows its action's caption, picture and enabled state; the action it
// leaves no longer hears the button. An action that names a toolbar image but carries no picture
// gets it from the toolbar's list.
void bindButton(QToolButton *button, TAction *action, const TCwqqImageList &images)
{
    // setDefaultAction adds the new action beside the old one, so the old one must be taken off
    // here. Binding the same action again removes nothing.
    if (QAction *previous = button->defaultAction(); previous && previous != action)
        button->removeAction(previous);
    // Reached when a frame publishes no such action; the button stays off until a later frame
    // supplies one.
    if (!action) {
        button->setEnabled(false);
        return;
    }
    // 0 is a valid picture, so only a negative index means none. The icon is stored in the action,
    // and a later binding finds it there.
    if (action->icon().isNull() && action->ImageIndex() >= 0)
        action->setIcon(images.Icon(action->ImageIndex()));
    button->setDefaultAction(action);
}

TAction *publishedAction(const TBaseListFrame *frame, const char *name)
{
    // Looks the action up as a Qt property of the frame. A property that is missing or holds
    // something else gives nullptr, which bindButton accepts and other callers must test.
    return qobject_cast<TAction *>(frame->property(name).value<QObject *>());
}

} // namespace

TfrmCwqqyw::TfrmCwqqyw(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCwqqyw"));
    setWindowTitle(QStringLiteral("场外期权业务"));
    resize(1180, 501);
    setFont(TBaseDialogForm::SongFont(12));

    ImageList = new TCwqqImageList(TCwqqImageList::TKind::Toolbar, this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    ilTreeView = new TCwqqImageList(TCwqqImageList::TKind::Tree, this);
    ilTreeView->setObjectName(QStringLiteral("ilTreeView"));

    createToolBar();
    createNavigationPanel();
    createClientPanel();

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(Panel1);
    body->addWidget(pnlClient, 1);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(ToolBar1);
    root->addLayout(body, 1);

    // Until the tree selects a category the toolbar looks like the first one's.
    showButtonsForCategory(kCategories[0].CategoryID);
    FormCreate();
}

// The host may have placed the navigation panel in its own window; it is still ours. It goes
// first, while the window can still take the tree's last signals. The frames go after it, and
// what they signal while they are taken apart (their ticks pruned as their data sets go) must
// not reach a window without its tree.
TfrmCwqqyw::~TfrmCwqqyw()
{
    for (TBaseListFrame *frame : findChildren<TBaseListFrame *>())
        disconnect(frame, nullptr, this, nullptr);
    if (Panel1) {
        tvYwlb->blockSignals(true);
        delete Panel1;
    }
}

// Appends to the toolbar, so the order of calls is the order on screen. Caption and picture given
// here show until bindButton sets an action, whose own text and icon then replace them.
QToolButton *TfrmCwqqyw::addButton(const QString &name, const QString &caption, int image)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(ImageList->Icon(image));
    button->setIconSize(ImageList->ImageSize());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(55, 53);
    // Without a frame's action behind it a button has nothing to run.
    button->setEnabled(false);
    ToolBar1->layout()->addWidget(button);
    return button;
}

QFrame *TfrmCwqqyw::addSeparator(const QString &name)
{
    auto *line = new QFrame(ToolBar1);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(8);
    ToolBar1->layout()->addWidget(line);
    return line;
}

void TfrmCwqqyw::createToolBar()
{
    ToolBar1 = makePanel(QStringLiteral("ToolBar1"), this);
    ToolBar1->setStyleSheet(QStringLiteral("#ToolBar1 { border-bottom: 1px solid palette(mid); }"));
    auto *layout = new QHBoxLayout(ToolBar1);
    layout->setContentsMargins(2, 2, 2, 3);
    layout->setSpacing(0);
    btnView = addButton(QStringLiteral("btnView"), QStringLiteral("查看"), 17);
    btnAdd = addButton(QStringLiteral("btnAdd"), QStringLiteral("新建"), 15);
    btnEdit = addButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"), 8);
    btnDel = addButton(QStringLiteral("btnDel"), QStringLiteral("删除"), 0);
    btnLine1 = addSeparator(QStringLiteral("btnLine1"));
    btnVerify = addButton(QStringLiteral("btnVerify"), QStringLiteral("复核"), 1);
    btnUnVerify = addButton(QStringLiteral("btnUnVerify"), QStringLiteral("取消复核"), 2);
    btnLine2 = addSeparator(QStringLiteral("btnLine2"));
    btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), 20);
    btnFind = addButton(QStringLiteral("btnFind"), QStringLiteral("查找"), 21);
    btnLine3 = addSeparator(QStringLiteral("btnLine3"));
    btnImport = addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 22);
    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("导出"), 9);
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), 19);
    ToolButton8 = addSeparator(QStringLiteral("ToolButton8"));
    btnClose = addButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), 3);
    layout->addStretch(1);
}

void TfrmCwqqyw::createNavigationPanel()
{
    Panel1 = makePanel(QStringLiteral("Panel1"), this);
    Panel1->setWindowTitle(QStringLiteral("导航栏"));
    Panel1->setFixedWidth(169);
    Panel3 = makeLabel(QStringLiteral("Panel3"), QStringLiteral("【场外期权业务列表】"), Panel1);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setFixedHeight(41);
    tvYwlb = new TYwlbTreeView(Panel1);
    tvYwlb->setObjectName(QStringLiteral("tvYwlb"));
    tvYwlb->setIndentation(23);
    tvYwlb->setIconSize(ilTreeView->ImageSize());
    tvYwlb->OnChanging = [this](QTreeWidgetItem *node) { return tvYwlbChanging(node); };
    tvYwlb->OnCollapsing = [this](QTreeWidgetItem *node) { return tvYwlbCollapsing(node); };
    // The signal names no item and also comes when the selection is emptied. In that case nothing
    // is done and the frame in front stays.
    connect(tvYwlb, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = tvYwlb->selectedItems();
        if (!selected.isEmpty())
            tvYwlbChange(selected.first());
    });
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel3);
    layout->addWidget(tvYwlb, 1);
}

void TfrmCwqqyw::createClientPanel()
{
    pnlClient = makePanel(QStringLiteral("pnlClient"), this);
    // Creates pnlClientTop, which the layout below takes in.
    createFilterBar();
    pnlFrames = new QStackedWidget(pnlClient);
    pnlFrames->setObjectName(QStringLiteral("pnlFrames"));
    auto *layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlClientTop);
    layout->addWidget(pnlFrames, 1);
}

void TfrmCwqqyw::createFilterBar()
{
    pnlClientTop = makePanel(QStringLiteral("pnlClientTop"), pnlClient);
    pnlClientTop->setFixedHeight(41);
    auto *layout = new QHBoxLayout(pnlClientTop);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    // A control is never narrower than its own text needs: a date cut short is misread. A line
    // edit scrolls its text, and its size hint says nothing of it: its own width stands. A box
    // grows with its longest entry, also when its entries come later.
    const auto add = [layout](QLabel *label, QWidget *control, int width, const QString &tip) {
        if (auto *box = qobject_cast<TvyCustomComboBox *>(control)) {
            box->SetDesignWidth(width);
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        } else {
            const bool scrolls = qobject_cast<QLineEdit *>(control) != nullptr;
            // With a design width of 90, a control whose hint is 110 becomes 110 wide and one
            // whose hint is 75 stays at 90. The contract number edit keeps its 80 whatever its
            // hint.
            control->setFixedWidth(scrolls ? width : qMax(width, control->sizeHint().width()));
        }
        control->setToolTip(tip);
        layout->addWidget(label);
        layout->addWidget(control);
        layout->addSpacing(8);
    };

    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("账套"), pnlClientTop);
    vycbbZT = new TvyComboBook(pnlClientTop);
    vycbbZT->setObjectName(QStringLiteral("vycbbZT"));
    vycbbZT->SetBookType(QStringLiteral("用户账套"));
    vycbbZT->SetMultiSelect(true);
    vycbbZT->SetShowEditButton(true);
    vycbbZT->SetEntryID(0);
    add(Label1, vycbbZT, 160, QStringLiteral("账套"));

    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("日期"), pnlClientTop);
    dtpBegin = new TvyfDateTimePicker(pnlClientTop);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    add(Label3, dtpBegin, 90, QStringLiteral("开始日期"));
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("～"), pnlClientTop);
    dtpEnd = new TvyfDateTimePicker(pnlClientTop);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    add(Label4, dtpEnd, 90, QStringLiteral("结束日期"));

    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("合约编号"), pnlClientTop);
    edtHYBH = new QLineEdit(pnlClientTop);
    edtHYBH->setObjectName(QStringLiteral("edtHYBH"));
    add(Label2, edtHYBH, 80, QStringLiteral("合约编号：只显示以此开头的合约（以 % 或 * 开头时不筛选）"));

    lbldsf = makeLabel(QStringLiteral("lbldsf"), QStringLiteral("交易对手方"), pnlClientTop);
    cbbJYDSF = new TvyCheckComboBox(pnlClientTop);
    cbbJYDSF->setObjectName(QStringLiteral("cbbJYDSF"));
    cbbJYDSF->SetDropDownAutoWidth(true);
    add(lbldsf, cbbJYDSF, 100, QStringLiteral("交易对手方"));

    lblqqlx = makeLabel(QStringLiteral("lblqqlx"), QStringLiteral("期权类型"), pnlClientTop);
    cbbQQLX = new TvyCheckComboBox(pnlClientTop);
    cbbQQLX->setObjectName(QStringLiteral("cbbQQLX"));
    // Names and codes are parallel lists: entry i of one belongs to entry i of the other, so there
    // must be at least as many names as codes.
    for (qsizetype i = 0; i < OptionTypeCodes().size(); ++i)
        cbbQQLX->AddItem(OptionTypeNames().at(i), OptionTypeCodes().at(i));
    add(lblqqlx, cbbQQLX, 100, QStringLiteral("期权类型"));
    layout->addStretch(1);
    lbldsf->hide();
    lblqqlx->hide();

    // Attached last, so the setup above runs no handler. The account set and both dates share one
    // handler because a change to any of them needs a reload.
    vycbbZT->OnChange = [this] { vycbbZTChange(); };
    dtpBegin->OnChange = [this] { vycbbZTChange(); };
    dtpEnd->OnChange = [this] { vycbbZTChange(); };
    connect(edtHYBH, &QLineEdit::textChanged, this, [this] { edtHYBHChange(); });
    cbbJYDSF->OnChange = [this] { cbbJYDSFChange(); };
    cbbQQLX->OnChange = [this] { cbbQQLXChange(); };
}

// A step that fails is reported and ends the creation steps; the window stays usable.
void TfrmCwqqyw::FormCreate()
{
    RunReportingErrors([this] {
        // The month up to the accounting date: what a day's work looks at first. The host
        // puts the operator's own last period on top when it has one.
        const QDate accountDate = GetAccountDate().date();
        const QDate monthStart = accountDate.isValid() ? QDate(accountDate.year(), accountDate.month(), 1) : accountDate;
        dtpBegin->SetDate(monthStart);
        dtpEnd->SetDate(accountDate);
        FAcceptedBegin = monthStart;
        FAcceptedEnd = accountDate;
        LoadCounterparties();
        cbbQQLX->SetValue(QStringLiteral("1,2,3"));
        FVerifyParam = ReadVerifySetting();
    });
}

QWidget *TfrmCwqqyw::GetNavigationBar()
{
    // The window keeps ownership. The result is null once the panel has been destroyed.
    return Panel1;
}

void TfrmCwqqyw::InitNavigationBar()
{
    // Frames live as long as the window: a rebuilt tree takes them over by category.
    QMap<int, QPointer<TBaseListFrame>> frames;
    // Collected before the tree is cleared, because clearing deletes the nodes that hold the frame
    // pointers. Group nodes have no frame and are passed over.
    for (QTreeWidgetItemIterator it(tvYwlb); *it; ++it) {
        if (const TYwlbNode *node = TYwlbNode::Cast(*it); node && node->ListFrame)
            frames[node->CategoryID] = node->ListFrame;
    }
    {
        tvYwlb->setUpdatesEnabled(false);
        // The guard turns painting on again even if building the tree throws.
        const auto endUpdate = qScopeGuard([this] { tvYwlb->setUpdatesEnabled(true); });
        // Keeps clearing and filling from reaching tvYwlbChange with a half-built tree. It ends
        // with this block, so the selection made afterwards is heard.
        const QSignalBlocker blocker(tvYwlb);
        tvYwlb->clear();
        // clear() has deleted the node this pointed to, and the first AddCategory would otherwise
        // read its text.
        FLastGroup = nullptr;
        for (const TCategoryRow &row : kCategories) {
            AddCategory(QString::fromUtf16(row.Group), QString::fromUtf16(row.Category), row.CategoryID,
                        TFrameFactoryRegistry::Find(row.CategoryID));
        }
        for (QTreeWidgetItemIterator it(tvYwlb); *it; ++it) {
            TYwlbNode *node = TYwlbNode::Cast(*it);
            // The cast needs no test here: every node now in the tree was made by AddCategory.
            if (frames.contains(node->CategoryID))
                node->ListFrame = frames.value(node->CategoryID);
            node->setSizeHint(0, QSize(0, kTreeItemHeight));
        }
        tvYwlb->expandAll();
    }
    // Must stay outside the block above, where the tree's signals are blocked. A rebuild therefore
    // goes back to the first usable category, whichever was selected before.
    selectFirstCategory();
}

// The first category whose frame can be made: a category without a factory, or whose factory
// fails, must not leave the window without a list.
void TfrmCwqqyw::selectFirstCategory()
{
    for (QTreeWidgetItemIterator it(tvYwlb); *it; ++it) {
        // Skips group nodes and categories that have neither a factory nor a frame: if 1001 has
        // neither, the walk goes on to 2001.
        if (!tvYwlbChanging(*it))
            continue;
        // Selecting runs tvYwlbChange before this call returns, so the next line can already tell
        // whether the frame was made.
        tvYwlb->setCurrentItem(*it);
        if (CurrentFrame())
            return;
    }
}

void TfrmCwqqyw::AddCategory(const QString &group, const QString &category, int categoryId,
                             TFrameFactory factory)
{
    // 2001 opens its group; 2002 and 2003 find the same text on FLastGroup and join it.
    if (!FLastGroup || FLastGroup->text(0) != group) {
        FLastGroup = new TYwlbNode;
        FLastGroup->setText(0, group);
        FLastGroup->setIcon(0, ilTreeView->Icon(1));
        tvYwlb->addTopLevelItem(FLastGroup);
    }
    auto *node = new TYwlbNode;
    node->setText(0, category);
    // One icon holds both pictures, and the view draws the Selected one for the selected row, so
    // no handler has to swap them.
    QIcon icon;
    icon.addPixmap(ilTreeView->Icon(2).pixmap(ilTreeView->ImageSize()), QIcon::Normal);
    icon.addPixmap(ilTreeView->Icon(3).pixmap(ilTreeView->ImageSize()), QIcon::Selected);
    node->setIcon(0, icon);
    node->CategoryID = categoryId;
    node->FrameFactory = factory;
    FLastGroup->addChild(node);
}

bool TfrmCwqqyw::tvYwlbChanging(QTreeWidgetItem *item) const
{
    const TYwlbNode *node = TYwlbNode::Cast(item);
    // Group nodes have neither and cannot be selected. A frame taken over in a rebuild is enough
    // without a factory.
    return node && (node->FrameFactory || node->ListFrame);
}

bool TfrmCwqqyw::tvYwlbCollapsing(QTreeWidgetItem *) const
{
    // Refusing every collapse keeps the tree as expandAll left it.
    return false;
}

void TfrmCwqqyw::tvYwlbChange(QTreeWidgetItem *item)
{
    TYwlbNode *node = TYwlbNode::Cast(item);
    if (!node)
        return;
    if (!node->ListFrame && node->FrameFactory)
        createFrame(node);
    // Let the tree and the panels repaint before a possibly long load; input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TBaseListFrame *frame = node->ListFrame;
    if (!frame) {
        // A factory that failed leaves the category unusable: the frame in front keeps the
        // selection, so the toolbar and the rules go on matching what is shown.
        restoreFrontSelection();
        return;
    }
    RunReportingErrors([frame] { frame->RefreshCurrent(); });
    frame->SetZOrder(true);
    bindToolBar(frame);
    showForCategory(node->CategoryID);
    ShowSelectionStatus();
    for (const char *name : {"acExcel", "acPrint"}) {
        if (TAction *action = publishedAction(frame, name))
            action->OnUpdate = [this](TAction *sender) { UpdateDataAction(sender); };
    }
    // An import adds records: the right to enter them on the chosen account set.
    if (TAction *action = publishedAction(frame, "acImport"))
        action->OnUpdate = [this](TAction *sender) { UpdateAddAction(sender); };
    TAction::RequestUpdate();
}

void TfrmCwqqyw::restoreFrontSelection()
{
    const QWidget *front = pnlFrames->currentWidget();
    // No frame has been made yet, so there is no earlier selection to return to.
    if (!front)
        return;
    for (QTreeWidgetItemIterator it(tvYwlb); *it; ++it) {
        if (TYwlbNode *node = TYwlbNode::Cast(*it); node && node->ListFrame == front) {
            // Without the blocker this selection would run tvYwlbChange again and reload the frame
            // already in front.
            const QSignalBlocker blocker(tvYwlb);
            tvYwlb->setCurrentItem(node);
            return;
        }
    }
}

void TfrmCwqqyw::createFrame(TYwlbNode *node)
{
    TBaseListFrame *frame = nullptr;
    RunReportingErrors([&] {
        // If the factory throws, frame stays null and the node is unchanged, so the next selection
        // of this category tries again.
        frame = node->FrameFactory(pnlClient, node->CategoryID,
                                   [this](QString &document) { return RequestFilter(document); });
    });
    if (!frame)
        return;
    node->ListFrame = frame;
    // Moves the frame from pnlClient to pnlFrames as its parent. The first frame added becomes the
    // current page by itself.
    pnlFrames->addWidget(frame);
    installUpdateRules(frame);
}

void TfrmCwqqyw::installUpdateRules(TBaseListFrame *frame)
{
    frame->acAdd->OnUpdate = [this](TAction *sender) { UpdateAddAction(sender); };
    frame->acEdit->OnUpdate = [this](TAction *sender) { UpdateEditAction(sender); };
    frame->acDel->OnUpdate = [this](TAction *sender) { UpdateDelAction(sender); };
    frame->acVerify->OnUpdate = [this](TAction *sender) { UpdateVerifyAction(sender); };
    frame->acUnVerify->OnUpdate = [this](TAction *sender) { UpdateUnVerifyAction(sender); };
    connect(frame, &TBaseListFrame::SelectionChanged, this, [this, frame] {
        if (CurrentFrame() == frame)
            ShowSelectionStatus();
    });
}

void TfrmCwqqyw::ShowSelectionStatus() const
{
    const TBaseListFrame *frame = CurrentFrame();
    ShowHostStatus(frame ? frame->SelectionSummary() : QString());
}

void TfrmCwqqyw::bindToolBar(TBaseListFrame *frame)
{
    bindButton(btnView, frame->acOpen, *ImageList);
    bindButton(btnAdd, frame->acAdd, *ImageList);
    bindButton(btnEdit, frame->acEdit, *ImageList);
    bindButton(btnDel, frame->acDel, *ImageList);
    bindButton(btnVerify, frame->acVerify, *ImageList);
    bindButton(btnUnVerify, frame->acUnVerify, *ImageList);
    bindButton(btnRefresh, frame->acRefresh, *ImageList);
    bindButton(btnFind, frame->acFind, *ImageList);
    bindButton(btnClose, frame->acClose, *ImageList);
    TAction *import = publishedAction(frame, "acImport");
    bindButton(btnImport, import, *ImageList);
    btnImport->setVisible(import != nullptr);
    bindButton(btnExcel, publishedAction(frame, "acExcel"), *ImageList);
    bindButton(btnPrint, publishedAction(frame, "acPrint"), *ImageList);
}

void TfrmCwqqyw::showForCategory(int categoryId)
{
    showButtonsForCategory(categoryId);
    for (QWidget *widget : std::initializer_list<QWidget *>{Label2, edtHYBH})
        widget->setVisible(showsContractNumber(categoryId));
    for (QWidget *widget : std::initializer_list<QWidget *>{lbldsf, cbbJYDSF, lblqqlx, cbbQQLX})
        widget->setVisible(showsCodeBoxes(categoryId));
}

void TfrmCwqqyw::showButtonsForCategory(int categoryId)
{
    const bool records = isRecordCategory(categoryId);
    // With FVerifyParam 1, category 2002 shows the verification buttons as well as the record
    // buttons; with 0 it shows only the record buttons. 3001 shows neither group in either case.
    const bool verification = records && FVerifyParam == 1;
    for (QWidget *widget : std::initializer_list<QWidget *>{btnView, btnAdd, btnEdit, btnDel})
        widget->setVisible(records);
    for (QWidget *widget : std::initializer_list<QWidget *>{btnVerify, btnUnVerify, btnLine1, btnLine2})
        widget->setVisible(verification);
}

TYwlbNode *TfrmCwqqyw::SelectedNode() const
{
    const QList<QTreeWidgetItem *> selected = tvYwlb->selectedItems();
    return selected.isEmpty() ? nullptr : TYwlbNode::Cast(selected.first());
}

TBaseListFrame *TfrmCwqqyw::CurrentFrame() const
{
    const TYwlbNode *node = SelectedNode();
    // Null with no selection, on a group node, and while the category's frame has not been made;
    // callers must test it.
    return node ? node->ListFrame.data() : nullptr;
}

bool TfrmCwqqyw::RequestFilter(QString &document) const
{
    // An empty document starts as a bare param element; otherwise the values are set on the one
    // passed in.
    TXMLOperator xml(document.isEmpty() ? QStringLiteral("<param/>") : document);
    const QString books = vycbbZT->Value();
    // Names and values are paired by position, so a new element needs its entry at the same place
    // in both lists. Without a chosen account set, -1 is sent as ZTBH.
    xml.SetElement(QString(),
                   {QStringLiteral("ZTBH"), QStringLiteral("StartDate"), QStringLiteral("EndDate"),
                    QStringLiteral("HYBH"), QStringLiteral("Jydsf"), QStringLiteral("Qqlx")},
                   {books.isEmpty() ? QStringLiteral("-1") : books, vyDateToStr(dtpBegin->Date()),
                    vyDateToStr(dtpEnd->Date()), edtHYBH->text().trimmed(), cbbJYDSF->Value(),
                    cbbQQLX->Value()});
    document = xml.XML();
    // Remembers the period just handed out. The fields are mutable because this method is const.
    FAcceptedBegin = dtpBegin->Date();
    FAcceptedEnd = dtpEnd->Date();
    return true;
}

void TfrmCwqqyw::vycbbZTChange()
{
    // A period that ends before it begins lists nothing: refused, and the dates go back.
    if (dtpBegin->Date() > dtpEnd->Date()) {
        vyMsgBox(QStringLiteral("开始日期不能晚于结束日期。"), QStringLiteral("日期"), mbWarning);
        dtpBegin->SetDate(FAcceptedBegin);
        dtpEnd->SetDate(FAcceptedEnd);
        return;
    }
    FAcceptedBegin = dtpBegin->Date();
    FAcceptedEnd = dtpEnd->Date();
    if (TBaseListFrame *frame = CurrentFrame())
        RunReportingErrors([frame] { frame->RefreshCurrent(); });
}

void TfrmCwqqyw::applyLocalFilter(const QString &expression)
{
    TBaseListFrame *frame = CurrentFrame();
    // Works on the rows already loaded and does not ask the frame to reload. Without a frame or a
    // data set the call does nothing.
    TADODataSet *dataSet = frame ? frame->dsData->DataSet() : nullptr;
    if (!dataSet)
        return;
    RunReportingErrors([&] {
        dataSet->SetFiltered(true);
        dataSet->SetFilter(expression);
    });
}

void TfrmCwqqyw::edtHYBHChange()
{
    const TYwlbNode *node = SelectedNode();
    if (!node || !showsContractNumber(node->CategoryID))
        return;
    QString text = edtHYBH->text();
    QString expression;
    if (!text.isEmpty() && text.front() != u'%' && text.front() != u'*')
        expression = QStringLiteral("VC_HYBH like  '") + text.replace(u'\'', QStringLiteral("''")) +
                     QStringLiteral("%'");
    applyLocalFilter(expression);
}

// The contract details read the counterparties and option types from the filter document; no
// other category shows them, so no other list is narrowed by them.
void TfrmCwqqyw::reloadForCodeBoxes()
{
    const TYwlbNode *node = SelectedNode();
    if (!node || !node->ListFrame || !showsCodeBoxes(node->CategoryID))
        return;
    TBaseListFrame *frame = node->ListFrame;
    RunReportingErrors([frame] { frame->RefreshCurrent(); });
}

void TfrmCwqqyw::cbbJYDSFChange()
{
    reloadForCodeBoxes();
}

void TfrmCwqqyw::cbbQQLXChange()
{
    reloadForCodeBoxes();
}

void TfrmCwqqyw::LoadCounterparties()
{
    cbbJYDSF->Clear();
    const QString caption = QStringLiteral("获取交易对手方信息");
    const TServiceCall call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString());
    // An empty box would filter every contract away unseen: a failure is always told.
    if (!call.Ok()) {
        cbbJYDSF->SetValue(QString());
        vyMsgBox(call.Error().isEmpty() ? QStringLiteral("交易对手方未能载入，请稍后重新打开窗口。") : call.Error(),
                 caption, mbWarning);
        return;
    }
    const std::shared_ptr<TRecordSet> records = call.Rows();
    if (!records) {
        vyMsgBox(QStringLiteral("交易对手方列表无法读取"), caption, mbWarning);
        return;
    }
    if (records->IsEmpty()) {
        if (!call.Error().isEmpty())
            vyMsgBox(call.Error(), caption, mbWarning);
        return;
    }
    // A result without these columns must not end the window's creation: the verification
    // setting is read after this step.
    const int nameField = records->FieldIndex(u"vc_mc");
    const int codeField = records->FieldIndex(u"vc_bh");
    if (nameField < 0 || codeField < 0) {
        vyMsgBox(QStringLiteral("交易对手方列表无法读取：缺少名称（vc_mc）或编号（vc_bh）"), caption, mbWarning);
        return;
    }
    QStringList codes;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
        const QString code = records->Value(codeField).toString();
        cbbJYDSF->AddItem(records->Value(nameField).toString(), code);
        codes << code;
    }
    cbbJYDSF->SetValue(codes.join(u','));
}

// When this gives false, the calling rule returns and leaves the action as enabled or disabled as
// it was.
bool TfrmCwqqyw::ruleFrame(TAction *sender, TBaseListFrame *&frame) const
{
    frame = CurrentFrame();
    return sender && frame;
}

void TfrmCwqqyw::UpdateAddAction(TAction *sender)
{
    TBaseListFrame *frame = nullptr;
    if (!ruleFrame(sender, frame))
        return;
    const bool allowed = sender->OnExecute && hasBit(vycbbZT->AddGrant(), gbEdit);
    // A new record goes into one account set: the user says which.
    const bool oneSet = vycbbZT->ChosenBooks().size() <= 1;
    explain(sender, allowed && oneSet,
            allowed && !oneSet ? QStringLiteral("新建记录只能录入一个账套：请在“账套”中只勾选要录入的账套") : QString());
}

// A command that cannot be used says why, in its tooltip and, while the pointer is on it, in the
// status bar; an empty reason gives back the command's own caption.
void TfrmCwqqyw::explain(TAction *action, bool enabled, const QString &reason)
{
    action->SetEnabled(enabled);
    const QString tip = enabled || reason.isEmpty() ? action->text() : reason;
    if (action->toolTip() != tip)
        action->setToolTip(tip);
    if (action->statusTip() != (enabled ? QString() : reason))
        action->setStatusTip(enabled ? QString() : reason);
}

// How many of the records the operator changed last: he may not verify them.
int TfrmCwqqyw::changedByMe(const TBaseListFrame *frame, const QList<int> &recNos)
{
    const TField *modifier = frame->dsData->DataSet()->FindField(QStringLiteral("vc_llr"));
    THostApplication *host = HostApplication();
    if (!modifier || !host)
        return 0;
    const QString me = host->CurrentUser();
    return int(std::count_if(recNos.cbegin(), recNos.cend(),
                             [&](int recNo) { return modifier->ValueAt(recNo).toString() == me; }));
}

// Edit, delete, verify and cancel verification: rights on the chosen sets and on each record's
// own set, and each record's verification state while verification is in force. The records
// are the ones the action will take.
bool TfrmCwqqyw::recordRule(const TBaseListFrame *frame, TAction *sender, int bit, int requiredState,
                            bool verificationOnly, const QList<int> &recNos) const
{
    const TADODataSet *dataSet = frame->dsData->DataSet();
    if ((verificationOnly && FVerifyParam != 1) || !hasRows(dataSet) || !sender->OnExecute ||
        !hasBit(vycbbZT->Grant(), bit) || recNos.isEmpty())
        return false;
    const TField *book = dataSet->FindField(QStringLiteral("L_ZTBH"));
    if (!book)
        return false;
    const TField *state = FVerifyParam == 1 ? dataSet->FindField(QStringLiteral("state")) : nullptr;
    // An account set or state that is no number grants nothing.
    return std::all_of(recNos.cbegin(), recNos.cend(), [&](int recNo) {
        const std::optional<int> set = wholeNumberAt(*book, recNo);
        if (!set || !hasBit(vycbbZT->GetBookGrant(*set), bit))
            return false;
        return !state || wholeNumberAt(*state, recNo) == requiredState;
    });
}

void TfrmCwqqyw::UpdateEditAction(TAction *sender)
{
    TBaseListFrame *frame = nullptr;
    if (ruleFrame(sender, frame))
        sender->SetEnabled(recordRule(frame, sender, gbEdit, 0, false, currentRecord(frame)));
}

void TfrmCwqqyw::UpdateDelAction(TAction *sender)
{
    TBaseListFrame *frame = nullptr;
    if (ruleFrame(sender, frame))
        sender->SetEnabled(recordRule(frame, sender, gbDelete, 0, false, currentRecord(frame)));
}

void TfrmCwqqyw::UpdateVerifyAction(TAction *sender)
{
    TBaseListFrame *frame = nullptr;
    if (!ruleFrame(sender, frame) || SelectedNode()->CategoryID == kContractDetails)
        return;
    const QList<int> recNos = frame->VerifyRecNos();
    const bool allowed = recordRule(frame, sender, gbVerify, 0, true, recNos);
    const int mine = allowed ? changedByMe(frame, recNos) : 0;
    const QString reason = mine == 0         ? QString()
                           : recNos.size() == 1 ? QStringLiteral("您是该记录的最后修改人，须由其他操作员复核")
                                                : QStringLiteral("所选记录中有 %1 条由您最后修改，须由其他操作员复核").arg(mine);
    explain(sender, allowed && mine == 0, reason);
}

void TfrmCwqqyw::UpdateUnVerifyAction(TAction *sender)
{
    TBaseListFrame *frame = nullptr;
    if (ruleFrame(sender, frame))
        sender->SetEnabled(recordRule(frame, sender, gbUnVerify, 1, true, frame->VerifyRecNos()));
}

QList<int> TfrmCwqqyw::currentRecord(const TBaseListFrame *frame)
{
    const TADODataSet *dataSet = frame->dsData->DataSet();
    return hasRows(dataSet) ? QList<int>{dataSet->RecNo()} : QList<int>{};
}

void TfrmCwqqyw::UpdateDataAction(TAction *sender)
{
    TBaseListFrame *frame = nullptr;
    if (!ruleFrame(sender, frame))
        return;
    // Export and print need rows and a handler; grants and the verification state play no part.
    sender->SetEnabled(hasRows(frame->dsData->DataSet()) && sender->OnExecute);
}

bool TfrmCwqqyw::event(QEvent *event)
{
    // The type test makes the cast valid. Returning true marks the notice as handled; other events
    // go on to QWidget.
    if (event->type() == THostNotifyEvent::EventType) {
        WMHostNotify(static_cast<THostNotifyEvent *>(event)->WParam());
        return true;
    }
    return QWidget::event(event);
}

// The notice also says the operator's rights may have changed; a new choice reloads the list in
// front, which must always match the filter bar.
void TfrmCwqqyw::WMHostNotify(int wParam)
{
    if (wParam != HOSTNOTIFY_ACCOUNTBOOK)
        return;
    const QString before = vycbbZT->Value();
    // The sets are reloaded before the value is set, so the new choice is made from the current
    // list.
    vycbbZT->RefreshBooks();
    vycbbZT->SetValue(CurrentAccountBook());
    // Compares what the box really holds after the change, so a notice that leaves the choice as
    // it was does not reload the list.
    if (vycbbZT->Value() != before)
        vycbbZTChange();
    // Asked for even when the choice is unchanged, because refreshed rights alone can enable or
    // disable actions.
    TAction::RequestUpdate();
}
