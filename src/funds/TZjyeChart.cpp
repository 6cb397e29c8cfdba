/*
 * Draws the margin and reserve balances of the current row's account set as two lines over dates,
 * on screen and on a printed page. Changes in the data set reach dataChanged or currentChanged; a
 * shown chart reloads at once, a hidden one sets FStale and catches up in setVisible or Paint. The
 * reload works out FBalances, FMoneyFormat and FTitle, and makeChart builds a new chart from these
 * and a font, so screen and print show the same figures.
 */
#include "TZjyeChart.h"

#include "FormatFloat.h"
#include "TADODataSet.h"
#include "TDataSource.h"
#include "TField.h"
#include "Vyexportutils.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

const QString kTitle = QStringLiteral("期权保证金及备付金余额");
const QString kNote = QStringLiteral("当前列表没有资金余额数据");
const QString kSetField = QStringLiteral("L_ZTBH");
const QString kDateField = QStringLiteral("D_RQ");
const QString kCounterpartyField = QStringLiteral("VC_JYDSF");
const QString kMarginField = QStringLiteral("EN_BZJ");
const QString kReserveField = QStringLiteral("EN_BFJ");
constexpr int kDateTicks = 8;
constexpr int kMoneyIntervals = 5;

// Local midnight, the same time of day that bounds dateAxis, so that points and ticks share one
// scale.
qreal msecs(const QDate &date)
{
    return qreal(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
}

// Whole days between the ticks, so that every label names the day it stands at; of the tick
// counts that fit, the one that runs least past the last day.
QDateTimeAxis *dateAxis(const std::vector<TZjyeBalance> &balances)
{
    auto *axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    axis->setTitleText(QStringLiteral("估值日期"));
    const qint64 days = balances.front().Date.daysTo(balances.back().Date);
    QDate start = balances.front().Date;
    qint64 step = 1;
    qint64 intervals = 2;
    // A single day gets a day on either side: three ticks with the point in the middle.
    if (days == 0) {
        start = start.addDays(-1);
    } else {
        qint64 past = -1;
        // Tries at most 7 intervals, down to 1, with the width rounded up to whole days. For 10
        // days, 7 intervals of 2 run 4 past the end, 6 run 2 past and 5 end exactly, giving step 2
        // and 5 intervals. The strict comparison keeps the larger count on a tie.
        for (qint64 n = std::min<qint64>(days, kDateTicks - 1); n >= 1; --n) {
            const qint64 width = (days + n - 1) / n;
            if (past < 0 || width * n - days < past) {
                past = width * n - days;
                step = width;
                intervals = n;
            }
        }
    }
    axis->setRange(QDateTime(start, QTime(0, 0)), QDateTime(start.addDays(step * intervals), QTime(0, 0)));
    axis->setTickCount(int(intervals) + 1);
    return axis;
}

// 1, 2, 2.5 or 5 times a power of ten, never below a cent.
double niceStep(double span)
{
    // The span must be above zero for the logarithm; moneyAxis sees to that. A span of 1234 gives
    // raw 246.8 and magnitude 100, and 2.5 is the first factor that reaches it, so the step is
    // 250. Past 5 the next power of ten is used.
    const double raw = span / kMoneyIntervals;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= m * magnitude) {
            step = m * magnitude;
            break;
        }
    }
    return std::max(step, 0.01);
}

// A value axis cannot format with thousands separators, so the ticks are categories labelled
// in the list's money format.
QCategoryAxis *moneyAxis(const std::vector<TZjyeBalance> &balances, const QString &format)
{
    double low = balances.front().Margin;
    double high = low;
    for (const TZjyeBalance &b : balances) {
        low = std::min({low, b.Margin, b.Reserve});
        high = std::max({high, b.Margin, b.Reserve});
    }
    // Equal amounts would leave no span to divide. A tenth of the amount, or at least 1, is added
    // on both sides: 500 throughout becomes 450 to 550, which gives a step of 20 and an axis from
    // 440 to 560.
    if (high - low < 0.01) {
        const double pad = std::max(std::abs(low) * 0.1, 1.0);
        low -= pad;
        high += pad;
    }
    const double step = niceStep(high - low);
    const double first = std::floor(low / step) * step;
    // The 1e-9 keeps rounding noise in the division from adding an empty interval at the top.
    const int ticks = int(std::ceil((high - first) / step - 1e-9));
    auto *axis = new QCategoryAxis;
    axis->setTitleText(QStringLiteral("余额"));
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(first);
    for (int i = 0; i <= ticks; ++i)
        axis->append(FormatFloat(format, first + i * step), first + i * step);
    axis->setRange(first, first + ticks * step);
    return axis;
}

