/*
 * Wraps an executed QSqlQuery as a QSqlResult: reads go to the inner query, and moved() copies its
 * position here after each move. The destructor hands the query back to TKeptStatements for the
 * next use.
 */
#include "TKeptResult.h"

#include "TKeptStatements.h"

#include <QSqlError>
#include <QSqlRecord>

// The base class is built first, so it reads query.driver() before the query is moved into FQuery.
// The generation is noted now so that Give can tell whether Clear ran in between.
TKeptResult::TKeptResult(QSqlQuery query, const QString &sql, const std::shared_ptr<TKeptStatements> &keeping)
    : QSqlResult(query.driver()), FQuery(std::move(query)), FSql(sql), FKeeping(keeping), FGeneration(keeping->Generation())
{
    setQuery(sql);
    setForwardOnly(true);
    setSelect(FQuery.isSelect());
    setActive(FQuery.isActive());
    setAt(QSql::BeforeFirstRow);
}

TKeptResult::~TKeptResult()
{
    // The pointer is weak: if the keeping is already gone, the query is simply destroyed with this
    // result.
    if (const std::shared_ptr<TKeptStatements> keeping = FKeeping.lock())
        keeping->Give(FSql, std::move(FQuery), FGeneration);
}

QVariant TKeptResult::data(int i)
{
    return FQuery.value(i);
}

bool TKeptResult::isNull(int i)
{
    return FQuery.isNull(i);
}

bool TKeptResult::reset(const QString &)
{
    setLastError(QSqlError(QString(), QStringLiteral("每条语句都经 TSqlSession::Exec 执行"), QSqlError::StatementError));
    return false;
}

// Where the query stands after a move is where this result stands.
bool TKeptResult::moved(bool ok)
{
    setAt(ok ? FQuery.at() : QSql::AfterLastRow);
    return ok;
}

bool TKeptResult::fetch(int i)
{
    // The following row is taken with next(), the move a forward-only query is made for; other
    // positions go to seek().
    return moved(i == at() + 1 ? FQuery.next() : FQuery.seek(i));
}

bool TKeptResult::fetchNext()
{
    return moved(FQuery.next());
}

bool TKeptResult::fetchFirst()
{
    return moved(at() == QSql::BeforeFirstRow ? FQuery.next() : FQuery.first());
}

bool TKeptResult::fetchLast()
{
    return moved(FQuery.last());
}

int TKeptResult::size()
{
    return FQuery.size();
}

int TKeptResult::numRowsAffected()
{
    return FQuery.numRowsAffected();
}

QSqlRecord TKeptResult::record() const
{
    return FQuery.record();
}

QVariant TKeptResult::lastInsertId() const
{
    return FQuery.lastInsertId();
}

void TKeptResult::detachFromResultSet()
{
    FQuery.finish();
}
