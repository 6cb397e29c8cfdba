#pragma once

// A computed rowset described once: each column's wire name and type beside how its value is
// taken from a row, so that the schema and the values stay in step.

#include "TRowsetBuilder.h"

#include <QVariant>
#include <QVector>

#include <initializer_list>

template <typename TRow>
struct TRowsetColumn
{
    TWireColumn Wire;
    QVariant (*Value)(const TRow &row);
};

template <typename TRow>
class TRowsetColumns
{
public:
    TRowsetColumns(std::initializer_list<TRowsetColumn<TRow>> columns) : columns_(columns) {}

    TRowsetBuilder Builder() const
    {
        QVector<TWireColumn> wire;
        for (const TRowsetColumn<TRow> &column : columns_)
            wire.append(column.Wire);
        return TRowsetBuilder(wire);
    }

    void Append(TRowsetBuilder &rows, const TRow &row) const
    {
        QVector<QVariant> values;
        values.reserve(columns_.size());
        for (const TRowsetColumn<TRow> &column : columns_)
            values.append(column.Value(row));
        rows.Append(values);
    }

private:
    QVector<TRowsetColumn<TRow>> columns_;
};