QLineSeries *balanceSeries(const QString &name, const std::vector<TZjyeBalance> &balances,
                           double TZjyeBalance::*amount)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPointsVisible(true);
    for (const TZjyeBalance &b : balances)
        series->append(msecs(b.Date), b.*amount);
    return series;
}

void setAxisFonts(QAbstractAxis *axis, const QFont &font)
{
    axis->setLabelsFont(font);
    axis->setTitleFont(font);
}

// The note sits in the middle of the empty plot area.
void addNote(QChart *chart, const QFont &font)
{
    auto *note = new QGraphicsSimpleTextItem(kNote, chart);
    note->setFont(font);
    note->setBrush(Qt::darkGray);
    const auto place = [chart, note](const QRectF &plot) {
        note->setPos(plot.center() - note->boundingRect().center());
    };
    // The plot area changes when the chart is laid out or resized, so the note is placed again
    // each time. As a child item it is deleted with the chart.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    place(chart->plotArea());
}

} // namespace

TZjyeChart::TZjyeChart(QWidget *parent, TDataSource *source, std::function<QString(int)> accountSetName)
    : QWidget(parent), ChartView(new QChartView(this)), FSource(source), FAccountSetName(std::move(accountSetName))
{
    setObjectName(QStringLiteral("ZjyeChart"));
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumHeight(160);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChartView);

    // A data set exchanged under the source brings its own notifications.
    const auto follow = [this](TADODataSet *dataSet) {
        if (dataSet) {
            // The unique connection keeps a data set that comes back under the source from
            // notifying twice.
            connect(dataSet, &TADODataSet::DataChanged, this, &TZjyeChart::dataChanged, Qt::UniqueConnection);
            connect(dataSet, &TADODataSet::CurrentChanged, this, &TZjyeChart::currentChanged, Qt::UniqueConnection);
        }
        dataChanged();
    };
    connect(FSource, &TDataSource::DataSetChanged, this, follow);
    follow(FSource->DataSet());
}

TADODataSet *TZjyeChart::dataSet() const
{
    TADODataSet *dataSet = FSource->DataSet();
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

void TZjyeChart::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible && FStale)
        reload();
}

std::vector<TZjyeBalance> TZjyeChart::Balances(const TADODataSet &dataSet, const QVariant &accountSet)
{
    const TField *set = dataSet.FindField(kSetField);
    const TField *date = dataSet.FindField(kDateField);
    const TField *counterparty = dataSet.FindField(kCounterpartyField);
    const TField *margin = dataSet.FindField(kMarginField);
    const TField *reserve = dataSet.FindField(kReserveField);
    if (!dataSet.Active() || !set || !date || !counterparty || !margin || !reserve || !accountSet.isValid())
        return {};
    // Each counterparty's running balances by date, in cents so that sums stay exact; the dates
    // of all of them.
    struct Cents
    {
        qint64 Margin = 0;
        qint64 Reserve = 0;
    };
    // Rounds rather than truncates: 0.29 times 100 is slightly under 29 in binary and would lose a
    // cent.
    const auto cents = [](const TField *field, int recNo) { return qRound64(field->ValueAt(recNo).toDouble() * 100); };
    std::map<QString, std::map<QDate, Cents>> ledgers;
    std::set<QDate> days;
    for (int recNo = 1; recNo <= dataSet.RecordCount(); ++recNo) {
        const QDate day = date->ValueAt(recNo).toDate();
        // A row without a date has no place on the axis.
        if (!day.isValid() || set->ValueAt(recNo).toString() != accountSet.toString())
            continue;
        // Rows of one counterparty on the same day add up; those of different days stay apart, as
        // a later day's balance replaces the earlier one.
        Cents &balance = ledgers[counterparty->ValueAt(recNo).toString()][day];
        balance.Margin += cents(margin, recNo);
        balance.Reserve += cents(reserve, recNo);
        days.insert(day);
    }
    // A counterparty without a row on a day still holds its last balance then.
    std::vector<TZjyeBalance> balances;
    balances.reserve(days.size());
    // The set runs in date order, so the first and last day stand at the ends of the vector, where
    // dateAxis reads them.
    for (const QDate &day : days) {
        Cents total;
        for (const auto &[name, ledger] : ledgers) {
            // Finds the last entry on or before the day; begin means the counterparty has none yet
            // and adds nothing. With A at 100 on the 1st and 150 on the 3rd, and B at 40 on the
            // 2nd, the totals are 100, 140 and 190.
            auto last = ledger.upper_bound(day);
            if (last == ledger.begin())
                continue;
            --last;
            total.Margin += last->second.Margin;
            total.Reserve += last->second.Reserve;
        }
        balances.push_back({day, double(total.Margin) / 100, double(total.Reserve) / 100});
    }
    return balances;
}

