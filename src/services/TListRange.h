#pragma once

// The account sets and dates a list asks for (ztbh, begindate, enddate), narrowed to the sets
// the operator may see, as a bound SQL condition.

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <vector>

// The table a list reads, its alias in the list's SELECT, and the condition on it that picks
// the list's kind of record ("f.vc_ywlx = 'GZ'").
struct TListTable
{
    QString Name;
    QString Alias;
    QString Kind;
};

class TParamReader;
class TRowsetBuilder;
class TServiceContext;
class TSqlRows;

struct TListRange
{
    QVector<int> AccountSets; // visible ones only; empty: nothing to list
    QDate Begin;
    QDate End;

    static TListRange Read(const TServiceContext &ctx, const TParamReader &reader);
    bool Empty() const { return AccountSets.isEmpty() || Begin > End; }
    // "<alias>.l_ztbh IN (?, ...) AND <alias>.d_rq BETWEEN ? AND ?" and its values.
    QString Condition(const QString &alias) const;
    QVariantList Values() const;
    // Appends the rows of select, whose %1 takes Condition(alias); none for an empty range.
    void AppendRows(const TServiceContext &ctx, const QString &select, const QString &alias, TRowsetBuilder &rows) const;
    // The same for a list that may run to a million rows: read through the client library
    // (TSqlSession::Rows) in no order, the builder putting them in order (OrderBy). select's
    // %1 takes the table's kind and Condition; %2, written after the table's alias in FROM,
    // takes how SQLite is to read the table.
    void AppendRowsDirect(const TServiceContext &ctx, const QString &select, const TListTable &table, TRowsetBuilder &rows) const;
    // "l_ztbh IN (?, ...) AND d_rq <= ?": everything up to the end, for running sums.
    QString UpToEndCondition() const;
    QVariantList UpToEndValues() const;

private:
    // How a list's table is to be read: the rows listed, counted by Counted (read to its end);
    // where the table ends (SQLite: its last row id; PostgreSQL: its pages); on SQLite whether
    // it is read whole, in its own order, for a wide range, else through the index.
    struct TTableRead
    {
        std::unique_ptr<TSqlRows> Counted;
        qint64 Listed = 0;
        qint64 End = 0;
        bool Whole = false;
        QString Way() const;
    };
    TTableRead readWay(const TServiceContext &ctx, const TListTable &table, const QString &where) const;
    bool appendPieces(const TServiceContext &ctx, const QString &select, const TListTable &table, const QString &where,
                      const TTableRead &read, TRowsetBuilder &rows) const;
    bool readPieces(const TServiceContext &ctx, const QString &select, const TListTable &table, const QString &where,
                    const TTableRead &read, std::vector<TRowsetBuilder> &pieces) const;
};
