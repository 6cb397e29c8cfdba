#pragma once

// The plug-in sends some values in SQL form: quoted string literals ('O''K') and condition
// fragments (" and vc_jydsf in ('A1','B2') "). These are read by a strict grammar into plain
// values that the services bind; they never become SQL text. Anything beyond the grammar
// throws EServiceError naming the parameter.

#include <QString>
#include <QStringList>

// A condition on one column: absent (no condition), "is null", or equal to one of Values.
struct TColumnCondition
{
    bool Present = false;
    bool IsNull = false;
    QStringList Values;
};

class TSqlFragment
{
public:
    // One literal filling the whole text; its value with '' read as '.
    static QString Literal(const QString &parameter, const QString &text);

    // "" (absent) or " and <column> = 'literal'".
    static TColumnCondition Equals(const QString &parameter, const QString &text, const QString &column);
    // "" (absent), " and <column> is null " or " and <column> in ('a','b') ".
    static TColumnCondition InOrNull(const QString &parameter, const QString &text, const QString &column);
};
