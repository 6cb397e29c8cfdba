#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class TColumnEh;
class TDBGridEh;
class TRecordSet;

// The totals row under a grid: the caption under the first shown column, with the count of the
// records in view, and under each shown amount column (a numeric field that is not a whole
// number) that adds up (TColumnEh::Additive) the exact sum of that column over the records in
// view, in the field's display format; an amount that does not add up shows nothing.
// It follows the grid's columns as they are sized and scrolled (frozen ones stay put) and the
// data set's view as it is loaded, filtered and cut down. It hides itself while the grid shows
// no amount column.
class DBGridEhFooter : public QWidget
{
    Q_OBJECT
public:
    DBGridEhFooter(TDBGridEh *grid, QWidget *parent);

    TDBGridEh *Grid() const { return grid_; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);

    // The caption with the record count: "合计（12 条）".
    QString CaptionText() const;
    // The sum of the data column as plain decimal text, nothing when it is no amount column or
    // one that does not add up.
    std::optional<QString> Sum(int dataCol) const;
    // The sum of the data column over the records at recNos of the view, as Sum.
    std::optional<QString> SumOf(int dataCol, const QList<int> &recNos) const;
    // A sum of the data column as the totals row shows it.
    QString Shown(int dataCol, const QString &sum) const;
    // What the cell under the data column shows.
    QString Text(int dataCol) const;
    bool HasAmounts() const;

    // The footer of a grid, when it has one.
    static DBGridEhFooter *Of(const TDBGridEh *grid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCell(QPainter &painter, const QRect &cell, const QString &text, Qt::Alignment align) const;
    void invalidate();
    void compute() const;
    int firstShownDataCol() const;
    static bool isAmount(const TColumnEh *column);
    static QString sumOver(const TRecordSet &records, int field, int count, const std::function<int(int)> &positionAt);

    TDBGridEh *grid_;
    QString caption_ = QStringLiteral("合计");
    mutable bool valid_ = false;
    mutable QVector<std::optional<QString>> sums_;
    mutable int records_ = 0;
};
