#pragma once

#include <QStringList>

// The code tables of the business, as the dialogs offer them and the lists show them.

// Option types: "1" 权利方, "2" 义务方, "3" 其他.
const QStringList &OptionTypeCodes();
const QStringList &OptionTypeNames();

// Account kinds: "1" 期权保证金账户 to "5" 后收挂账; kind "3" needs a fund account.
const QStringList &AccountKindCodes();
const QStringList &AccountKindNames();
QString CustodyAccountKind(); // "3"

// Processing flag: 1 手动, 2 自动.
const QStringList &ProcessingFlagCodes();
const QStringList &ProcessingFlagNames();
