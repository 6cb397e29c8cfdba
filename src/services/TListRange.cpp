#include "TListRange.h"

#include "TParamReader.h"
#include "TPieceWork.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TSqlRows.h"
#include "TSqlSession.h"
#include "TValueText.h"

#include <QSqlQuery>

#include <limits>
#include <vector>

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
    const TTableRead read = readWay(ctx, table, where);
    const QString way = read.Whole ? QStringLiteral(" NOT INDEXED") : QString();
    const std::unique_ptr<TSqlRows> found = ctx.Sql().Rows(select.arg(where, way), Values());
    if (!read.Whole || !appendPieces(*found, select, table, where, read, rows))
        rows.AppendAll(*found);
}

// A table read whole is read in pieces of its row ids side by side; the last piece takes the
// rows added since the last id was seen.
bool TListRange::appendPieces(TSqlRows &found, const QString &select, const TListTable &table, const QString &where,
                              const TTableRead &read, TRowsetBuilder &rows) const
{
    const int count = TPieceWork::PiecesFor(read.Listed);
    if (count < 2)
        return false;
    std::vector<QVariantList> values;
    for (int piece = 0; piece < count; ++piece) {
        const qint64 after = read.LastRow * piece / count;
        const qint64 upTo = piece + 1 == count ? std::numeric_limits<qint64>::max() : read.LastRow * (piece + 1) / count;
        values.push_back(Values() + QVariantList{after, upTo});
    }
    std::vector<TRowsetBuilder> pieces(std::size_t(count), rows.Piece());
    const QString piece = QStringLiteral("%1 AND %2.rowid > ? AND %2.rowid <= ?").arg(where, table.Alias);
    if (!found.ReadPieces(select.arg(piece, QStringLiteral(" NOT INDEXED")), values, [&](int at, TSqlRows &piece) { pieces[std::size_t(at)].AppendAll(piece); }))
        return false;
    rows.Join(pieces);
    return true;
}

// SQLite looks every row of a range up through the index, one page read each; a range that
// covers a fifth of the table or more is read sooner by going through the table in its own
// order (measured: a lookup costs about six rows read in order). PostgreSQL's planner weighs
// this itself.
TListRange::TTableRead TListRange::readWay(const TServiceContext &ctx, const TListTable &table, const QString &where) const
{
    if (ctx.Sql().Postgres())
        return {};
    TTableRead read;
    read.LastRow = ctx.Sql().Scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table.Name)).toLongLong();
    read.Listed =
        ctx.Sql().Scalar(QStringLiteral("SELECT count(*) FROM %1 %2 WHERE %3").arg(table.Name, table.Alias, where), Values()).toLongLong();
    read.Whole = read.Listed * 5 >= read.LastRow;
    return read;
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
