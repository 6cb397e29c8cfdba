/*
 * Turns code columns into readable ones by giving a grid column two parallel lists, codes as keys
 * and names as picks. Account sets and users take theirs from a dictionary, other codes from the
 * caller.
 */
#include "OptionListColumns.h"

#include "Base_ListFrame.h"
#include "TColumnEh.h"
#include "Vypubutils.h"

void ShowAccountSetNames(TDBGridEh *grid, const QString &fieldName)
{
    TColumnEh *column = FindColumn(grid, fieldName);
    if (!column)
        return;
    QStringList numbers;
    QStringList names;
    // Both lists are filled together, so a number and its name share an index.
    FillDictionaryToItems(QStringLiteral("用户账套"), numbers, names);
    column->SetKeyList(numbers);
    column->SetPickList(names);
    column->SetAlignment(Qt::AlignLeft);
}

void ShowCodeNames(TDBGridEh *grid, const QString &fieldName, const QStringList &codes, const QStringList &names,
                   Qt::Alignment alignment)
{
    TColumnEh *column = FindColumn(grid, fieldName);
    if (!column)
        return;
    column->SetKeyList(codes);
    column->SetPickList(names);
    column->SetAlignment(alignment);
}

void ShowUserNames(TDBGridEh *grid, const QString &fieldName)
{
    TColumnEh *column = FindColumn(grid, fieldName);
    if (!column)
        return;
    QStringList codes;
    QStringList names;
    FillDictionaryToItems(QStringLiteral("用户列表"), codes, names);
    column->SetKeyList(codes);
    column->SetPickList(names);
}
