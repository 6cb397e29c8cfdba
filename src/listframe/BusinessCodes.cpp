/*
 * Holds the business code tables as paired lists, in which a code and its name share an index: "2"
 * is at index 1 of OptionTypeCodes, so its name is 义务方. Each list is built on its first call and
 * handed out by reference, so callers share one copy. An entry added to a code list needs its name
 * at the same position.
 */
#include "BusinessCodes.h"

const QStringList &OptionTypeCodes()
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    return codes;
}

const QStringList &OptionTypeNames()
{
    static const QStringList names{QStringLiteral("权利方"), QStringLiteral("义务方"), QStringLiteral("其他")};
    return names;
}

const QStringList &AccountKindCodes()
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5")};
    return codes;
}

const QStringList &AccountKindNames()
{
    static const QStringList names{QStringLiteral("期权保证金账户"), QStringLiteral("期权备付金账户"),
                                   QStringLiteral("产品托管户"), QStringLiteral("后付挂账"), QStringLiteral("后收挂账")};
    return names;
}

QString CustodyAccountKind()
{
    return QStringLiteral("3");
}

const QStringList &ProcessingFlagCodes()
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2")};
    return codes;
}

const QStringList &ProcessingFlagNames()
{
    static const QStringList names{QStringLiteral("手动"), QStringLiteral("自动")};
    return names;
}
