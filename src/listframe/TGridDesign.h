#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>
#include <vector>

class TDBGridEh;

// A list's designed grid: the columns and frozen count its form gives the grid before any
// code of the list runs. The base frame builds it first, so a list's constructor finds its
// columns in place whatever it configures.
struct TColumnDesign
{
    // An amount shows in the list's money format; Restated amounts (a balance or a value on
    // each date) stay out of the footer's totals.
    enum class TAmount : quint8 { No, Summed, Restated };

    QString FieldName = {};
    QString Title = {};
    std::optional<int> Width = {};              // unset: the grid's default width
    std::optional<Qt::Alignment> Alignment = {};  // unset: the field type's default
    TAmount Amount = TAmount::No;
    Qt::Alignment TitleAlignment = Qt::AlignCenter;
};

struct TGridDesign
{
    int FrozenCols = 0;
    std::vector<TColumnDesign> Columns;

    // Appends the designed columns to grid, the restated amounts out of its totals, and sets
    // its frozen count.
    void ApplyTo(TDBGridEh *grid) const;
    // The amount columns' fields, in column order.
    QStringList AmountFields() const;
};
