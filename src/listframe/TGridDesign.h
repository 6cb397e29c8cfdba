#pragma once

#include <QString>
#include <Qt>

#include <optional>
#include <vector>

class TDBGridEh;

// A list's designed grid: the columns and frozen count its form gives the grid before any
// code of the list runs. The base frame builds it first, so a list's constructor finds its
// columns in place whatever it configures.
struct TColumnDesign
{
    QString FieldName = {};
    QString Title = {};
    std::optional<int> Width = {};              // unset: the grid's default width
    std::optional<Qt::Alignment> Alignment = {};  // unset: the field type's default
    Qt::Alignment TitleAlignment = Qt::AlignCenter;
};

struct TGridDesign
{
    int FrozenCols = 0;
    std::vector<TColumnDesign> Columns;

    // Appends the designed columns to grid and sets its frozen count.
    void ApplyTo(TDBGridEh *grid) const;
};
