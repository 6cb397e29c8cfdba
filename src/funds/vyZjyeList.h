#pragma once

#include "Base_ListFrame.h"
#include "TAction.h"
#include "TFrameFactoryRegistry.h"
#include "TListReport.h"

class QCheckBox;
class QLabel;
class QSplitter;
class TZjyeChart;

// The fund balances per account set, date and counterparty: margin, reserve and accumulated
// interest, as the services work them out from the fund changes and interest. Read-only: no
// record event is assigned. On demand a chart of the current account set's balances sits under
// the grid and is printed after it.
class TZjyeList : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(TAction *acPrint READ acPrint CONSTANT)
public:
    TZjyeList(QWidget *owner, TFilterRequest request);

    TADODataSet *ADOBondLend;
    QAction *N1;
    TAction *actExcel;
    TAction *actPrint;
    QSplitter *Splitter1;
    TZjyeChart *ZjyeChart;
    QAction *N2;
    QAction *NacChart;
    // While verification is on: the balances count unverified records unless chkYfh is ticked,
    // and say how many they count.
    QWidget *pnlYfh;
    QCheckBox *chkYfh;
    QLabel *lblYfh;

    TAction *acExcel() const { return actExcel; }
    TAction *acPrint() const { return actPrint; }

    void RefreshList(TADODataSet *&dataSet);
    void actExcelExecute(TAction *sender);
    void actPrintExecute(TAction *sender);
    void NacChartToggled(bool checked);

private:
    void createChart();
    void createVerifiedChoice();

    TFilterRequest FRequest;
    TListReport FReport;
};

TBaseListFrame *CreateZjyeList(QWidget *parent, int categoryId, const TFilterRequest &request);
