/*
 * Filters records that are already loaded: a dialog of condition rows is filled from the grid's
 * columns, and the records that fail a confirmed row are deleted from the data set.
 * FindInLoadedRecords drives it, from offerColumns through the modal form to RowChecks and
 * removeFailing; a record must pass every check to stay. The field chooser's items, FFieldKinds
 * and the column indexes from offerColumns run in parallel by position, so a field has to enter
 * all three in the same order. The chosen field's kind decides which conditions a row lists, which
 * of its three value editors shows and how the values are compared.
 */
#include "BaseListFrame_Select.h"

#include "FormatFloat.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TCurrencyEdit.h"
#include "TDBGridEh.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"
#include "Vywaitform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Code of the empty condition, the first entry of each row's condition list; MatchCondition lets
// every record pass it, and RowChecks drops such rows before the walk.
const QString kNoCondition = QStringLiteral("99");
constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 150;
// Row n starts at 40 + 30 * (n - 1), so row 3 sits at 100. A row is 22 high, which leaves 8 pixels
// to the next one.
constexpr int kRowTop = 40;
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;
// The three columns of a row span 22 to 136, 150 to 223 and 237 to 366, inside the dialog's width
// of 400. A wider control has to move the ones to its right.
constexpr int kFieldLeft = 22;
constexpr int kFieldWidth = 114;
constexpr int kConditionLeft = 150;
constexpr int kConditionWidth = 73;
constexpr int kValueLeft = 237;
constexpr int kValueWidth = 129;

struct TConditionItem
{
    const char *code;
    QString caption;
};

// The codes are those MatchCondition tests, so an entry added here needs a branch there. The first
// entry is the one SetupConditionRow preselects.
const QList<TConditionItem> &stringConditions()
{
    static const QList<TConditionItem> items = {
        {"0", QStringLiteral("等于")}, {"1", QStringLiteral("不等于")}, {"2", QStringLiteral("开头是")},
        {"3", QStringLiteral("结尾是")}, {"4", QStringLiteral("包含")}, {"5", QStringLiteral("不包含")},
    };
    return items;
}

// Serves dates as well as numbers: MatchCondition strips the dashes of a date, after which greater
// and less work on its digits.
const QList<TConditionItem> &numberConditions()
{
    static const QList<TConditionItem> items = {
        {"0", QStringLiteral("等于")}, {"1", QStringLiteral("不等于")},
        {"6", QStringLiteral("大于")}, {"7", QStringLiteral("小于")},
    };
    return items;
}

// Answers whether the field lies above (or below) the value, not the other way round: value 100
// and field 250 pass with greater set. If either text is not numeric the record fails both
// directions, so an empty value lets no record through.
bool compareNumbers(const QString &value, const QString &field, bool greater)
{
    if (!isNumeric(value) || !isNumeric(field))
        return false;
    const double v = value.toDouble();
    const double f = field.toDouble();
    return greater ? f > v : f < v;
}

// The shown amount carries thousands separators and fixed decimals, the field's text neither:
// both become one exact plain form (no separators, no leading or trailing zeros), so
// "1,234.50" equals "1234.5" and compares as a number. A text that is no number stays as it is.
QString plainNumber(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    if (!isNumeric(plain))
        return text;
    const bool negative = plain.startsWith(u'-');
    if (plain.startsWith(u'-') || plain.startsWith(u'+'))
        plain.remove(0, 1);
    // Splits at the point and trims each side: "-0012.500" has lost its sign by now and gives
    // "0012" and "500", which become "12" and "5" and come back as "-12.5".
    const qsizetype dot = plain.indexOf(u'.');
    QString whole = dot < 0 ? plain : plain.left(dot);
    QString fraction = dot < 0 ? QString() : plain.mid(dot + 1);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    // ".50" leaves no whole part once the zeros are gone; the "0" put back makes it "0.5", the
    // same form that "0.50" gets.
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // The sign returns only on a number other than nought, so "-0.00" and "0" both give "0" and
    // count as equal.
    const QString number = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    return negative && number != u"0" ? u'-' + number : number;
}

