#pragma once

#include "TRecordListFrame.h"

// The list of the category 结算流水 (settlement flows, 2003).
class TvyJslsList : public TRecordListFrame
{
    Q_OBJECT
public:
    explicit TvyJslsList(QWidget *owner = nullptr);

    TADODataSet *const AdoQhfy = ListData;
    TLegendPanel *const PanelSM = Legend;
};

// The category's frame factory: a TvyJslsList in parent, filling it, asking request for the
// filter.
TBaseListFrame *CreateJslsList(QWidget *parent, int categoryId, const TFilterRequest &request);
