#pragma once

// System parameters, accounting date, dictionaries and skin of the registered host.

#include "THostApplication.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The system parameter's value, or def when it is not set (or no host is registered). The
// integer is the parameter group; every caller passes 0.
QString GetSysParam(int group, const QString &name, const QString &def);

// The host's accounting date at midnight; today without a host.
QDateTime GetAccountDate();

// Clears both lists, then fills them index by index with the dictionary's codes and texts.
// Unknown dictionary or no host: both stay empty.
void FillDictionaryToItems(const QString &dictionary, QStringList &codes, QStringList &texts);

// The host's colours, or DefaultSkinSchema() without a host.
TSkinSchema SkinSchema();
TSkinSchema DefaultSkinSchema();