// Float fields give their shortest text, "1e+08" for a hundred million; fixed decimals compare
// with what the user typed (and drop the binary noise of 0.1 + 0.2).
QString numberText(const TField &field)
{
    if (field.DataType() == TFieldType::ftFloat && !field.IsNull())
        return FormatFloat(QStringLiteral("0.###############"), field.AsFloat());
    return field.AsString();
}

// Makes one hidden control of a row. The caller places edit, cedit and dedit at the same spot, so
// they have to start hidden; showRow and SetupConditionRow then bring up the one that is needed.
template <typename T>
T *rowControl(QWidget *parent, const QString &name, int left, int width, int top)
{
    auto *control = new T(parent);
    control->setObjectName(name);
    control->setFont(TBaseDialogForm::SongFont(12));
    control->setGeometry(left, top, width, kRowHeight);
    control->hide();
    return control;
}

// Code columns show texts, so they are searched as texts whatever their field's type.
QString findKind(TFieldType type, bool codeColumn)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return codeColumn ? TSelectForm::KindString : TSelectForm::KindNumber;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return TSelectForm::KindDate;
    default:
        return TSelectForm::KindString;
    }
}

// Offers every visible, bound, non-check-box column; the result holds their column indexes.
QList<int> offerColumns(TDBGridEh *grid, const TADODataSet &dataSet, TSelectForm &form)
{
    QList<int> offered;
    const TColumnsEh &columns = grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnEh *column = columns[i];
        const TField *field = dataSet.FindField(column->FieldName());
        if (!column->Visible() || column->Checkboxes() || !field)
            continue;
        offered << i;
        form.AddField(column->Title().Caption(), column->FieldName(),
                      findKind(field->DataType(), !column->PickList().isEmpty()));
    }
    return offered;
}

// An empty list of checks passes every record, so confirming the dialog with just empty conditions
// deletes nothing.
bool recordPasses(const QList<TSelectForm::TRowCheck> &checks)
{
    return std::all_of(checks.begin(), checks.end(), [](const TSelectForm::TRowCheck &check) { return check.Passes(); });
}

// Walks from the last record back, so a deletion never skips a record still to be judged.
void removeFailing(TADODataSet &dataSet, const QList<TSelectForm::TRowCheck> &checks)
{
    TControlsDisabled quiet(&dataSet);
    TWaitFormClose closeWait;
    dataSet.Last();
    ShowWaitForm(QStringLiteral("正在努力为您筛选数据，请稍候..."));
    // The checks hold pointers to the data set's fields, so recordPasses judges whichever record
    // is current; moving the cursor is what feeds the loop.
    while (!dataSet.Bof()) {
        if (recordPasses(checks))
            dataSet.Prior();
        else
            dataSet.Delete();
    }
    ShowWaitForm(QStringLiteral("筛选数据成功"));
}

} // namespace

const QString TSelectForm::KindString = QStringLiteral("string");
const QString TSelectForm::KindNumber = QStringLiteral("number");
const QString TSelectForm::KindDate = QStringLiteral("date");

// Trims both texts, then picks the comparison by code. An empty value has its own outcome for each
// text condition: begins with and contains fail, ends with and does not contain pass, and equal
// passes just an empty field. For dates "2024-03-05" becomes "20240305", so the numeric comparison
// of codes 6 and 7 follows the calendar.
bool MatchCondition(const QString &valueText, const QString &fieldText, const QString &code, bool isDate)
{
    QString value = valueText.trimmed();
    QString field = fieldText.trimmed();
    if (isDate) {
        value.remove(u'-');
        field.remove(u'-');
    }
    if (code == kNoCondition)
        return true;
    if (code == u"0")
        return field == value;
    if (code == u"1")
        return field != value;
    if (code == u"2")
        return !value.isEmpty() && field.startsWith(value);
    if (code == u"3")
        return value.isEmpty() || field.endsWith(value);
    if (code == u"4")
        return !value.isEmpty() && field.contains(value);
    if (code == u"5")
        return value.isEmpty() || !field.contains(value);
    if (code == u"6" || code == u"7")
        return compareNumbers(value, field, code == u"6");
    return false;
}

