#pragma once

#include "FlowListFrame.h"

// The list of the category 估增流水 (valuation-change flows, 2002).
class TvyGzlsList : public TFlowListFrame
{
    Q_OBJECT
public:
    explicit TvyGzlsList(QWidget *owner = nullptr);
};

// The category's frame factory: a TvyGzlsList in parent, filling it, asking request for the
// filter.
TBaseListFrame *CreateGzlsList(QWidget *parent, int categoryId, const TFilterRequest &request);
