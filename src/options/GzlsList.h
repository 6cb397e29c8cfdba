#pragma once

#include "TRecordListFrame.h"

// The list of the category 估增流水 (valuation-change flows, 2002).
class TvyGzlsList : public TRecordListFrame
{
    Q_OBJECT
public:
    explicit TvyGzlsList(QWidget *owner = nullptr);

    TADODataSet *const AdoQhfy = ListData;
    TLegendPanel *const PanelSM = Legend;
};

// The category's frame factory: a TvyGzlsList in parent, filling it, asking request for the
// filter.
TBaseListFrame *CreateGzlsList(QWidget *parent, int categoryId, const TFilterRequest &request);