QString MatchPickList(TDBGridEh *grid, int colIndex, const QString &valueText, const QString &code)
{
    const TColumnEh *column = grid->Columns()[colIndex];
    const QStringList &picks = column->PickList();
    const QStringList &keys = column->KeyList();
    QString codes;
    // Texts and codes pair up by index, and the shorter list sets the end: four texts with five
    // codes judge four pairs. RowChecks cuts its Listed set at the same length.
    for (qsizetype i = 0; i < picks.size() && i < keys.size(); ++i) {
        if (MatchCondition(valueText, picks[i], code, false))
            codes += keys[i] + u';';
    }
    return codes;
}

TSelectForm::TSelectForm(QWidget *parent)
    : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(QStringLiteral("筛选条件设置"));
    LabelTitle()->setText(windowTitle());
    SetAskBeforeDiscard(false); // criteria are typed again in a moment; no record is lost

    FPanelMiddle = new QWidget(ClientArea());
    FPanelMiddle->setObjectName(QStringLiteral("PanelMiddle"));
    ClientLayout()->addWidget(FPanelMiddle);

    FToolButton1 = new QPushButton(QStringLiteral("新增筛选项"), FPanelMiddle);
    FToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    FToolButton1->setAutoDefault(false);
    FToolButton1->setGeometry(302, 5, 75, 25);
    // The rows are built with the form and stay hidden until used, so a click has nothing to
    // create; it only shows the next row.
    connect(FToolButton1, &QPushButton::clicked, this, [this] { ToolButton1Click(); });

    for (int row = 1; row <= MaxRows; ++row)
        buildRow(row);
    // Runs after all rows exist, because it shows row 1.
    FormCreate();
}

// Fills slot row - 1 of FRows, as rows count from 1 while the array counts from 0. Changing the
// field refills that row's conditions and swaps its editor through SetupConditionRow.
void TSelectForm::buildRow(int row)
{
    const int top = kRowTop + kRowStep * (row - 1);
    const QString n = QString::number(row);
    TConditionRow &controls = FRows.at(row - 1);
    controls.zd = rowControl<TvyComboBoxValue>(FPanelMiddle, QStringLiteral("zd") + n, kFieldLeft, kFieldWidth, top);
    controls.tj = rowControl<TvyComboBoxValue>(FPanelMiddle, QStringLiteral("tj") + n, kConditionLeft, kConditionWidth, top);
    controls.edit = rowControl<QLineEdit>(FPanelMiddle, QStringLiteral("Edit") + n, kValueLeft, kValueWidth, top);
    controls.cedit = rowControl<TCurrencyEdit>(FPanelMiddle, QStringLiteral("cEdit") + n, kValueLeft, kValueWidth, top);
    controls.cedit->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    controls.cedit->SetMaxLength(21);
    controls.cedit->SetFormatOnEditing(true);
    controls.dedit = rowControl<TvyfDateTimePicker>(FPanelMiddle, QStringLiteral("dEdit") + n, kValueLeft, kValueWidth, top);
    controls.zd->OnChange = [this, row] { SetupConditionRow(row); };
}

void TSelectForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    // The find dialog has no description line; its rows need the height.
    LabelDesc()->hide();
    FRowCount = 1;
    showRow(1);
    resize(kDialogWidth, kDialogHeight);
}

// A list without a column to filter on still opens the dialog; it says so and offers no rows.
void TSelectForm::FormShow()
{
    TBaseDialogForm::FormShow();
    if (!FFieldKinds.isEmpty())
        return;
    at(1).zd->setPlaceholderText(QStringLiteral("没有可筛选的列"));
    FToolButton1->setEnabled(false);
}

const TSelectForm::TConditionRow &TSelectForm::at(int row) const
{
    return FRows.at(row - 1);
}

void TSelectForm::showRow(int row)
{
    const TConditionRow &controls = at(row);
    controls.zd->show();
    controls.tj->show();
    controls.edit->show();
}

// Each of the ten choosers gets the field, also those still hidden, so a row shown later is ready
// for use. FFieldKinds grows by one entry per call and so keeps step with the chooser's items.
void TSelectForm::AddField(const QString &caption, const QString &fieldName, const QString &kind)
{
    FFieldKinds << kind;
    for (const TConditionRow &controls : FRows) {
        controls.zd->AddItemValue(caption, fieldName);
        if (controls.zd->ItemIndex() < 0)
            controls.zd->SetItemIndex(0);
    }
}

