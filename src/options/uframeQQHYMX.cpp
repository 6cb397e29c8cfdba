/*
 * Shows option contracts in two grids, a summary on top and below it the details of the current
 * summary row. A refresh asks the filter, loads the summary and attaches it; the scroll event of
 * the summary data set then loads the details. Each load takes a ticket and drops its answer if a
 * later load has raised the counter meanwhile. Export and print work on the summary grid. The
 * factory at the end adds the account set names to both grids and is registered for category 1001.
 */
#include "uframeQQHYMX.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "DBGridEhFooter.h"
#include "HandlerErrors.h"
#include "SqlLiteral.h"
#include "TADODataSet.h"
#include "TColumnChooser.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "TFilterDocument.h"
#include "TPopupMenu.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vydate.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"

#include <QLayout>
#include <QScopeGuard>
#include <QSplitter>

#include <utility>

namespace {

const QString kMoneyFormat = QStringLiteral("#,##0.00");

TGridDesign summaryDesign()
{
    // The counterparty is shown from vc_jydsfmc, while LoadDetail reads vc_jydsf of the same row,
    // so the summary rows must carry both fields.
    const auto centre = Qt::Alignment(Qt::AlignCenter);
    const auto right = Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter);
    return {2,
            {{"d_rq", "估值日期", 100, centre},
             {"l_ztbh", "账套编号", 200},
             {"vc_cpdm", "产品代码", 100, centre},
             {"vc_jydsfmc", "交易对手方", 120, centre},
             {"vc_hybh", "合约编号", 100, centre},
             {"vc_qqlx", "期权类型", 100, centre},
             {"en_bbqqcb", "期权成本", 100, right},
             {"en_qqsz", "期权市值", 100, right},
             {"en_jscb", "结算成本", 100, right},
             {"en_jsje", "结算金额", 100, right}}};
}

TGridDesign detailDesign()
{
    // Here vc_jydsf is a code that buildDetailGrid shows as a name. The rows also need l_bh, which
    // has no column but is read when a title is clicked.
    const auto centre = Qt::Alignment(Qt::AlignCenter);
    const auto right = Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter);
    return {2,
            {{"d_rq", "估值日期", 100, centre},
             {"l_ztbh", "账套编号", 200},
             {"vc_cpdm", "产品代码", 80, centre},
             {"vc_jydsf", "交易对手方", 120, centre},
             {"vc_hybh", "合约编号", 100, centre},
             {"vc_qqlx", "期权类型", 80, centre},
             {"vc_xybh", "协议编号", 200},
             {"d_jyqsr", "交易起始日", 80, centre},
             {"d_jydqr", "交易到期日", 80, centre},
             {"jslx", "结算类型", 80, centre},
             {"en_jscb", "结算成本", 100, right},
             {"en_jsje", "结算金额", 100, right},
             {"qljszzh", "权利金收支账户", 100, centre},
             {"jskjszh", "结算款交收账户", 105, centre},
             {"en_hymybj", "合约名义本金额(计价)", 120, right},
             {"vc_bz", "计价货币", 80, centre},
             {"vc_bddm", "标的代码", 80, centre},
             {"vc_bdmc", "标的名称", 120, centre},
             {"en_jjqqcb", "期权成本(计价)", 120, right},
             {"en_bbqqcb", "期权成本(本币)", 120, right},
             {"en_qqsz", "期权市值", 120, centre}}};
}


// Codes of a tick box as the condition " and <column> in ('a','b') ", or the null test.
QString codeCondition(const QString &column, const QString &codes, const QString &nullTest)
{
    const QStringList literals = QuotedCodes(codes);
    // No codes does not mean no restriction: the condition then keeps only rows where the column
    // is null. With the literals '1' and '2' for vc_qqlx the result is " and vc_qqlx in ('1','2')
    // ".
    if (literals.isEmpty())
        return QStringLiteral(" and ") + column + nullTest;
    return QStringLiteral(" and %1 in (%2) ").arg(column, literals.join(u','));
}

