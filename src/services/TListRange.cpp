/*
 * Reads account sets and a date range from a request and appends the matching rows of a table to a
 * rowset. Condition and Values, like UpToEndCondition and UpToEndValues, are pairs: the text's
 * placeholders and the bound values must keep the same order. AppendRowsDirect first counts the
 * rows in readWay, lets appendPieces read a long list side by side, and otherwise runs one query.
 */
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
    // Three account sets make five values: the three sets, then Begin and End, both days included.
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
    // Values() binds only the range, so table.Kind must not contain placeholders of its own. The
    // select text takes this condition as %1 and the read way as %2.
    const QString where = table.Kind + QStringLiteral(" AND ") + Condition(table.Alias);
    const TTableRead read = readWay(ctx, table, where);
    // False means nothing was added to rows, so the single query below starts from the same state.
    if (appendPieces(ctx, select, table, where, read, rows))
        return;
    const std::unique_ptr<TSqlRows> found = ctx.Sql().Rows(select.arg(where, read.Way()), Values());
    rows.AppendAll(*found);
}

// A long list is read in pieces of its table side by side. On PostgreSQL they share the
// snapshot of a read transaction of the session's own.
bool TListRange::appendPieces(const TServiceContext &ctx, const QString &select, const TListTable &table, const QString &where,
                              const TTableRead &read, TRowsetBuilder &rows) const
{
    const int count = TPieceWork::PiecesFor(read.Listed);
    // On SQLite pieces are used only when the table is read in its own order anyway, since they
    // are cut by rowid; PostgreSQL pieces do not depend on Whole.
    if (count < 2 || !(read.Whole || ctx.Sql().Postgres()))
        return false;
    // Each piece fills a builder of its own, and rows is touched only by Join after all have
    // succeeded.
    std::vector<TRowsetBuilder> pieces(std::size_t(count), rows.Piece());
    bool done = false;
    if (!ctx.Sql().Postgres()) {
        done = readPieces(ctx, select, table, where, read, pieces);
    } else {
        ctx.Sql().BeginRead();
        try {
            done = readPieces(ctx, select, table, where, read, pieces);
        } catch (...) {
            ctx.Sql().Rollback();
            throw;
        }
        // The transaction only read, so there is nothing to commit; rolling back just ends it, as
        // it does on the exception path.
        ctx.Sql().Rollback();
    }
    if (done)
        rows.Join(pieces);
    return done;
}

// Pieces of row ids on SQLite, of pages on PostgreSQL; the last piece takes what was added
// since the table's end was seen.
bool TListRange::readPieces(const TServiceContext &ctx, const QString &select, const TListTable &table, const QString &where,
                            const TTableRead &read, std::vector<TRowsetBuilder> &pieces) const
{
    const bool postgres = ctx.Sql().Postgres();
    const auto count = qint64(pieces.size());
    std::vector<QVariantList> values;
    for (qint64 piece = 0; piece < count; ++piece) {
        // Multiplying before dividing spreads the remainder: End 10 in 3 pieces gives the bounds
        // 0, 3, 6 and, for the last, an open end. Neighbours share a bound, and because one side
        // of each comparison is strict, no row falls into two pieces.
        const qint64 from = read.End * piece / count;
        const qint64 to = piece + 1 == count ? (postgres ? qint64(0xffffffff) : std::numeric_limits<qint64>::max()) : read.End * (piece + 1) / count;
        // The bounds come last because their placeholders follow the range's condition in the
        // text.
        values.push_back(Values()
                         + (postgres ? QVariantList{QStringLiteral("(%1,0)").arg(from), QStringLiteral("(%1,0)").arg(to)} : QVariantList{from, to}));
    }
    const QString bounds = postgres ? QStringLiteral("%1 AND %2.ctid >= CAST(? AS tid) AND %2.ctid < CAST(? AS tid)")
                                    : QStringLiteral("%1 AND %2.rowid > ? AND %2.rowid <= ?");
    return read.Counted->ReadPieces(select.arg(bounds.arg(where, table.Alias), read.Way()), values,
                                    [&](int piece, TSqlRows &rows) { pieces[std::size_t(piece)].AppendAll(rows); });
}

// SQLite looks every row of a range up through the index, one page read each; a range that
// covers a fifth of the table or more is read sooner by going through the table in its own
// order (measured: a lookup costs about six rows read in order). PostgreSQL's planner weighs
// this itself.
TListRange::TTableRead TListRange::readWay(const TServiceContext &ctx, const TListTable &table, const QString &where) const
{
    TTableRead read;
    read.Counted = ctx.Sql().Rows(QStringLiteral("SELECT count(*) FROM %1 %2 WHERE %3").arg(table.Name, table.Alias, where), Values());
    // Runs until Next() is false, not just for the single row of count(*). Counted stays in the
    // result because readPieces goes on to use it.
    while (read.Counted->Next())
        read.Listed = read.Counted->Integer(0).value_or(0);
    if (ctx.Sql().Postgres()) {
        // The table's size in pages, the unit of its pieces: 81920 bytes in blocks of 8192 give
        // 10.
        read.End = ctx.Sql()
                       .Scalar(QStringLiteral("SELECT pg_relation_size(CAST(? AS regclass)) / current_setting('block_size')::bigint"), {table.Name})
                       .toLongLong();
        return read;
    }
    // The highest rowid stands for the table's size without counting it; an empty table gives
    // NULL, which becomes 0. With 1000 here, 200 listed rows make Whole true and 199 do not.
    read.End = ctx.Sql().Scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table.Name)).toLongLong();
    read.Whole = read.Listed * 5 >= read.End;
    return read;
}

QString TListRange::TTableRead::Way() const
{
    // NOT INDEXED is SQLite syntax; readWay returns before setting Whole on PostgreSQL.
    return Whole ? QStringLiteral(" NOT INDEXED") : QString();
}

QString TListRange::UpToEndCondition() const
{
    // Begin is left out and the columns carry no alias, so two account sets bind three values: the
    // sets, then End.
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
