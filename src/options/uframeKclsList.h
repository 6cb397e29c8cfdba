#pragma once

#include "Base_ListFrame.h"
#include "TAction.h"
#include "TFrameFactoryRegistry.h"
#include "TListReport.h"

class TADODataSet;
class TLegendPanel;

// The opening flows of the chosen account sets and period. Records are entered, changed,
// shown, verified and un-verified in the opening flow dialog; several selected records are
// verified or un-verified at once.
class TvyKclsList : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(TAction *acPrint READ acPrint CONSTANT)
public:
    TvyKclsList(QWidget *owner, TFilterRequest request);

    TADODataSet *adsKcls;
    TLegendPanel *PanelSM;
    TAction *actExcel;
    TAction *actPrint;

    TAction *acExcel() const { return actExcel; }
    TAction *acPrint() const { return actPrint; }

    void RefreshList(TADODataSet *&dataSet);
    bool AddNode(QVariant &nodeId);
    bool EditNode(const QVariant &nodeId);
    bool DelNode(const QVariant &nodeId);
    bool OpenNode(const QVariant &nodeId);
    void actExcelExecute(TAction *sender);
    void actPrintExecute(TAction *sender);

private:
    TFilterRequest FRequest;
    TListReport FReport;
};

TBaseListFrame *CreateKclsList(QWidget *parent, int categoryId, const TFilterRequest &request);
