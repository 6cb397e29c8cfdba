/*
 * Presents the data set's records to Qt's views as a table, fetching each text from the grid's
 * columns on request. The row and column counts are stored and change only inside a model reset,
 * so views never see them shift unannounced. Reset shows a first batch of rows, and CompleteRows
 * later brings in the rest.
 */
#include "DBGridEhModel.h"

#include "TADODataSet.h"
#include "TDBGridEh.h"

#include <algorithm>

DBGridEhModel::DBGridEhModel(TDBGridEh *grid) : QAbstractTableModel(grid), grid_(grid)
{
}

int DBGridEhModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DBGridEhModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns_;
}

TColumnEh *DBGridEhModel::ColumnAt(int section) const
{
    if (section < 0 || section >= columns_)
        return nullptr;
    // With the indicator shown, section 0 becomes -1, which yields no column; callers then return
    // empty data.
    return grid_->Columns().Item(section - grid_->IndicatorOffset());
}

QVariant DBGridEhModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TColumnEh *column = ColumnAt(index.column());
    if (!column)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Model rows count from 0, record positions from 1.
        return column->DisplayText(index.row() + 1);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column->Alignment() | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return column->ToolTipText(index.row() + 1);
    default:
        return {};
    }
}

QVariant DBGridEhModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const TColumnEh *column = ColumnAt(section);
    if (!column)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return column->Title().Caption();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column->Title().Alignment() | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags DBGridEhModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag, Qt's views open no editor of their own on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DBGridEhModel::Reset(const std::function<void()> &change)
{
    beginResetModel();
    if (change)
        change();
    // Read after change has run, as it may have replaced the data set, and before the reset ends,
    // when views ask again. 10000 records give 4096 rows at first.
    rows_ = std::min(recordCount(), kFirstRows);
    columns_ = grid_->IndicatorOffset() + grid_->Columns().Count();
    endResetModel();
}

bool DBGridEhModel::RowsPending() const
{
    return rows_ < recordCount();
}

// A reset rather than an insertion of rows: Qt's views take in millions of rows twice as fast so.
void DBGridEhModel::CompleteRows()
{
    // Avoids a needless reset, which would make views drop their selection and current cell.
    if (!RowsPending())
        return;
    beginResetModel();
    rows_ = recordCount();
    endResetModel();
}

void DBGridEhModel::TitlesChanged()
{
    // With no columns the last section would be -1, which is no valid range.
    if (columns_ > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

int DBGridEhModel::recordCount() const
{
    const TADODataSet *dataSet = grid_->DataSet();
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}
