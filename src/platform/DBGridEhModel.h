#pragma once

#include <QAbstractTableModel>

#include <functional>

class TDBGridEh;
class TColumnEh;

// The grid's table: one row per record of the data set's view, the indicator column (while
// shown) and one column per grid column. It reads nothing until a cell is asked for.
class DBGridEhModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DBGridEhModel(TDBGridEh *grid);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Runs change (which may replace columns or the data set) inside one model reset. It shows
    // at most kFirstRows records: the views' headers keep an item per row, and making millions
    // of them is what a first paint would otherwise wait for. The grid completes the rows
    // after that paint.
    void Reset(const std::function<void()> &change = {});
    bool RowsPending() const;
    // Shows every record of the data set, in another reset; nothing when it already does.
    void CompleteRows();
    static constexpr int kFirstRows = 4096;
    void TitlesChanged();

    // The grid column of the index, or nullptr for the indicator and out of range.
    TColumnEh *ColumnAt(int section) const;

    // Every cell text read goes through here; tests check that attaching and scrolling a huge
    // record set read only the painted cells.
    void NoteCellRead() const { ++cellReads_; }
    qint64 CellReads() const { return cellReads_; }

private:
    int recordCount() const;

    TDBGridEh *grid_;
    int rows_ = 0;
    int columns_ = 0;
    mutable qint64 cellReads_ = 0;
};
