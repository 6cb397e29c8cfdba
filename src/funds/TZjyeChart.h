#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QChart;
class QChartView;
class QPainter;
class TADODataSet;
class TDataSource;

// The margin and reserve balances of one account set on one valuation date: the sum over its
// counterparties of each one's balance on that day, or its last one before.
struct TZjyeBalance
{
    QDate Date;
    double Margin = 0;
    double Reserve = 0;

    bool operator==(const TZjyeBalance &) const = default;
};

// The chart under the fund balance grid: margin and reserve balances per date of the current
// row's account set, over the rows the list holds as it filters them. It follows the data set
// (refresh, filter, a move to another account set) while shown; a hidden chart catches up when
// it is shown again.
class TZjyeChart : public QWidget
{
    Q_OBJECT
public:
    // accountSetName gives the shown name of a record's account set (1-based view position).
    TZjyeChart(QWidget *parent, TDataSource *source, std::function<QString(int recNo)> accountSetName);

    QChartView *ChartView;

    void setVisible(bool visible) override;

    // The account set's balances in date order over the data set's view, on every date that
    // one of its rows has.
    static std::vector<TZjyeBalance> Balances(const TADODataSet &dataSet, const QVariant &accountSet);

    // What the chart shows now.
    const std::vector<TZjyeBalance> &Shown() const { return FBalances; }
    QString Title() const { return FTitle; }
    // The text shown in place of the lines when there is nothing to draw; empty otherwise.
    QString Note() const;

    // The chart as shown, laid out anew for area (in the painter's units), for a printed page.
    void Paint(QPainter &painter, const QRectF &area);

private:
    TADODataSet *dataSet() const;
    QVariant currentAccountSet() const;
    void dataChanged();
    void currentChanged();
    void reload();
    QChart *makeChart(const QFont &font) const;

    TDataSource *FSource;
    std::function<QString(int)> FAccountSetName;
    QVariant FAccountSet;
    QString FTitle;
    QString FMoneyFormat;
    std::vector<TZjyeBalance> FBalances;
    bool FStale = true;
};
