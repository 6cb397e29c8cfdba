#pragma once

// Orders the row ids of a view by sort keys; stable, Null before every value (after it when
// descending), texts in CompareText's order.

#include "TRecordColumn.h"

#include <cstdint>
#include <vector>

struct TSortColumn
{
    const TRecordColumn *Column;
    bool Descending;
};

// Keys taken out once per row (texts as ranks among their distinct values, each collated
// once), then a radix sort of the row ids.
void SortRows(std::vector<std::int64_t> &rows, const std::vector<TSortColumn> &order);

// The same order through a stable sort comparing rows; for small views.
void SortRowsComparing(std::vector<std::int64_t> &rows, const std::vector<TSortColumn> &order);
