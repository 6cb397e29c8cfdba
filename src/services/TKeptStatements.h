#pragma once

#include <QSqlQuery>
#include <QString>

#include <optional>
#include <unordered_map>

// The prepared statements of one connection, by their text, kept between uses: on PostgreSQL
// each bound statement then costs one round trip instead of prepare, execute and deallocate.
// A statement is taken out while a caller holds its result, so two uses of one text at once
// never share a query; it comes back when the last copy of that result is gone.
class TKeptStatements
{
public:
    static constexpr qsizetype kMaxKept = 64; // texts built for a count of values vary

    // The kept statement of sql, taken out; nothing when none is kept.
    std::optional<QSqlQuery> Take(const QString &sql);
    // A statement back after use; dropped when it belongs to a connection since closed.
    void Give(const QString &sql, QSqlQuery query, quint64 generation);
    // Before the connection closes: its statements go with it.
    void Clear();
    quint64 Generation() const { return FGeneration; }

private:
    struct TKept
    {
        QSqlQuery Query;
        quint64 LastUse = 0;
    };
    std::unordered_map<QString, TKept> FKept;
    quint64 FGeneration = 0;
    quint64 FUses = 0;
};
