/*
 * Lists fund balances, which the service works out, and can draw them as a chart below the grid.
 * RefreshList turns the filter request into a service call and puts the answer into ADOBondLend,
 * which is bound to dsData for the grid and the chart. Export and print go through FReport. The
 * constructor builds the splitter first and the verification strip second, because each is
 * appended to the frame's layout; RefreshList reads that strip, so it must not run before both
 * exist.
 */
#include "vyZjyeList.h"

#include "HandlerErrors.h"
#include "VerifySetting.h"
#include "CodeColumns.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TFilterDocument.h"
#include "TPopupMenu.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "TZjyeChart.h"
#include "Vyfuncs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSplitter>

namespace {

TGridDesign design()
{
    return {3,
            {{QStringLiteral("D_RQ"), QStringLiteral("估值日期"), 80, Qt::AlignCenter},
             {QStringLiteral("L_ZTBH"), QStringLiteral("账套编号"), 136},
             {QStringLiteral("VC_JYDSF"), QStringLiteral("交易对手方"), 100, Qt::AlignCenter},
             {QStringLiteral("EN_BZJ"), QStringLiteral("期权保证金余额"), 101, Qt::AlignRight},
             {QStringLiteral("EN_BFJ"), QStringLiteral("期权备付金余额"), 111, Qt::AlignRight},
             {QStringLiteral("EN_ZJLX"), QStringLiteral("资金累计利息"), 96, Qt::AlignRight},
             {QStringLiteral("L_WFHS"), QStringLiteral("未复核笔数"), 76, Qt::AlignCenter}}};
}

const TFrameFactoryRegistration registration(3001, CreateZjyeList);
constexpr int kChartHeight = 260;

} // namespace

// FReport is built from FRequest, not from the parameter, which has been moved from by then. This
// relies on FRequest being declared first in the class, as members are initialised in that order.
TZjyeList::TZjyeList(QWidget *owner, TFilterRequest request)
    : TBaseListFrame(owner, design()), ADOBondLend(new TADODataSet(this)), FRequest(std::move(request)),
      FReport(this, FRequest, {QStringLiteral("场外期权_资金余额"), QStringLiteral("获取指定账套的账套名称")})
{
    resize(888, 381);
    ADOBondLend->setObjectName(QStringLiteral("ADOBondLend"));
    dsData->SetDataSet(ADOBondLend);
    N1 = new QAction(PopupMenu1);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    PopupMenu1->insertAction(NacUndo, N1);
    // Balances are worked out, not entered: the record commands have nothing to act on.
    HideRecordCommands();
    N1->setVisible(false);
    actExcel = TListReport::AddAction(this, QStringLiteral("actExcel"), QStringLiteral("导出"), 9,
                                      [this] { actExcelExecute(actExcel); });
    actPrint = TListReport::AddAction(this, QStringLiteral("actPrint"), QStringLiteral("打印"), 19,
                                      [this] { actPrintExecute(actPrint); });

    SetOnRefresh([this](TADODataSet *&dataSet) { RefreshList(dataSet); });
    SetSortEnabled(true);
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("VC_JYDSF"));
    // Balances of different days do not add up to a meaningful figure, so they stay out of the
    // totals.
    KeepOutOfTotals(DBGridEh1, {QStringLiteral("EN_BZJ"), QStringLiteral("EN_BFJ"), QStringLiteral("EN_ZJLX")});
    createChart();
    createVerifiedChoice();
}

void TZjyeList::createVerifiedChoice()
{
    pnlYfh = new QWidget(this);
    pnlYfh->setObjectName(QStringLiteral("pnlYfh"));
    auto *row = new QHBoxLayout(pnlYfh);
    row->setContentsMargins(6, 2, 6, 2);
    chkYfh = new QCheckBox(QStringLiteral("只含已复核"), pnlYfh);
    chkYfh->setObjectName(QStringLiteral("chkYfh"));
    chkYfh->setToolTip(QStringLiteral("勾选后，余额只计已复核的资金变动和资金结息记录"));
    lblYfh = new QLabel(QStringLiteral("未勾选时，余额含未复核的资金变动和资金结息记录，“未复核笔数”为其中未复核的笔数"), pnlYfh);
    lblYfh->setObjectName(QStringLiteral("lblYfh"));
    row->addWidget(chkYfh);
    row->addSpacing(12);
    row->addWidget(lblYfh, 1);
    layout()->addWidget(pnlYfh);
    // Label and list follow the tick at once. The refresh runs inside RunReportingErrors because
    // an exception must not pass from a slot into Qt's event loop.
    connect(chkYfh, &QCheckBox::toggled, this, [this](bool onlyVerified) {
        lblYfh->setText(onlyVerified ? QStringLiteral("余额只计已复核的记录")
                                     : QStringLiteral("未勾选时，余额含未复核的资金变动和资金结息记录，“未复核笔数”为其中未复核的笔数"));
        RunReportingErrors([this] { RefreshCurrent(); });
    });
    // Without verification no record is ever verified: there is nothing to choose or count.
    const bool verifies = ReadVerifySetting() == 1;
    // RefreshList reads this visibility too: while the strip is hidden, the yfh parameter is not
    // sent.
    pnlYfh->setVisible(verifies);
    if (TColumnEh *unverified = FindColumn(QStringLiteral("L_WFHS"), false))
        unverified->SetVisible(verifies);
}

