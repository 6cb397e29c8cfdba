// Printing a grid to PDF against a bare QPainter loop drawing the same cells on the same pages.
//   bench_print [rows]   (default 1000000; a twentieth of them are printed)
#include "BenchTable.h"
#include "BenchTime.h"
#include "HostSeams.h"
#include "Vyexportutils.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Both printouts go through here, so they share format and page size. It has to run before a
// painter opens on the printer.
void setUpPdf(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// The least a printout does: each cell's text in its column, a new page when one is full.
void paintDirectly(const Table &t, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, path);
    // Declared after the printer, so it is destroyed first: that ends the painting and completes
    // the PDF before the function returns, inside the timed run.
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const int line = painter.fontMetrics().height() * 3 / 2;
    const int width = page.width() / kTableColumns;
    int y = line;
    for (std::size_t i = 0; i < t.amount.size(); ++i) {
        // Checked before drawing, so no empty page trails the last record. With a page 1000 high
        // and lines of 60, rows start at 60, 120 and so on up to 900; 960 + 60 exceeds 1000, so
        // the sixteenth record opens a new page at 60.
        if (y + line > page.height()) {
            printer.newPage();
            y = line;
        }
        // Same column order as kTableTitles. The texts are made anew for each row, so number and
        // date formatting is part of the time measured.
        const QString cells[] = {QString::fromUtf8(t.contract[i]),
                                 QString::fromUtf8(t.counterparty[i]),
                                 QString::number(t.amount[i], 'f', 2),
                                 QString::number(t.quantity[i], 'f', 2),
                                 t.state[i] ? QStringLiteral("复核") : QStringLiteral("未复核"),
                                 t.tradeDate[i].toString(QStringLiteral("yyyy-MM-dd")),
                                 QString::number(t.price[i], 'f', 4),
                                 QString::number(t.count[i]),
                                 QString::fromUtf8(t.fund[i]),
                                 t.entered[i].toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (int c = 0; c < kTableColumns; ++c)
            painter.drawText(QRect(c * width, y, width, line), Qt::AlignVCenter | Qt::AlignLeft, cells[c]);
        y += line;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The default of 1000000 gives 50000 printed rows here and 5000 for the small grid below. An
    // argument of 100 gives 5 and 1, since the lower bound of one row holds at both steps.
    const int rows = std::max(1, BenchRows(argc, argv) / 20);
    QTemporaryDir dir;
    const Table data = makeTable(rows);
    const int tenth = std::max(1, rows / 10);
    const Table tenthData = makeTable(tenth);
    TableGrid table(data);
    TableGrid tenthTable(tenthData);

    // Supplies the printer without a dialog. prepare runs after the PDF setup and before paint, so
    // page settings it makes are in place before anything is drawn.
    Seams::SetPrintTarget([&](QWidget *, const QString &, const std::function<void(QPrinter &)> &prepare,
                              const std::function<void(QPrinter &)> &paint) {
        // A new printer for each job; leaving the lambda destroys it, and the next job writes
        // grid.pdf again.
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, dir.filePath("grid.pdf"));
        prepare(printer);
        paint(printer);
        return true;
    });
    Seams::SetWaitFormHandler({[](const QString &) {}, [] {}});
    const auto printGrid = [&](TDBGridEh &grid) {
        TRepPrintAction print;
        print.SetGrid(&grid);
        print.SetTitle(QStringLiteral("场外期权_估增流水"));
        // A print that reports failure ends the bench, as its time would not stand for a full
        // printout.
        if (!print.Execute())
            std::abort();
    };
    std::printf("%d rows x %d columns printed\n", rows, kTableColumns);
    Report("print to PDF (TRepPrintAction) / bare QPainter loop (rows/20)",
           SideBySide([&] { printGrid(table.grid); }, [&] { paintDirectly(data, dir.filePath("direct.pdf")); }), "x", 1.1);
    const auto printRows = [&](int n) { printGrid(n == rows ? table.grid : tenthTable.grid); };
    // With 2 s for 50000 rows and 0.15 s for 5000, a row costs 40 us against 30 us: a ratio of
    // 1.33, within the goal.
    Report("print to PDF, time per row, rows/20 / (rows/200)", Scaling(printRows, tenth, rows), "x", 1.5);
    std::printf("time per row: ours %.3g us, bare QPainter loop %.3g us\n", Seconds([&] { printRows(rows); }) / rows * 1e6,
                Seconds([&] { paintDirectly(data, dir.filePath("direct.pdf")); }) / rows * 1e6);

    // Memory stays flat: the peak growth of a printout hardly depends on its length.
    std::vector<double> growth;
    for (int i = 0; i < 3; ++i) {
        const long large = PeakGrowthKb([&] { printRows(rows); });
        const long small = PeakGrowthKb([&] { printRows(tenth); });
        std::printf("peak memory growth: %.1f MB at %d rows, %.1f MB at %d rows\n", large / 1024.0, rows, small / 1024.0, tenth);
        growth.push_back(large / 1024.0);
    }
    Report("print to PDF peak memory growth (rows/20)", SpreadOf(growth), "MB", 16);
    return 0;
}
