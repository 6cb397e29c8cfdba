/*
 * Keeps the settings of one grid column and works out what its cells show. Setters store the value
 * and report it through changed, which has the grid lay out its columns again or just repaint. For
 * a cell, GetColCellParams gathers text, check state and alignment from the field, then lets the
 * column's handler alter them.
 */
#include "TColumnEh.h"

#include "DBGridEhModel.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TField.h"

namespace {

// Each side of a cell's text, as the grid draws it.
constexpr int kCellTextMargin = 2;

} // namespace

TColumnEh::TColumnEh(TDBGridEh *grid) : grid_(grid), title_(this)
{
    title_.SetTitleButton(grid->TitleButtons());
}

void TColumnEh::SetFieldName(const QString &name)
{
    fieldName_ = name;
    changed(false);
}

// Looked up by name on each call and not kept, so the column follows a data set that is closed,
// reopened or exchanged. Callers must be ready for nullptr.
TField *TColumnEh::Field() const
{
    TADODataSet *dataSet = grid_->DataSet();
    if (!dataSet || !dataSet->Active() || fieldName_.isEmpty())
        return nullptr;
    return dataSet->FindField(fieldName_);
}

void TColumnEh::SetWidth(int width)
{
    width_ = qMax(0, width);
    changed(true);
}

Qt::Alignment TColumnEh::Alignment() const
{
    // The separate flag lets an explicit left alignment hold on a numeric field, which would
    // otherwise go right.
    if (alignmentSet_)
        return alignment_;
    const TField *field = Field();
    return field && IsNumericFieldType(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft;
}

void TColumnEh::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    alignmentSet_ = true;
    changed(false);
}

void TColumnEh::SetKeyList(const QStringList &keys)
{
    keyList_ = keys;
    changed(false);
}

void TColumnEh::SetPickList(const QStringList &picks)
{
    pickList_ = picks;
    changed(false);
}

void TColumnEh::SetCheckboxes(bool on)
{
    checkboxes_ = on;
    changed(false);
}

void TColumnEh::SetWordWrap(bool on)
{
    wordWrap_ = on;
    changed(false);
}

void TColumnEh::SetVisible(bool visible)
{
    visible_ = visible;
    changed(true);
}

void TColumnEh::SetAutoFitColWidth(bool on)
{
    autoFitColWidth_ = on;
    changed(true);
}

void TColumnEh::SetAdditive(bool additive)
{
    additive_ = additive;
    changed(true);
}

int TColumnEh::Index() const
{
    return grid_->Columns().IndexOf(this);
}

void TColumnEh::SetIndex(int index)
{
    grid_->Columns().Move(Index(), index);
}

QString TColumnEh::DisplayText(int recNo) const
{
    const TField *field = Field();
    if (!field || recNo < 1 || recNo > field->DataSet()->RecordCount())
        return {};
    grid_->GridModel()->NoteCellRead();
    if (keyList_.isEmpty() || pickList_.isEmpty())
        return field->DisplayTextAt(recNo);
    // With keys "0", "1" and picks "No", "Yes", the value "1" is found at 1 and shows "Yes". The
    // value "7" is not found and shows as "7", as does a key beyond the end of a shorter pick
    // list.
    const QString code = field->ValueAt(recNo).toString();
    const int at = keyList_.indexOf(code);
    // An unknown code stays readable instead of turning into an empty cell.
    return at >= 0 && at < pickList_.size() ? pickList_[at] : code;
}

QString TColumnEh::ToolTipText(int recNo) const
{
    const TField *field = Field();
    if (!field || checkboxes_ || recNo < 1 || recNo > field->DataSet()->RecordCount())
        return {};
    const QString shown = DisplayText(recNo);
    // A translated cell's tip adds the code behind the text; a code shown as itself needs no tip.
    if (!keyList_.isEmpty() && !pickList_.isEmpty()) {
        const QString code = field->ValueAt(recNo).toString();
        return code == shown ? QString() : QStringLiteral("%1（%2）").arg(shown, code);
    }
    // A column 100 wide leaves 96 for the text, so a tip appears from 97 on.
    const int room = width_ - 2 * kCellTextMargin;
    return grid_->fontMetrics().horizontalAdvance(shown) > room ? shown : QString();
}

Qt::CheckState TColumnEh::fieldCheckState(int recNo) const
{
    const TField *field = Field();
    if (!field || recNo < 1 || recNo > field->DataSet()->RecordCount())
        return Qt::Unchecked;
    const QVariant value = field->ValueAt(recNo);
    return value.isValid() && !value.isNull() && value.toBool() ? Qt::Checked : Qt::Unchecked;
}

void TColumnEh::GetColCellParams(int recNo, TColCellParamsEh &params) const
{
    params.RecNo = recNo;
    params.Text = checkboxes_ ? QString() : DisplayText(recNo);
    params.CheckState = checkboxes_ ? fieldCheckState(recNo) : Qt::Unchecked;
    params.Alignment = Alignment();
    // The handler runs last so that its changes win over the values filled in above. It takes a
    // non-const column, hence the cast in this const method.
    if (OnGetCellParams)
        OnGetCellParams(const_cast<TColumnEh *>(this), params);
}

void TColumnEh::TitleChanged()
{
    if (grid_->Columns().IndexOf(this) >= 0)
        grid_->ColumnLayoutChanged();
}

void TColumnEh::changed(bool layout)
{
    // A column that isn't in the grid's list can be set up without disturbing the grid.
    if (grid_->Columns().IndexOf(this) < 0)
        return;
    if (layout)
        grid_->ColumnLayoutChanged();
    else
        grid_->viewport()->update();
}
