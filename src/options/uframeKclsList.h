#pragma once

#include "TRecordListFrame.h"

// The opening flows of the chosen account sets and period. Records are entered, changed,
// shown, verified and un-verified in the opening flow dialog; several selected records are
// verified or un-verified at once.
class TvyKclsList : public TRecordListFrame
{
    Q_OBJECT
public:
    TvyKclsList(QWidget *owner, TFilterRequest request = {});

    TADODataSet *const adsKcls = ListData;
    TLegendPanel *const PanelSM = Legend;
};

TBaseListFrame *CreateKclsList(QWidget *parent, int categoryId, const TFilterRequest &request);
