#pragma once

#include "TRecordListFrame.h"

// The fund change records of the chosen account sets and period; changed through the fund
// change dialog.
class TFramZJBD : public TRecordListFrame
{
    Q_OBJECT
public:
    TFramZJBD(QWidget *owner, TFilterRequest request = {});

    TADODataSet *const AdoQhfy = ListData;
    TLegendPanel *const pnlSM = Legend;
};

TBaseListFrame *CreateZJBDList(QWidget *parent, int categoryId, const TFilterRequest &request);
