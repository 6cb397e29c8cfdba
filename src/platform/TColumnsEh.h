#pragma once

#include "TColumnEh.h"

#include <memory>
#include <vector>

class TDBGridEh;

// The grid's columns, in display order. Removing a column destroys it.
class TColumnsEh
{
public:
    explicit TColumnsEh(TDBGridEh *grid);
    ~TColumnsEh();

    int Count() const { return int(columns_.size()); }
    TColumnEh *Item(int index) const; // nullptr when out of range
    TColumnEh *operator[](int index) const { return Item(index); }
    TColumnEh *Add();
    void Delete(int index);
    void Remove(TColumnEh *column);
    void Clear();
    int IndexOf(const TColumnEh *column) const; // -1 when not a column of this grid
    void Move(int from, int to);

    // Default columns follow the data set's fields; adding one keeps the present columns and
    // makes the set customised, so later record sets no longer rebuild it.
    bool Customized() const { return customized_; }
    void RebuildFromFields();

private:
    TDBGridEh *grid_;
    std::vector<std::unique_ptr<TColumnEh>> columns_;
    bool customized_ = false;
};
