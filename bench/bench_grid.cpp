// Attaching and scrolling a million records: the grid against a plain QTableView over a
// trivial model of the same size. Prints the time of each and their ratio.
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

namespace {

constexpr int kRows = 1'000'000;
constexpr int kScrollSteps = 200;

class TrivialModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kRows; }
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
    rs->Reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const TBookmark row = rs->AppendRecord();
        rs->SetValue(row, 0, i);
        rs->SetValue(row, 1, QStringLiteral("n%1").arg(i));
        rs->SetValue(row, 2, i * 0.25);
    }
    return rs;
}

qint64 timeNs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

void scrollThrough(QTableView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 0; i <= kScrollSteps; ++i) {
        bar->setValue(bar->maximum() / kScrollSteps * i);
        view.viewport()->repaint();
    }
}

void report(const char *what, qint64 grid, qint64 plain)
{
    std::printf("%-24s grid %9.2f ms   plain view %9.2f ms   ratio %6.2f\n", what, grid / 1e6,
                plain / 1e6, plain > 0 ? double(grid) / double(plain) : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    const qint64 gridAttach = timeNs([&] {
        dataSet.SetRecordset(records);
        grid.viewport()->repaint();
    });
    const qint64 plainAttach = timeNs([&] {
        plain.setModel(&model);
        plain.viewport()->repaint();
    });
    report("attach + first paint", gridAttach, plainAttach);
    report("scroll 200 pages", timeNs([&] { scrollThrough(grid); }),
           timeNs([&] { scrollThrough(plain); }));
    report("move to last record", timeNs([&] { dataSet.Last(); grid.viewport()->repaint(); }),
           timeNs([&] {
               plain.setCurrentIndex(model.index(kRows - 1, 0));
               plain.viewport()->repaint();
           }));
    return 0;
}
