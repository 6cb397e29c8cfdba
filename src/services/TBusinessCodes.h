#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Codes the records carry, and the Null text a missing optional code is stored as.
class TBusinessCodes
{
public:
    static QStringList OptionTypes() { return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}; }
    // 1 margin, 2 reserve, 3 product custody, 4 pay later, 5 receive later.
    static QStringList AccountKinds() { return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}; }
    static QStringList InterestAccountKinds() { return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}; }
    // The custody account kind is the one that needs a fund account.
    static QString CustodyKind() { return QStringLiteral("3"); }
    static QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }
    // JCSZ_CWQQSFFH of a book that has none: a second operator verifies, as the plug-in reads it.
    static QString VerifyParamDefault() { return QStringLiteral("1"); }
};
