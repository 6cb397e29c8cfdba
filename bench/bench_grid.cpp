// Attaching and scrolling a million records: the grid's first show after the load, and its
// scrolling against a plain QTableView over a trivial model of the same size.
#include "BenchTime.h"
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

std::shared_ptr<TRecordSet> makeRecords()
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    rs->AddField({QStringLiteral("vc_mc"), TFieldType::ftString, 20});
    rs->AddField({QStringLiteral("en_je"), TFieldType::ftFloat});
    rs->Reserve(benchRows);
    for (int i = 0; i < benchRows; ++i) {
        const TBookmark row = rs->AppendRecord();
        rs->SetValue(row, 0, i);
        rs->SetValue(row, 1, QStringLiteral("n%1").arg(i));
        rs->SetValue(row, 2, i * 0.25);
    }
    return rs;
}

void scrollThrough(QTableView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 0; i <= kScrollSteps; ++i) {
        bar->setValue(bar->maximum() / kScrollSteps * i);
        view.viewport()->repaint();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchRows = BenchRows(argc, argv);
    const auto records = makeRecords();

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

    // First show: attaching the loaded records and painting them, in milliseconds.
    std::vector<double> shows;
    for (int i = 0; i < 5; ++i) {
        dataSet.SetRecordset(nullptr);
        QApplication::processEvents();
        shows.push_back(Seconds([&] {
                            dataSet.SetRecordset(records);
                            grid.viewport()->repaint();
                        }) * 1e3);
    }
    Report("grid first show after the load", SpreadOf(shows), "ms", 50);
    plain.setModel(&model);
    Report("grid scroll 200 pages / QTableView over a trivial model",
           SideBySide([&] { scrollThrough(grid); }, [&] { scrollThrough(plain); }), "x", 2);
    return 0;
}