QString TZjyeChart::Note() const
{
    return FBalances.empty() ? kNote : QString();
}

QVariant TZjyeChart::currentAccountSet() const
{
    const TADODataSet *rows = dataSet();
    const TField *set = rows ? rows->FindField(kSetField) : nullptr;
    return set && !rows->IsEmpty() ? set->Value() : QVariant();
}

void TZjyeChart::dataChanged()
{
    if (isHidden())
        FStale = true;
    else
        reload();
}

// Moving within one account set leaves the chart as it is.
void TZjyeChart::currentChanged()
{
    if (currentAccountSet() != FAccountSet)
        dataChanged();
}

void TZjyeChart::reload()
{
    FStale = false;
    TADODataSet *rows = dataSet();
    FAccountSet = currentAccountSet();
    FBalances = rows ? Balances(*rows, FAccountSet) : std::vector<TZjyeBalance>{};
    const TField *margin = rows ? rows->FindField(kMarginField) : nullptr;
    FMoneyFormat = margin ? margin->DisplayFormat() : QString();
    // Balances exist only when rows does, so RecNo is not called on a null data set.
    const QString name = FBalances.empty() ? QString() : FAccountSetName(rows->RecNo());
    FTitle = name.isEmpty() ? kTitle : QStringLiteral("%1　%2").arg(name, kTitle);
    ChartView->setChart(makeChart(font()));
}

QChart *TZjyeChart::makeChart(const QFont &font) const
{
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont = font;
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitle(FTitle);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QLineSeries *margin = balanceSeries(QStringLiteral("期权保证金余额"), FBalances, &TZjyeBalance::Margin);
    QLineSeries *reserve = balanceSeries(QStringLiteral("期权备付金余额"), FBalances, &TZjyeBalance::Reserve);
    chart->addSeries(margin);
    chart->addSeries(reserve);
    // The series are added even when empty, but the axes need at least one balance, since dateAxis
    // and moneyAxis read the first one.
    if (FBalances.empty()) {
        addNote(chart, font);
        return chart;
    }
    QDateTimeAxis *dates = dateAxis(FBalances);
    QCategoryAxis *amounts = moneyAxis(FBalances, FMoneyFormat);
    setAxisFonts(dates, font);
    setAxisFonts(amounts, font);
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    // A series can be attached to an axis only once both belong to the chart.
    for (QLineSeries *series : {margin, reserve}) {
        series->attachAxis(dates);
        series->attachAxis(amounts);
    }
    return chart;
}

void TZjyeChart::Paint(QPainter &painter, const QRectF &area)
{
    if (FStale)
        reload();
    QFont font(PrintFontFamily());
    font.setPixelSize(12);
    // As wide as the page, but no taller than a screen's shape, so a portrait page does not
    // stretch the lines.
    const QSizeF size(area.width(), std::min(area.height(), area.width() * 3 / 4));
    QGraphicsScene scene;
    // Print gets a chart of its own in the print font, leaving the one in the view alone; the
    // scene owns it once added and deletes it on return.
    QChart *chart = makeChart(font);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(), size));
    // No event loop runs before the render, so the pending layout is carried out here; otherwise
    // the chart could be drawn before its parts are arranged.
    chart->layout()->activate();
    scene.render(&painter, QRectF(area.topLeft(), size), QRectF(QPointF(), size));
}
