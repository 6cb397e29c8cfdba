/*
 * Collects from a grid and the host what an export or a printout needs: the columns with data,
 * their captions, the totals row and the operator's name.
 */
#include "GridExport.h"

#include "DBGridEhFooter.h"
#include "TDBGridEh.h"
#include "THostApplication.h"
#include "Vypubutils.h"

namespace GridExport {

std::vector<TColumnEh *> visibleColumns(const TDBGridEh &grid)
{
    std::vector<TColumnEh *> columns;
    for (int i = 0; i < grid.Columns().Count(); ++i) {
        TColumnEh *column = grid.Columns().Item(i);
        if (column->Visible() && column->Field())
            columns.push_back(column);
    }
    return columns;
}

QString headerText(const TColumnEh &column)
{
    const QString caption = column.Title().Caption();
    return caption.isEmpty() ? column.FieldName() : caption;
}

QString operatorName()
{
    THostApplication *host = HostApplication();
    if (!host)
        return {};
    const QString user = host->CurrentUser();
    QStringList codes;
    QStringList names;
    FillDictionaryToItems(QStringLiteral("用户列表"), codes, names);
    // Codes and names pair up by position. An unknown code gives -1, and a code found at 3 with
    // only 3 names fails the size test; both give back the code itself.
    const qsizetype at = codes.indexOf(user);
    return at >= 0 && at < names.size() && !names[at].isEmpty() ? names[at] : user;
}

const DBGridEhFooter *totalsOf(const TDBGridEh &grid)
{
    const DBGridEhFooter *footer = DBGridEhFooter::Of(&grid);
    return footer && footer->HasAmounts() ? footer : nullptr;
}

} // namespace GridExport