// Gives an empty kind when no field is chosen or offered. SetupConditionRow then lists the empty
// condition alone, and valueText falls back to the text editor.
QString TSelectForm::kindOf(int row) const
{
    const int item = at(row).zd->ItemIndex();
    return item >= 0 && item < FFieldKinds.size() ? FFieldKinds[item] : QString();
}

// Puts the row back to its defaults for the chosen field: the condition list is rebuilt, and a
// date editor gets the account date, ticked. Whoever restores a condition must therefore call this
// first and set code and value afterwards.
void TSelectForm::SetupConditionRow(int row)
{
    const TConditionRow &controls = at(row);
    const QString kind = kindOf(row);
    controls.tj->Clear();
    controls.tj->AddItemValue(QString(), kNoCondition);
    const QList<TConditionItem> *conditions = nullptr;
    if (kind == KindString)
        conditions = &stringConditions();
    else if (kind == KindNumber || kind == KindDate)
        conditions = &numberConditions();
    if (conditions) {
        for (const TConditionItem &item : *conditions)
            controls.tj->AddItemValue(item.caption, QString::fromLatin1(item.code));
    }
    // Entry 0 is the empty condition, so entry 1, equal, is preselected where a kind has
    // conditions: min(1, 7 - 1) = 1 for texts. Without a kind the list has one entry and min(1, 1
    // - 1) = 0 selects that.
    controls.tj->SetItemIndex(qMin(1, controls.tj->count() - 1));

    // Without any field to offer the row keeps the plain text editor.
    const bool number = kind == KindNumber;
    const bool date = kind == KindDate;
    controls.edit->setVisible(!number && !date);
    controls.cedit->setVisible(number);
    controls.dedit->setVisible(date);
    if (date) {
        controls.dedit->SetDateTime(GetAccountDate());
        controls.dedit->SetShowCheckbox(true);
        controls.dedit->SetChecked(true);
    }
}

// Shows the next hidden row, up to MaxRows, and does nothing beyond that; SetConditions relies on
// this by checking FRowCount after the call.
void TSelectForm::ToolButton1Click()
{
    if (FRowCount >= MaxRows)
        return;
    ++FRowCount;
    showRow(FRowCount);
    SetupConditionRow(FRowCount);
    // The dialog grows by 30 for the new row and moves up by 15, so its middle stays where it was
    // on the screen.
    resize(width(), height() + kRowStep);
    move(x(), y() - kRowStep / 2);
    if (FRowCount == MaxRows)
        FToolButton1->setEnabled(false);
}

// Reads the one editor that belongs to the row's kind. An unticked date gives an empty text, which
// equal then matches against empty fields only.
QString TSelectForm::valueText(int row) const
{
    const TConditionRow &controls = at(row);
    const QString kind = kindOf(row);
    if (kind == KindNumber)
        return controls.cedit->text();
    if (kind == KindDate)
        return controls.dedit->Checked() ? controls.dedit->Date().toString(TvyfCommonCalendar::ShortDateFormat())
                                         : QString();
    return controls.edit->text();
}

// Turns the controls into plain values once, so the walk over the records does not read the
// widgets again. Rows without a field or with the empty condition yield no check.
QList<TSelectForm::TRowCheck> TSelectForm::RowChecks(TDBGridEh *grid, const TADODataSet &dataSet,
                                                    const QList<int> &columns) const
{
    QList<TRowCheck> checks;
    for (int row = 1; row <= FRowCount; ++row) {
        const TConditionRow &controls = at(row);
        const int item = controls.zd->ItemIndex();
        TRowCheck check;
        check.Code = controls.tj->Value();
        // The empty condition sets none, also for a record whose code a code column does not list.
        if (item < 0 || item >= columns.size() || check.Code == kNoCondition)
            continue;
        const int colIndex = columns[item];
        const TColumnEh *column = grid->Columns()[colIndex];
        const QString kind = kindOf(row);
        // The field object is kept, not its value; it gives the value of the record that is
        // current when Passes runs. The checks must not outlive the data set's fields.
        check.Field = dataSet.FieldByName(column->FieldName());
        check.IsCodeColumn = !column->PickList().isEmpty();
        check.IsNumber = kind == KindNumber;
        check.IsDate = kind == KindDate;
        if (check.IsCodeColumn) {
            // The condition is judged once against the column's texts, and the passing codes go
            // into a set. Each record then needs a lookup of its code instead of a comparison with
            // every text.
            const QStringList codes =
                MatchPickList(grid, colIndex, controls.edit->text(), check.Code).split(u';', Qt::SkipEmptyParts);
            check.Codes = QSet<QString>(codes.begin(), codes.end());
            const QStringList &keys = column->KeyList();
            check.Listed = QSet<QString>(keys.begin(), keys.begin() + qMin(keys.size(), column->PickList().size()));
        }
        check.Value = check.IsNumber ? plainNumber(valueText(row)) : valueText(row);
        checks << check;
    }
    return checks;
}

