#pragma once

#include "FlowListFrame.h"

// The list of the category 结算流水 (settlement flows, 2003).
class TvyJslsList : public TFlowListFrame
{
    Q_OBJECT
public:
    explicit TvyJslsList(QWidget *owner = nullptr);
};

// The category's frame factory: a TvyJslsList in parent, filling it, asking request for the
// filter.
TBaseListFrame *CreateJslsList(QWidget *parent, int categoryId, const TFilterRequest &request);
