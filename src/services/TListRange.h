#pragma once

// The account sets and dates a list asks for (ztbh, begindate, enddate), narrowed to the sets
// the operator may see, as a bound SQL condition.

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

class TParamReader;
class TRowsetBuilder;
class TServiceContext;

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
    // "l_ztbh IN (?, ...) AND d_rq <= ?": everything up to the end, for running sums.
    QString UpToEndCondition() const;
    QVariantList UpToEndValues() const;
};
