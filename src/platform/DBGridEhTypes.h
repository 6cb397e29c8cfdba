#pragma once

// A cell position in grid coordinates: X counts the indicator column when it is shown (data
// column k is X = k + 1 then), Y 0 is the title row and data rows start at 1; -1 on an axis
// means the point lies outside the cells on that axis.
struct TGridCoord
{
    int X = -1;
    int Y = -1;
    bool operator==(const TGridCoord &) const = default;
};

// How a data cell is being painted; RecNo is the painted record's 1-based number in the view.
struct TGridDrawState
{
    enum Flag {
        gdSelected = 0x1, // the cell lies in the current row
        gdFocused = 0x2,  // the current cell while the grid has the keyboard focus
        gdFixed = 0x4,    // a title or indicator cell
    };
    int Flags = 0;
    int RecNo = 0;

    bool Has(Flag flag) const { return (Flags & flag) != 0; }
};

enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
