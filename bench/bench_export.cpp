// Exporting a grid to a workbook against libxlsxwriter writing the same cells directly in its
// constant-memory mode.
#include "BenchTable.h"
#include "BenchTime.h"
#include "HostSeams.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"
#include "Vyexportutils.h"
#include "Vyfuncs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Without a time the value falls on midnight, which suits a column that shows the date alone.
lxw_datetime excelDateTime(const QDate &d, const QTime &t = {0, 0})
{
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

void writeDirectly(const Table &t, const QString &path)
{
    // In order: constant memory on, the default temporary folder, and ZIP64 on for large files.
    // Constant memory mode flushes a row once a later one is begun, so the cells must be written
    // in ascending row order.
    lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_TRUE};
    lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format *price = workbook_add_format(wb);
    format_set_num_format(price, "0.0000");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    // A sheet holds LXW_ROW_MAX rows: further records continue on further sheets, as ours do.
    lxw_worksheet *ws = nullptr;
    lxw_row_t row = 0;
    for (std::size_t i = 0; i < t.amount.size(); ++i, ++row) {
        // Row 0 of each sheet holds the titles, which leaves LXW_ROW_MAX - 1 records per sheet.
        // Record 0 meets the condition too, so ws is set before the first cell is written. With
        // 1,048,576 rows to a sheet, record 1,048,575 opens the second one and lands in its row 1.
        if (i % (LXW_ROW_MAX - 1) == 0) {
            ws = workbook_add_worksheet(wb, nullptr);
            for (lxw_col_t c = 0; c < kTableColumns; ++c)
                worksheet_write_string(ws, 0, c, kTableTitles[c], nullptr);
            worksheet_freeze_panes(ws, 1, 0);
            row = 1;
        }
        worksheet_write_string(ws, row, 0, t.contract[i].constData(), nullptr);
        worksheet_write_string(ws, row, 1, t.counterparty[i].constData(), nullptr);
        worksheet_write_number(ws, row, 2, t.amount[i], money);
        worksheet_write_number(ws, row, 3, t.quantity[i], money);
        worksheet_write_string(ws, row, 4, t.state[i] ? "复核" : "未复核", nullptr);
        lxw_datetime traded = excelDateTime(t.tradeDate[i]);
        worksheet_write_datetime(ws, row, 5, &traded, date);
        worksheet_write_number(ws, row, 6, t.price[i], price);
        worksheet_write_number(ws, row, 7, t.count[i], nullptr);
        worksheet_write_string(ws, row, 8, t.fund[i].constData(), nullptr);
        lxw_datetime entered = excelDateTime(t.entered[i].date(), t.entered[i].time());
        worksheet_write_datetime(ws, row, 9, &entered, dateTime);
    }
    // Closing assembles the file and frees the workbook with its formats, so it belongs to the
    // measured time. A failed write aborts rather than yield a timing.
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = BenchRows(argc, argv);
    QTemporaryDir dir;
    const Table data = makeTable(rows);
    // 1,000,000 rows give 100,000; 5 rows would give 0, so 1 is the least, as the time is later
    // divided by this count.
    const int tenth = std::max(1, rows / 10);
    const Table tenthData = makeTable(tenth);
    // Both grids are built before any measurement, so filling them is not timed.
    TableGrid table(data);
    TableGrid tenthTable(tenthData);

    // No one is there to answer prompts: the file chooser returns a fixed path in the temporary
    // folder, and the wait form callbacks do nothing.
    Seams::SetFileChooser([&](QWidget *, const QString &, const QString &) { return dir.filePath("export.xlsx"); });
    Seams::SetWaitFormHandler({[](const QString &) {}, [] {}});
    // A finished export names its file in an information box; any other box is a failure.
    Seams::SetMessageBoxHandler([](const QString &text, const QString &, int flags) {
        // The mask drops the low four bits, so the comparison does not depend on them.
        if ((flags & 0xF0) == mbInformation)
            return 1;
        std::fprintf(stderr, "export failed: %s\n", text.toUtf8().constData());
        std::abort();
        return 0;
    });

    // Each call sets up a new exporter, so no settings carry over between runs. A failed export
    // aborts and cannot pass for a fast one.
    const auto exportGrid = [&](TDBGridEh &grid) {
        TRepExportExcel excel;
        excel.SetGrid(&grid);
        excel.SetFileName(QStringLiteral("export"));
        excel.SetTitle(QStringLiteral("场外期权_估增流水"));
        excel.SetExportTitle(true);
        excel.SetUseDisplayFormat(true);
        if (!excel.Execute())
            std::abort();
    };
    std::printf("%d rows x %d columns\n", rows, kTableColumns);
    // The two sides write to different files in the same folder. A median of 1.1 meets the goal:
    // 11 s for ours against 10 s for the library just passes.
    Report("xlsx export (TRepExportExcel) / libxlsxwriter constant memory",
           SideBySide([&] { exportGrid(table.grid); }, [&] { writeDirectly(data, dir.filePath("direct.xlsx")); }), "x", 1.1);
    // Just two sizes exist: rows selects the full grid, and another count selects the small one.
    const auto exportRows = [&](int n) { exportGrid(n == rows ? table.grid : tenthTable.grid); };
    // If 100,000 rows take 1 s and 1,000,000 take 12 s, the ratio is 1.2; strictly linear growth
    // gives 1.
    Report("xlsx export, time per row, rows / (rows/10)", Scaling(exportRows, tenth, rows), "x", 1.5);
    // These are single extra runs, printed for information with no goal. 5 s for 1,000,000 rows
    // prints as 5 us.
    std::printf("time per row: ours %.3g us, libxlsxwriter %.3g us\n", Seconds([&] { exportRows(rows); }) / rows * 1e6,
                Seconds([&] { writeDirectly(data, dir.filePath("direct.xlsx")); }) / rows * 1e6);

    // Memory stays flat: the peak growth of an export hardly depends on its length.
    std::vector<double> growth;
    // Each size is measured from its own starting point, since PeakGrowthKb resets the peak before
    // the run. The small export is printed for comparison; the large one alone goes into the
    // reported figure.
    for (int i = 0; i < 3; ++i) {
        const long large = PeakGrowthKb([&] { exportRows(rows); });
        const long small = PeakGrowthKb([&] { exportRows(tenth); });
        std::printf("peak memory growth: %.1f MB at %d rows, %.1f MB at %d rows\n", large / 1024.0, rows, small / 1024.0, tenth);
        growth.push_back(large / 1024.0);
    }
    // The goal applies to the median of the three large exports, so one run above 16 MB does not
    // fail it.
    Report("xlsx export peak memory growth", SpreadOf(growth), "MB", 16);
    return 0;
}
