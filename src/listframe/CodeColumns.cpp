/*
 * Makes grid columns show names for stored codes by giving them parallel key and pick lists. The
 * dictionary variants fetch both lists and end in ShowCodeNames, which sets up the column.
 */
#include "CodeColumns.h"

#include "Base_ListFrame.h"
#include "TColumnEh.h"
#include "Vypubutils.h"

void ShowCodeNames(TDBGridEh *grid, const QString &fieldName, const QStringList &codes, const QStringList &names,
                   std::optional<Qt::Alignment> alignment)
{
    TColumnEh *column = FindColumn(grid, fieldName);
    if (!column)
        return;
    // Keys and names are matched by index, so both lists must keep the same order.
    column->SetKeyList(codes);
    column->SetPickList(names);
    if (alignment)
        column->SetAlignment(*alignment);
}

void ShowDictionaryNames(TDBGridEh *grid, const QString &fieldName, const QString &dictionary,
                         std::optional<Qt::Alignment> alignment)
{
    // Checked first so that no dictionary is read for a grid without the column.
    if (!FindColumn(grid, fieldName))
        return;
    QStringList codes;
    QStringList names;
    FillDictionaryToItems(dictionary, codes, names);
    ShowCodeNames(grid, fieldName, codes, names, alignment);
}

void ShowAccountSetNames(TDBGridEh *grid, const QString &fieldName)
{
    ShowDictionaryNames(grid, fieldName, QStringLiteral("用户账套"), Qt::AlignLeft);
}

void ShowUserNames(TDBGridEh *grid, const QString &fieldName, std::optional<Qt::Alignment> alignment)
{
    ShowDictionaryNames(grid, fieldName, QStringLiteral("用户列表"), alignment);
}