// Hidden until asked for; the choice holds while the frame lives.
void TZjyeList::createChart()
{
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    // The chart gets the account set's displayed text from the grid column; without that column
    // the text is empty.
    ZjyeChart = new TZjyeChart(Splitter1, dsData, [this](int recNo) {
        const TColumnEh *column = FindColumn(QStringLiteral("l_ztbh"), false);
        return column ? column->DisplayText(recNo) : QString();
    });
    ZjyeChart->hide();
    Splitter1->addWidget(TakeGridPane());
    Splitter1->addWidget(ZjyeChart);
    // On resizing, the grid takes up the extra height and the chart keeps its own.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    layout()->addWidget(Splitter1);

    N2 = PopupMenu1->AddSeparatorItem(QStringLiteral("N2"));
    NacChart = PopupMenu1->addAction(QStringLiteral("显示余额图"));
    NacChart->setObjectName(QStringLiteral("NacChart"));
    NacChart->setCheckable(true);
    connect(NacChart, &QAction::toggled, this, &TZjyeList::NacChartToggled);
}

// The splitter keeps the height the user gave the chart while it is hidden.
void TZjyeList::NacChartToggled(bool checked)
{
    // Read before the chart is shown, since showing it may already give it a size. With a splitter
    // 600 high the first split is 340 and 260; at 300 the grid asks for 100, and the splitter
    // scales 100 and 260 down to fit.
    const bool first = checked && Splitter1->sizes().value(1) == 0;
    ZjyeChart->setVisible(checked);
    if (first)
        Splitter1->setSizes({std::max(Splitter1->height() - kChartHeight, 100), kChartHeight});
}

void TZjyeList::RefreshList(TADODataSet *&)
{
    // No filter means no query, and the rows on screen stay.
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    if (!filter)
        return;
    QStringList names{QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("ywlx")};
    QStringList values{filter->ZTBH, filter->StartDate, filter->EndDate, QStringLiteral("ZJYE")};
    // isVisibleTo asks whether the strip is hidden within the frame, so the answer is also right
    // while the frame itself is not on screen yet. Names and values are parallel lists and must
    // grow together.
    if (pnlYfh->isVisibleTo(this) && chkYfh->isChecked()) {
        names << QStringLiteral("yfh");
        values << QStringLiteral("1");
    }
    const TServiceCall call(QStringLiteral("ZJYE_query"), ParamDocument(QStringLiteral("<Param/>"), names, values));
    // A failed call leaves the rows of the last successful one in place.
    if (!call.Ok()) {
        vyMsgBox(call.Error(), QStringLiteral("获取数据错误"), mbError);
        return;
    }
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    if (!rows)
        return;
    ADOBondLend->SetRecordset(rows);
    ADOBondLend->SetDisplayFormat({QStringLiteral("EN_BZJ"), QStringLiteral("EN_BFJ"), QStringLiteral("EN_ZJLX")},
                                  QStringLiteral(",##0.00"));
    // An answer with a text left some account sets out: the list shows the others and says so.
    if (!call.Error().isEmpty())
        vyMsgBox(call.Error(), QStringLiteral("获取数据错误"), mbWarning);
}

void TZjyeList::actExcelExecute(TAction *)
{
    FReport.Export(DBGridEh1);
}

void TZjyeList::actPrintExecute(TAction *)
{
    // The page function draws the chart when it is called for printing; with the chart off, pages
    // stays empty and only the grid is handed over.
    std::vector<TPrintPage> pages;
    if (NacChart->isChecked())
        pages.push_back([this](QPainter &painter, const QRectF &area) { ZjyeChart->Paint(painter, area); });
    FReport.Print(DBGridEh1, pages);
}

TBaseListFrame *CreateZjyeList(QWidget *parent, int, const TFilterRequest &request)
{
    // The parent is passed on as the frame's owner, so the caller does not delete the frame
    // itself.
    auto *frame = new TZjyeList(parent, request);
    frame->setObjectName(QString());
    return frame;
}
