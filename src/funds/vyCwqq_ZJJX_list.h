#pragma once

#include "TRecordListFrame.h"

// The fund interest records of the chosen account sets and period; changed through the fund
// interest dialog.
class TFramZJJX : public TRecordListFrame
{
    Q_OBJECT
public:
    TFramZJJX(QWidget *owner, TFilterRequest request = {});

    TADODataSet *const ADODataSet1 = ListData;
    TLegendPanel *const PanelSM = Legend;
};

TBaseListFrame *CreateZJJXList(QWidget *parent, int categoryId, const TFilterRequest &request);
