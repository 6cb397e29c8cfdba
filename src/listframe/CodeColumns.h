#pragma once

// Code columns of the lists: a grid column bound to a code field shows the code's text through
// its key and pick lists. A grid without the column is left as it is.

#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

class TDBGridEh;

// Codes as the names at the same index; the cell alignment when one is given.
void ShowCodeNames(TDBGridEh *grid, const QString &fieldName, const QStringList &codes, const QStringList &names,
                   std::optional<Qt::Alignment> alignment = std::nullopt);
// The codes and names of a host dictionary.
void ShowDictionaryNames(TDBGridEh *grid, const QString &fieldName, const QString &dictionary,
                         std::optional<Qt::Alignment> alignment = std::nullopt);
// Account-set numbers as names of the dictionary "用户账套", left aligned.
void ShowAccountSetNames(TDBGridEh *grid, const QString &fieldName);
// Counterparty codes as the names the services keep for them (the code shows in the cell's
// tooltip); without the list the codes stay as they are.
void ShowCounterpartyNames(TDBGridEh *grid, const QString &fieldName);
// User codes as names of the dictionary "用户列表".
void ShowUserNames(TDBGridEh *grid, const QString &fieldName, std::optional<Qt::Alignment> alignment = std::nullopt);
