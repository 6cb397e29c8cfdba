#pragma once

#include <QString>
#include <Qt>

// What a column shows in one cell; filled by TColumnEh::GetColCellParams, where the column's
// OnGetCellParams may change it (the multi-selection column sets CheckState there).
struct TColCellParamsEh
{
    int RecNo = 0;
    QString Text;
    Qt::CheckState CheckState = Qt::Unchecked;
    Qt::Alignment Alignment = Qt::AlignLeft;
};
