#pragma once

// What the workbook writer, the table printer and the export and print actions share: the
// columns a grid hands out, their header texts, its totals row, and who prints.

#include <QString>

#include <vector>

class DBGridEhFooter;
class TColumnEh;
class TDBGridEh;

namespace GridExport {

inline const QString kExportCaption = QStringLiteral("导出");
inline const QString kPrintCaption = QStringLiteral("打印");

// The columns that the grid shows, in display order, with a field behind them.
std::vector<TColumnEh *> visibleColumns(const TDBGridEh &grid);

QString headerText(const TColumnEh &column);

// The name of the host's current user from the user list, else the user's code.
QString operatorName();

// The grid's totals row when it shows one.
const DBGridEhFooter *totalsOf(const TDBGridEh &grid);

} // namespace GridExport
