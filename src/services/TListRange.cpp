/*
 * Turns a list request into a bound range query. Read fills the range, Condition and Values then
 * give the SQL text and its values as a matching pair, and AppendRows runs both inside a caller's
 * select. UpToEndCondition and UpToEndValues are a second pair without the begin date, and they do
 * not test Empty() themselves.
 */
#include "TListRange.h"

#include "TParamReader.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TSqlSession.h"
#include "TValueText.h"

#include <QSqlQuery>

TListRange TListRange::Read(const TServiceContext &ctx, const TParamReader &reader)
{
    ctx.RequireLogin();
    TListRange range;
    range.AccountSets = ctx.Visible(reader.AccountSets(QStringLiteral("ztbh")));
    range.Begin = reader.IsoDate(QStringLiteral("begindate"));
    range.End = reader.IsoDate(QStringLiteral("enddate"));
    return range;
}

QString TListRange::Condition(const QString &alias) const
{
    return QStringLiteral("%1.l_ztbh IN (%2) AND %1.d_rq BETWEEN ? AND ?").arg(alias, TSqlSession::Placeholders(AccountSets.size()));
}

QVariantList TListRange::Values() const
{
    // Same order as the markers in Condition: the sets, then begin, then end.
    QVariantList values;
    for (int set : AccountSets)
        values.append(set);
    values.append(TValueText::StoredDate(Begin));
    values.append(TValueText::StoredDate(End));
    return values;
}

void TListRange::AppendRows(const TServiceContext &ctx, const QString &select, const QString &alias,
                            TRowsetBuilder &rows) const
{
    if (Empty())
        return;
    QSqlQuery query = ctx.Sql().Exec(select.arg(Condition(alias)), Values());
    rows.AppendAll(query);
}

QString TListRange::UpToEndCondition() const
{
    // The columns carry no alias, so in a join they must be unambiguous.
    return QStringLiteral("l_ztbh IN (%1) AND d_rq <= ?").arg(TSqlSession::Placeholders(AccountSets.size()));
}

QVariantList TListRange::UpToEndValues() const
{
    QVariantList values;
    for (int set : AccountSets)
        values.append(set);
    values.append(TValueText::StoredDate(End));
    return values;
}
