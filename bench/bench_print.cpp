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

#include <cstdio>
#include <cstdlib>

namespace {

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
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const int line = painter.fontMetrics().height() * 3 / 2;
    const int width = page.width() / kTableColumns;
    int y = line;
    for (std::size_t i = 0; i < t.amount.size(); ++i) {
        if (y + line > page.height()) {
            printer.newPage();
            y = line;
        }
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
    const int rows = std::max(1, BenchRows(argc, argv) / 20);
    QTemporaryDir dir;
    const Table data = makeTable(rows);
    TableGrid table(data);

    Seams::SetPrintTarget([&](QWidget *, const QString &, const std::function<void(QPrinter &)> &prepare,
                              const std::function<void(QPrinter &)> &paint) {
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, dir.filePath("grid.pdf"));
        prepare(printer);
        paint(printer);
        return true;
    });
    Seams::SetWaitFormHandler({[](const QString &) {}, [] {}});
    const auto printGrid = [&] {
        TRepPrintAction print;
        print.SetGrid(&table.grid);
        print.SetTitle(QStringLiteral("场外期权_估增流水"));
        if (!print.Execute())
            std::abort();
    };
    std::printf("%d rows x %d columns printed\n", rows, kTableColumns);
    Report("print to PDF (TRepPrintAction) / bare QPainter loop (rows/20)",
           SideBySide(printGrid, [&] { paintDirectly(data, dir.filePath("direct.pdf")); }), "x", 1.1);
    return 0;
}