// A code is matched by exact membership, so code 1 is not kept by a hit on code 11 (nor "admin"
// by one on "sadmin"); a code the column does not list is shown as it is, and compared so.
// Amounts compare in plain form: the shown "1,234.50" equals "1234.5".
bool TSelectForm::TRowCheck::Passes() const
{
    if (IsCodeColumn) {
        const QString code = Field->AsString();
        return Listed.contains(code) ? Codes.contains(code) : MatchCondition(Value, code, Code, false);
    }
    if (IsNumber)
        return MatchCondition(Value, plainNumber(numberText(*Field)), Code, false);
    return MatchCondition(Value, Field->AsString(), Code, IsDate);
}

// Cancelling leaves both the records and the conditions as they were. On confirmation the new
// conditions are stored before the deletion starts, and the checks are read while the form and its
// controls still exist.
void FindInLoadedRecords(TDBGridEh *grid, TADODataSet &dataSet, QList<TFindCondition> &conditions)
{
    TSelectForm form;
    const QList<int> columns = offerColumns(grid, dataSet, form);
    // Needs the offered fields, since the kind of the first one decides row 1's conditions and
    // editor; SetConditions may then overwrite the row.
    form.SetupConditionRow(1);
    form.SetConditions(conditions);
    if (form.ShowModal() != mrOk || columns.isEmpty())
        return;
    conditions = form.Conditions();
    removeFailing(dataSet, form.RowChecks(grid, dataSet, columns));
}

QList<TFindCondition> TSelectForm::Conditions() const
{
    QList<TFindCondition> conditions;
    for (int row = 1; row <= FRowCount; ++row) {
        const TConditionRow &controls = at(row);
        if (controls.zd->ItemIndex() < 0)
            continue;
        const bool date = kindOf(row) == KindDate;
        // A date is kept in ISO form rather than in the calendar's display format, because
        // SetConditions parses it back as ISO.
        const QString value = !date ? valueText(row)
                              : controls.dedit->Checked() ? controls.dedit->Date().toString(Qt::ISODate)
                                                          : QString();
        conditions.append({controls.zd->Value(), controls.tj->Value(), value});
    }
    return conditions;
}

// Places the conditions in rows from the top and skips those whose field is not offered, leaving
// no gap: if the first of three has no field here, the other two take rows 1 and 2. Conditions
// beyond the last available row are dropped.
void TSelectForm::SetConditions(const QList<TFindCondition> &conditions)
{
    int row = 0;
    for (const TFindCondition &condition : conditions) {
        if (!at(1).zd->Values().contains(condition.Field))
            continue;
        if (++row > 1)
            ToolButton1Click();
        if (row > FRowCount)
            return;
        const TConditionRow &controls = at(row);
        controls.zd->SetValue(condition.Field);
        // Has to come before the code and the value: it rebuilds the condition list and resets a
        // date, and would wipe them if it ran later.
        SetupConditionRow(row);
        controls.tj->SetValue(condition.Code);
        const QString kind = kindOf(row);
        if (kind == KindDate) {
            controls.dedit->SetChecked(!condition.Value.isEmpty());
            if (!condition.Value.isEmpty())
                controls.dedit->SetDate(QDate::fromString(condition.Value, Qt::ISODate));
        } else {
            (kind == KindNumber ? static_cast<QLineEdit *>(controls.cedit) : controls.edit)->setText(condition.Value);
        }
    }
}