QString compactDate(const QString &text)
{
    // Writes the date without separators: 5 March 2024 becomes 20240305.
    return vyStrToDateTime(text, vyDateZero()).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

TQQHYMXSummaryParams TQQHYMXSummaryParams::FromFilter(const QString &filterDocument)
{
    const TFilterDocument filter = TFilterDocument::Parse(filterDocument);
    TQQHYMXSummaryParams params;
    // With no account set chosen the parameter is a pair of quotes, an empty literal, rather than
    // blank text.
    params.ZTBH = filter.ZTBH.isEmpty() ? QStringLiteral("''") : filter.ZTBH;
    params.StartDate = compactDate(filter.StartDate);
    params.EndDate = compactDate(filter.EndDate);
    // Without a contract number HYBH stays blank and adds no condition, unlike the two code
    // conditions below, which turn into null tests.
    if (!filter.HYBH.isEmpty())
        params.HYBH = QStringLiteral(" and t.vc_hybh = ") + QuotedStr(filter.HYBH);
    params.Jydsf = codeCondition(QStringLiteral("vc_jydsf"), filter.Jydsf, QStringLiteral(" is null "));
    params.Qqlx = codeCondition(QStringLiteral("vc_qqlx"), filter.Qqlx, QStringLiteral(" is null"));
    return params;
}

QString TQQHYMXSummaryParams::Document() const
{
    // Names and values are paired by position, so a new parameter has to go into both lists at the
    // same place.
    return ParamDocument(QStringLiteral("<Param/>"),
                         {QStringLiteral("ZTBH"), QStringLiteral("StartDate"), QStringLiteral("EndDate"),
                          QStringLiteral("HYBH"), QStringLiteral("Jydsf"), QStringLiteral("Qqlx")},
                         {ZTBH, StartDate, EndDate, HYBH, Jydsf, Qqlx});
}

// The request is copied into FRequest and then moved into FReport. Members are initialised in the
// order of their declaration, so FRequest must be declared before FReport or it would copy a
// moved-from request.
TframeQQHYMX::TframeQQHYMX(QWidget *owner, TFilterRequest request)
    : TBaseListFrame(owner, summaryDesign()), FRequest(request),
      FReport(this, std::move(request), {QStringLiteral("场外期权_期权合约明细数据"), QStringLiteral("获取账套名称"), false})
{
    resize(1078, 482);
    setToolTip(QStringLiteral("期权合约"));
    adsMXHZ = new TADODataSet(this);
    adsMXHZ->setObjectName(QStringLiteral("adsMXHZ"));
    // Set before any rows are attached, so that the first row of the first load already brings its
    // details.
    adsMXHZ->AfterScroll = [this](TADODataSet *dataSet) {
        RunReportingErrors([&] { adsMXHZAfterScroll(dataSet); });
    };
    dsData->SetDataSet(adsMXHZ);
    adsMX = new TADODataSet(this);
    adsMX->setObjectName(QStringLiteral("adsMX"));
    dsMX = new TDataSource(this);
    dsMX->setObjectName(QStringLiteral("dsMX"));
    dsMX->SetDataSet(adsMX);
    HideRecordCommands();
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qqlx"), OptionTypeCodes(), OptionTypeNames());
    // A row is a contract on one date: its cost and market value stand for that date, the
    // settlements are the day's.
    KeepOutOfTotals(DBGridEh1, {QStringLiteral("en_bbqqcb"), QStringLiteral("en_qqsz")});
    // Needs dsMX, made above, and the summary grid, whose title font and popup menu it takes over.
    buildDetailGrid();

    // The lambda reads the member actExport when the action is triggered, by which time this
    // assignment is done.
    actExport = TListReport::AddAction(this, QStringLiteral("actExport"), QStringLiteral("导出"), 9,
                                       [this] { actExportExecute(actExport); });
    actPrint = TListReport::AddAction(this, QStringLiteral("actPrint"), QStringLiteral("打印"), 19,
                                      [this] { actPrintExecute(actPrint); });
}

void TframeQQHYMX::buildDetailGrid()
{
    dbgrdMX = new TDBGridEh(this);
    dbgrdMX->setObjectName(QStringLiteral("dbgrdMX"));
    dbgrdMX->SetDataSource(dsMX);
    dbgrdMX->SetReadOnly(true);
    dbgrdMX->SetTitleFont(DBGridEh1->TitleFont());
    dbgrdMX->SetPopupMenu(PopupMenu1);
    PopupMenu1->TrackPopupComponent(dbgrdMX);
    // The columns must exist before the calls below, which look them up by field name to set texts
    // and totals.
    detailDesign().ApplyTo(dbgrdMX);
    ShowCodeNames(dbgrdMX, QStringLiteral("vc_qqlx"), OptionTypeCodes(), OptionTypeNames());
    ShowCounterpartyNames(dbgrdMX, QStringLiteral("vc_jydsf"));
    KeepOutOfTotals(dbgrdMX, {QStringLiteral("en_hymybj"), QStringLiteral("en_jjqqcb"), QStringLiteral("en_bbqqcb"),
                              QStringLiteral("en_qqsz")});
    DetailColumnChooser = new TColumnChooser(dbgrdMX);
    DetailColumnChooser->TakeDefaults();
    dbgrdMX->SetTitleButtons(true);
    dbgrdMX->OnTitleBtnClick = [this](int colIndex, TColumnEh *column) {
        RunReportingErrors([&] {
            // The marker is turned first, because dbgrdMXTitleBtnClick reads the sort direction
            // from it.
            markSortedTitle(column);
            dbgrdMXTitleBtnClick(colIndex, column);
        });
    };
    dbgrdMX->OnGetCellParams = [this](TColumnEh *column, QFont &font, QColor &background, QColor &text,
                                      TGridDrawState state) {
        dbgrdMXGetCellParams(column, font, background, text, state);
    };

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    // Takes the summary grid's pane out of its former place and makes it the upper part; the
    // detail grid goes below it.
    Splitter1->addWidget(TakeGridPane());
    auto *detailFooter = new DBGridEhFooter(dbgrdMX, this);
    detailFooter->setObjectName(QStringLiteral("dbgrdMXFooter"));
    Splitter1->addWidget(GridPane(dbgrdMX, detailFooter, this));
    // Extra height goes to the summary alone, as the detail pane has stretch 0.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // Relies on the resize in the constructor having run: 482 - 207 - 5 leaves 270 for the
    // summary.
    Splitter1->setSizes({height() - 207 - 5, 207});
    layout()->addWidget(Splitter1);
}

// The find walks every summary record: the details, which follow the current one, load once after.
void TframeQQHYMX::acFindExecute(TAction *sender)
{
    std::function<void(TADODataSet *)> afterScroll = std::exchange(adsMXHZ->AfterScroll, nullptr);
    {
        // Puts the scroll handler back even when the find throws. The inner block ends before
        // LoadDetail, so the handler is in place again by then.
        const auto restore = qScopeGuard([&] { adsMXHZ->AfterScroll = std::move(afterScroll); });
        TBaseListFrame::acFindExecute(sender);
    }
    LoadDetail();
}

void TframeQQHYMX::RefreshData(const QVariant &nodeId)
{
    TBaseListFrame::RefreshData(nodeId);
    LoadSummary();
}

// Replaces the summary for the current filter. Both grids are closed before the service is called,
// so a failed call or one without rows leaves them empty rather than showing rows of the old
// filter.
void TframeQQHYMX::LoadSummary()
{
    if (!FRequest)
        return;
    QString filter;
    FRequest(filter);
    // If load 5 is still waiting when load 6 starts, 5 finds the counter at 6 on its return and
    // leaves without touching the grids or showing its error.
    const int ticket = ++FSummaryTicket;
    ++FDetailTicket; // details still on their way belong to the summary going now
    adsMXHZ->Close();
    adsMX->Close();

    const TServiceCall call(QStringLiteral("CWQQ_QQHYMX_MXHZ"), TQQHYMXSummaryParams::FromFilter(filter).Document());
    if (ticket != FSummaryTicket)
        return; // a newer load owns the grids
    if (!call.Ok()) {
        vyMsgBox(call.Error(), QStringLiteral("获取场外期权汇总数据错误"), mbError);
        return;
    }
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    if (!rows)
        return;
    // Attaching makes the first row current, which loads its details.
    adsMXHZ->SetRecordset(rows);
    // Comes after SetRecordset, as the formats are given for the fields of the attached rows.
    adsMXHZ->SetDisplayFormat({QStringLiteral("en_bbqqcb"), QStringLiteral("en_qqsz"), QStringLiteral("en_jscb"),
                              QStringLiteral("en_jsje")},
                             kMoneyFormat);
}

void TframeQQHYMX::adsMXHZAfterScroll(TADODataSet *)
{
    LoadDetail();
}

// Runs on each scroll of the summary and once after a find. It loads the details for the current
// summary row, identified by account set, date, counterparty, contract and option type.
void TframeQQHYMX::LoadDetail()
{
    // Raised before the test for an empty summary, so that a load still on its way is dropped even
    // when there is no row to load for.
    const int ticket = ++FDetailTicket;
    if (!adsMXHZ->Active() || adsMXHZ->IsEmpty()) {
        // No summary row, no details: never leave those of a row that is gone.
        adsMX->Close();
        return;
    }
    // All five values are read before the call, so they belong to one row even if the current row
    // changes while the service is running.
    const QString ztbh = adsMXHZ->FieldByName(QStringLiteral("l_ztbh"))->AsString();
    const QString date = adsMXHZ->FieldByName(QStringLiteral("d_rq"))->AsDateTime().toString(QStringLiteral("yyyyMMdd"));
    const QString counterparty = adsMXHZ->FieldByName(QStringLiteral("vc_jydsf"))->AsString();
    const QString contract = adsMXHZ->FieldByName(QStringLiteral("vc_hybh"))->AsString();
    const QString optionType = adsMXHZ->FieldByName(QStringLiteral("vc_qqlx"))->AsString();
    const TServiceCall call(QStringLiteral("CWQQ_QQHYMX_MX"),
                            ParamDocument(QStringLiteral("<Param/>"),
                                          {QStringLiteral("ZTBH"), QStringLiteral("RQ"), QStringLiteral("JYDS"),
                                           QStringLiteral("HYBH"), QStringLiteral("QQLX")},
                                          {ztbh, date, counterparty, contract, optionType}));
    if (ticket != FDetailTicket)
        return; // a newer load owns the detail grid
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    // Covers both a failed call and a successful one without rows; only the failure gets a
    // message. The grid is closed first, so the old details are gone while the box is open.
    if (!rows) {
        // The previous row's details must not pass for the new row's.
        adsMX->Close();
        if (!call.Ok())
            vyMsgBox(call.Error(), QStringLiteral("获取场外期权明细数据错误"), mbError);
        return;
    }
    adsMX->SetRecordset(rows);
    adsMX->SetDisplayFormat({QStringLiteral("en_jscb"), QStringLiteral("en_jsje"), QStringLiteral("en_hymybj"),
                            QStringLiteral("en_jjqqcb"), QStringLiteral("en_bbqqcb"), QStringLiteral("en_qqsz")},
                           kMoneyFormat);
}

void TframeQQHYMX::markSortedTitle(TColumnEh *column)
{
    if (!column)
        return;
    // Read before the loop clears all markers. An unmarked or upward title turns to down, a
    // downward one to up, and only the clicked column ends up marked.
    const TSortMarkerEh marker = column->Title().SortMarker() == smDownEh ? smUpEh : smDownEh;
    for (int i = 0; i < dbgrdMX->Columns().Count(); ++i)
        dbgrdMX->Columns()[i]->Title().SetSortMarker(smNoneEh);
    column->Title().SetSortMarker(marker);
}

void TframeQQHYMX::dbgrdMXTitleBtnClick(int, TColumnEh *column)
{
    if (!column || !adsMX->Active() || adsMX->IsEmpty())
        return;
    // Sorting may move the current record, so its number is kept here and located again
    // afterwards.
    const QString current = adsMX->FieldByName(QStringLiteral("l_bh"))->AsString();
    const QString field = column->FieldName();
    // Down means ascending: the first click on en_jsje sorts by "en_jsje", the second by "en_jsje
    // DESC".
    adsMX->SetSort(column->Title().SortMarker() == smDownEh ? field : field + QStringLiteral(" DESC"));
    adsMX->Locate(QStringLiteral("l_bh"), current, int(TLocateOption::CaseInsensitive));
}

void TframeQQHYMX::dbgrdMXGetCellParams(TColumnEh *, QFont &, QColor &background, QColor &textColor,
                                        TGridDrawState state)
{
    const TSkinSchema skin = SkinSchema();
    // Later settings win: the plain background, then the alternate colour for records 2, 4, 6 and
    // so on, then the selection colour.
    background = skin.GridBackground;
    if (adsMX->Active() && state.RecNo % 2 == 0)
        background = skin.AlternateRow;
    if (state.Has(TGridDrawState::gdSelected))
        background = skin.SelectedRow;
    textColor = Qt::black;
}

void TframeQQHYMX::actExportExecute(TAction *)
{
    // Only the summary grid is exported; the details of the current row are not part of it.
    FReport.Export(DBGridEh1);
}

void TframeQQHYMX::actPrintExecute(TAction *)
{
    FReport.Print(DBGridEh1);
}

TBaseListFrame *CreateQQHYMXList(QWidget *parent, int, const TFilterRequest &request)
{
    auto *frame = new TframeQQHYMX(parent, request);
    frame->setParent(parent);
    frame->SetLookField(QStringLiteral("L_BH"));
    frame->SetSortEnabled(true);
    QStringList numbers;
    QStringList names;
    // The dictionary is read once for both grids. The two lists belong together by index: the
    // number at a position is shown as the name at the same position.
    FillDictionaryToItems(QStringLiteral("用户账套"), numbers, names);
    for (TDBGridEh *grid : {frame->DBGridEh1, frame->dbgrdMX}) {
        // A grid without the account set column is passed over.
        if (TColumnEh *column = FindColumn(grid, QStringLiteral("l_ztbh"))) {
            column->SetKeyList(numbers);
            column->SetPickList(names);
            column->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return frame;
}

// Runs during static initialisation and makes the factory known under number 1001.
static const TFrameFactoryRegistration reg(1001, CreateQQHYMXList);
