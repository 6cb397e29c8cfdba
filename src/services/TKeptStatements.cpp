/*
 * Holds idle prepared queries by their SQL text; Take removes one and Give puts it back. Clear
 * raises the generation, so a query taken out before it is dropped on return.
 */
#include "TKeptStatements.h"

std::optional<QSqlQuery> TKeptStatements::Take(const QString &sql)
{
    const auto it = FKept.find(sql);
    if (it == FKept.end())
        return std::nullopt;
    QSqlQuery query = std::move(it->second.Query);
    FKept.erase(it);
    return query;
}

void TKeptStatements::Give(const QString &sql, QSqlQuery query, quint64 generation)
{
    // When two queries of one text were out, the first one back is kept.
    if (generation != FGeneration || FKept.count(sql) > 0)
        return;
    // A result left half read would hold the connection (PostgreSQL) or a read lock (SQLite).
    query.finish();
    if (qsizetype(FKept.size()) >= kMaxKept) {
        // The query given back longest ago makes room.
        auto oldest = FKept.begin();
        for (auto it = FKept.begin(); it != FKept.end(); ++it)
            if (it->second.LastUse < oldest->second.LastUse)
                oldest = it;
        FKept.erase(oldest);
    }
    FKept.emplace(sql, TKept{std::move(query), ++FUses});
}

void TKeptStatements::Clear()
{
    FKept.clear();
    ++FGeneration;
}
