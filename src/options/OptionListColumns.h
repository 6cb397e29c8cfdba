#pragma once

// Code columns of the option lists: a grid column bound to a code field shows the code's
// text through its key and pick lists. A grid without the column is left as it is.

#include <QString>
#include <QStringList>
#include <Qt>

class TDBGridEh;

// Account-set numbers as names of the dictionary "用户账套", left aligned.
void ShowAccountSetNames(TDBGridEh *grid, const QString &fieldName);
// Codes as the names at the same index, with the cell alignment.
void ShowCodeNames(TDBGridEh *grid, const QString &fieldName, const QStringList &codes, const QStringList &names,
                   Qt::Alignment alignment);
// User codes as names of the dictionary "用户列表"; the alignment stays.
void ShowUserNames(TDBGridEh *grid, const QString &fieldName);
