// Attaching and scrolling a million records: the grid's first show after the load (and against
// a hundredth of the records), the cell texts it reads per painted frame against the cells it
// shows, its slowest frame, and its scrolling against a plain QTableView over a trivial model of
// the same size.
#include "BenchTime.h"
#include "DBGridEhModel.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

int benchRows = 1'000'000;
constexpr int kScrollSteps = 200;

class TrivialModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : benchRows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QString::number(index.row() * 3 + index.column());
    }
};

std::shared_ptr<TRecordSet> makeRecords(int count)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    rs->AddField({QStringLiteral("vc_mc"), TFieldType::ftString, 20});
    rs->AddField({QStringLiteral("en_je"), TFieldType::ftFloat});
    rs->Reserve(count);
    for (int i = 0; i < count; ++i) {
        const TBookmark row = rs->AppendRecord();
        rs->SetValue(row, 0, i);
        rs->SetValue(row, 1, QStringLiteral("n%1").arg(i));
        rs->SetValue(row, 2, i * 0.25);
    }
    return rs;
}

// Scrolls from the top to the bottom in kScrollSteps pages; the slowest frame in seconds.
double scrollThrough(QTableView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    double slowest = 0;
    for (int i = 0; i <= kScrollSteps; ++i) {
        slowest = std::max(slowest, Seconds([&] {
                               bar->setValue(bar->maximum() / kScrollSteps * i);
                               view.viewport()->repaint();
                           }));
    }
    return slowest;
}

// The data cells the grid's viewport shows, partly shown ones included.
int visibleCells(const TDBGridEh &grid)
{
    const QWidget *viewport = grid.viewport();
    const int firstRow = grid.rowAt(0);
    const int lastRow = grid.rowAt(viewport->height() - 1);
    const int rows = (lastRow < 0 ? grid.model()->rowCount() - 1 : lastRow) - firstRow + 1;
    int columns = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        const int x = grid.columnViewportPosition(c);
        if (grid.GridModel()->ColumnAt(c) && !grid.isColumnHidden(c) && x < viewport->width() && x + grid.columnWidth(c) > 0)
            ++columns;
    }
    return rows * columns;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchRows = BenchRows(argc, argv);
    const auto records = makeRecords(benchRows);

    TADODataSet dataSet;
    TDataSource source;
    source.SetDataSet(&dataSet);
    TDBGridEh grid;
    grid.SetDataSource(&source);
    grid.resize(600, 500);
    grid.show();

    TrivialModel model;
    QTableView plain;
    plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    plain.resize(600, 500);
    plain.show();
    QApplication::processEvents();

    // First show: attaching the loaded records and painting them, in milliseconds; the cell
    // texts read for it against the cells shown; the rest of the rows, which the grid takes
    // in once the event loop runs again; and the first show against one of a hundredth of the
    // records (1 is constant in the record count).
    const auto few = makeRecords(std::max(1, benchRows / 100));
    const auto firstShow = [&](const std::shared_ptr<TRecordSet> &shown) {
        dataSet.SetRecordset(nullptr);
        QApplication::processEvents();
        return Seconds([&] {
                   dataSet.SetRecordset(shown);
                   grid.viewport()->repaint();
               }) * 1e3;
    };
    std::vector<double> shows;
    std::vector<double> showReads;
    std::vector<double> completions;
    std::vector<double> constancy;
    for (int i = 0; i < 5; ++i) {
        // The small show goes first in every other pair.
        double small = i % 2 ? firstShow(few) : 0;
        const qint64 before = grid.GridModel()->CellReads();
        shows.push_back(firstShow(records));
        showReads.push_back(double(grid.GridModel()->CellReads() - before) / visibleCells(grid));
        completions.push_back(Seconds([] { QApplication::processEvents(); }) * 1e3);
        if (grid.model()->rowCount() != benchRows)
            std::printf("  the grid shows %d rows of %d\n", grid.model()->rowCount(), benchRows);
        if (i % 2 == 0)
            small = firstShow(few);
        constancy.push_back(shows.back() / small);
    }
    std::printf("%d rows, %d cells visible\n", benchRows, visibleCells(grid));
    Report("grid first show after the load", SpreadOf(shows), "ms", 20);
    Report("grid first show, rows / (rows/100)", SpreadOf(constancy), "x", 1.5);
    Report("grid cell reads at the first show / visible cells", SpreadOf(showReads), "x", 1);
    Report("grid rows taken in after the first show", SpreadOf(completions), "ms", 50);
    dataSet.SetRecordset(records);
    QApplication::processEvents();

    // Scrolling: the cell texts read per painted frame against the cells shown, and the
    // slowest frame.
    std::vector<double> frameReads;
    std::vector<double> slowest;
    for (int i = 0; i < 5; ++i) {
        grid.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        const qint64 before = grid.GridModel()->CellReads();
        slowest.push_back(scrollThrough(grid) * 1e3);
        frameReads.push_back(double(grid.GridModel()->CellReads() - before) / (kScrollSteps + 1) / visibleCells(grid));
    }
    Report("grid cell reads per scrolled frame / visible cells", SpreadOf(frameReads), "x", 1);
    Report("grid slowest frame scrolling 200 pages", SpreadOf(slowest), "ms", 50);
    plain.setModel(&model);
    Report("grid scroll 200 pages / QTableView over a trivial model",
           SideBySide([&] { scrollThrough(grid); }, [&] { scrollThrough(plain); }), "x", 2);
    return 0;
}
