/*
 * Owns the grid's columns and keeps their order. Changes made through Add, Delete, Clear and Move
 * end in the grid's ColumnsChanged, which resets the model and lays the views out again.
 * RebuildFromFields makes no such call, because the grid runs it as part of a model reset.
 */
#include "TColumnsEh.h"

#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TField.h"

TColumnsEh::TColumnsEh(TDBGridEh *grid) : grid_(grid)
{
}

TColumnsEh::~TColumnsEh() = default;

TColumnEh *TColumnsEh::Item(int index) const
{
    return index >= 0 && index < Count() ? columns_[std::size_t(index)].get() : nullptr;
}

TColumnEh *TColumnsEh::Add()
{
    customized_ = true;
    columns_.push_back(std::make_unique<TColumnEh>(grid_));
    grid_->ColumnsChanged();
    return columns_.back().get();
}

void TColumnsEh::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Keep the column alive until the views have forgotten it.
    std::unique_ptr<TColumnEh> doomed = std::move(columns_[std::size_t(index)]);
    columns_.erase(columns_.begin() + index);
    grid_->ColumnsChanged();
}

void TColumnsEh::Remove(TColumnEh *column)
{
    // An unknown column gives -1, which Delete ignores.
    Delete(IndexOf(column));
}

void TColumnsEh::Clear()
{
    // The old columns live until the function returns, after the grid has reset its model.
    // customized_ keeps its value, so a set that was never added to is built again at the next
    // data set reset.
    std::vector<std::unique_ptr<TColumnEh>> doomed = std::move(columns_);
    columns_.clear();
    grid_->ColumnsChanged();
}

int TColumnsEh::IndexOf(const TColumnEh *column) const
{
    for (int i = 0; i < Count(); ++i) {
        if (columns_[std::size_t(i)].get() == column)
            return i;
    }
    return -1;
}

void TColumnsEh::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    std::unique_ptr<TColumnEh> moving = std::move(columns_[std::size_t(from)]);
    columns_.erase(columns_.begin() + from);
    // The target is the final position: with A B C D, moving 0 to 2 leaves B C D after the erase
    // and B C A D after the insert. The column object itself stays where it is, so pointers to it
    // remain valid.
    columns_.insert(columns_.begin() + to, std::move(moving));
    grid_->ColumnsChanged();
}

void TColumnsEh::RebuildFromFields()
{
    if (customized_)
        return;
    // Default columns are destroyed and made anew, so pointers to them and changes to their widths
    // or titles do not outlive a reset. Without an open data set the list stays empty.
    columns_.clear();
    TADODataSet *dataSet = grid_->DataSet();
    if (dataSet && dataSet->Active()) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TField *field = dataSet->Fields(i);
            if (field->Def().Hidden)
                continue;
            auto column = std::make_unique<TColumnEh>(grid_);
            column->SetFieldName(field->FieldName());
            column->Title().SetCaption(field->FieldName());
            columns_.push_back(std::move(column));
        }
    }
}
