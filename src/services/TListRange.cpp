#include "TListRange.h"

#include "TParamReader.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TSqlRows.h"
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

void TListRange::AppendRowsDirect(const TServiceContext &ctx, const QString &select, const TListTable &table,
                                  TRowsetBuilder &rows) const
{
    if (Empty())
        return;
    const QString where = table.Kind + QStringLiteral(" AND ") + Condition(table.Alias);
    const std::unique_ptr<TSqlRows> found = ctx.Sql().Rows(select.arg(where, readWay(ctx, table, where)), Values());
    rows.AppendAll(*found);
}

// SQLite looks every row of a range up through the index, one page read each; a range that
// covers a fifth of the table or more is read sooner by going through the table in its own
// order (measured: a lookup costs about six rows read in order). PostgreSQL's planner weighs
// this itself.
QString TListRange::readWay(const TServiceContext &ctx, const TListTable &table, const QString &where) const
{
    if (ctx.Sql().Postgres())
        return QString();
    const qint64 stored = ctx.Sql().Scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table.Name)).toLongLong();
    const qint64 listed =
        ctx.Sql().Scalar(QStringLiteral("SELECT count(*) FROM %1 %2 WHERE %3").arg(table.Name, table.Alias, where), Values()).toLongLong();
    return listed * 5 >= stored ? QStringLiteral(" NOT INDEXED") : QString();
}

QString TListRange::UpToEndCondition() const
{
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
