#pragma once

#include "Base_ListFrame.h"
#include "TAction.h"
#include "TFrameFactoryRegistry.h"
#include "TListReport.h"

class TLegendPanel;

// The fund interest records of the chosen account sets and period; changed through the fund
// interest dialog.
class TFramZJJX : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(TAction *acPrint READ acPrint CONSTANT)
public:
    TFramZJJX(QWidget *owner, TFilterRequest request);

    TADODataSet *ADODataSet1;
    TLegendPanel *PanelSM;
    TAction *actExcel;
    TAction *actPrint;

    TAction *acExcel() const { return actExcel; }
    TAction *acPrint() const { return actPrint; }
    // JCSZ_CWQQSFFH as read at construction: 2 means no verification.

    void RefreshList(TADODataSet *&dataSet);
    bool AddNode(QVariant &nodeId);
    bool EditNode(const QVariant &nodeId);
    bool OpenNode(const QVariant &nodeId);
    bool VerifyNode(const QVariant &nodeId);
    bool UnVerifyNode(const QVariant &nodeId);
    bool DelNode(const QVariant &nodeId);
    void actExcelExecute(TAction *sender);
    void actPrintExecute(TAction *sender);

private:
    TFilterRequest FRequest;
    TListReport FReport;
};

TBaseListFrame *CreateZJJXList(QWidget *parent, int categoryId, const TFilterRequest &request);
