/*
 * Shows names in place of the raw codes of a grid column by giving the column a key list and a
 * pick list. ShowCodeNames does the column work; the dictionary and counterparty functions gather
 * two parallel lists and hand them to it, and the account-set and user functions only choose a
 * dictionary.
 */
#include "CodeColumns.h"

#include "Base_ListFrame.h"
#include "TColumnEh.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vypubutils.h"

void ShowCodeNames(TDBGridEh *grid, const QString &fieldName, const QStringList &codes, const QStringList &names,
                   std::optional<Qt::Alignment> alignment)
{
    TColumnEh *column = FindColumn(grid, fieldName);
    if (!column)
        return;
    column->SetKeyList(codes);
    column->SetPickList(names);
    // Without an alignment the column keeps the one it has.
    if (alignment)
        column->SetAlignment(*alignment);
}

void ShowDictionaryNames(TDBGridEh *grid, const QString &fieldName, const QString &dictionary,
                         std::optional<Qt::Alignment> alignment)
{
    // Tested before the dictionary is read, so a grid without the column costs no lookup.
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

void ShowCounterpartyNames(TDBGridEh *grid, const QString &fieldName)
{
    // Tested first, so no service call is made for a grid without the column.
    if (!FindColumn(grid, fieldName))
        return;
    // The window reports a counterparty list that fails when it fills its filter bar.
    const std::shared_ptr<TRecordSet> records = TServiceCall(QStringLiteral("CWQQ_GZLS_JYDSList"), QString()).Rows();
    if (!records)
        return;
    const int codeField = records->FieldIndex(u"vc_bh");
    const int nameField = records->FieldIndex(u"vc_mc");
    if (codeField < 0 || nameField < 0)
        return;
    QStringList codes;
    QStringList names;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
        // Both lists grow in the same pass, because a code and its name must share an index.
        codes << records->Value(codeField).toString();
        names << records->Value(nameField).toString();
    }
    ShowCodeNames(grid, fieldName, codes, names);
}
