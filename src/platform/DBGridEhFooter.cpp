/*
 * Paints a totals row under a grid and works out the figures in it. Signals of the grid's model
 * drop the cached figures through invalidate; compute fills the sums and the record count again
 * when a caption, a sum or a paint next asks for them. Resizing, moving and scrolling columns only
 * repaint. Amounts are added as scaled whole numbers, so the adding brings in no binary rounding.
 * A sum is absent for a column that has none, empty text when it could not be worked out, and
 * decimal text otherwise.
 */
#include "DBGridEhFooter.h"

#include "DBGridEhModel.h"
#include "FormatFloat.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "TRecordColumn.h"
#include "TRecordSet.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <cstdint>

namespace {

const char *const kFooterProperty = "cwqqGridFooter";

// An exact sum of decimal texts ("-12.50", and the "1e-07" a float may give): every value is
// held as a whole number of 10^-18, which leaves room for 10^20 amounts of 10^15.
class TDecimalSum
{
public:
    // Returns false for text it cannot read as a decimal or that is too large; the total is of no
    // use after that, so callers stop there. Empty text adds zero. "-12.50" becomes digits 1250
    // with scale 2, shifted 16 places to 1250 * 10^16 and then subtracted.
    bool Add(QStringView text)
    {
        __int128 digits = 0;
        int scale = 0;
        int exponent = 0;
        qsizetype at = 0;
        const bool negative = at < text.size() && text[at] == u'-';
        if (negative || (at < text.size() && text[at] == u'+'))
            ++at;
        bool point = false;
        int significant = 0;
        for (; at < text.size(); ++at) {
            const QChar c = text[at];
            if (c == u'.' && !point) {
                point = true;
            } else if (c.isDigit()) {
                // Leading zeros do not count towards the limit: "0.05" has one significant digit.
                if (significant > 0 || c != u'0')
                    ++significant;
                // Numbers of 33 digits stay far below the 1.7 * 10^38 a signed __int128 holds, so
                // building them up cannot overflow.
                if (significant > 33)
                    return false;
                digits = digits * 10 + (c.unicode() - u'0');
                scale += point ? 1 : 0;
            } else if (c == u'e' || c == u'E') {
                bool ok = false;
                exponent = text.mid(at + 1).toInt(&ok);
                if (!ok)
                    return false;
                // The exponent was read from the whole rest of the text, so nothing is left to
                // scan.
                break;
            } else {
                return false;
            }
        }
        // For "1e-07" the scale is 0 and the exponent -7: the shift is 11, which gives 10^11 units
        // of 10^-18, and seven decimals are shown.
        int shift = kScale - scale + exponent;
        shownScale_ = qMax(shownScale_, qBound(0, scale - exponent, kScale));
        for (; shift > 0; --shift) {
            // Tested before multiplying, so digits never passes kLimit. With the old total below
            // kLimit too, the addition further down stays under 2^125 and cannot overflow.
            if (digits > kLimit / 10)
                return false;
            digits *= 10;
        }
        for (; shift < 0; ++shift)
            digits /= 10;
        total_ += negative ? -digits : digits;
        return total_ < kLimit && total_ > -kLimit;
    }

    // A value held as unscaled / 10^scale, as BCD columns hold theirs.
    bool AddScaled(std::int64_t unscaled, int scale)
    {
        __int128 digits = unscaled;
        // 12345 with scale 2 is multiplied by 10^16 to stand for 123.45. For scales from 0 up no
        // overflow test is needed: the largest 64-bit value, about 9.2 * 10^18, times 10^18 is
        // still below kLimit.
        for (int shift = kScale - scale; shift > 0; --shift)
            digits *= 10;
        shownScale_ = qMax(shownScale_, qBound(0, scale, kScale));
        total_ += digits;
        return total_ < kLimit && total_ > -kLimit;
    }

    // Plain decimal text with as many decimals as the most precise value had.
    QString Text() const
    {
        __int128 whole = total_ < 0 ? -total_ : total_;
        QString digits;
        // Takes at least 18 digits even when whole runs out, so the fraction keeps its leading
        // zeros. A total of 0.05 gives "05" and sixteen zeros; the padding below adds the "0"
        // before the point.
        for (int i = 0; i < kScale || whole > 0; ++i) {
            digits.prepend(QChar(u'0' + int(whole % 10)));
            whole /= 10;
        }
        while (digits.size() <= kScale)
            digits.prepend(u'0');
        QString text = digits.left(digits.size() - kScale);
        if (shownScale_ > 0)
            text += u'.' + digits.right(kScale).left(shownScale_);
        // True when the text is only zeros and the point; the minus sign is then left off.
        const bool zero = text.count(u'0') + (shownScale_ > 0 ? 1 : 0) == text.size();
        return total_ < 0 && !zero ? u'-' + text : text;
    }

private:
    static constexpr int kScale = 18;
    // About 2.1 * 10^37 units, a total of about 2.1 * 10^19. The bits left above it let one more
    // value be added before the range is tested.
    static constexpr __int128 kLimit = __int128(1) << 124;
    __int128 total_ = 0;
    int shownScale_ = 0;
};

} // namespace

DBGridEhFooter::DBGridEhFooter(TDBGridEh *grid, QWidget *parent) : QWidget(parent), grid_(grid)
{
    setObjectName(QStringLiteral("GridFooter"));
    // Lets Of find the footer from the grid alone. A second footer made for the same grid would
    // take this one's place there.
    grid->setProperty(kFooterProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    setFixedHeight(grid->RowHeight() + 2);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QHeaderView *header = grid->horizontalHeader();
    // These change only where cells lie, not what they add up to, so the cached sums are kept.
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    // Columns added, removed or rebound, a new data set, its records and formats: all reset or
    // relabel the grid's model.
    QAbstractItemModel *model = grid->model();
    // The model is taken once, here: it must already be set on the grid, and a model set later
    // would not be followed.
    connect(model, &QAbstractItemModel::modelReset, this, &DBGridEhFooter::invalidate);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &DBGridEhFooter::invalidate);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DBGridEhFooter::invalidate);
    connect(model, &QAbstractItemModel::dataChanged, this, &DBGridEhFooter::invalidate);
    invalidate();
}

DBGridEhFooter *DBGridEhFooter::Of(const TDBGridEh *grid)
{
    return grid ? qobject_cast<DBGridEhFooter *>(grid->property(kFooterProperty).value<QObject *>()) : nullptr;
}

void DBGridEhFooter::SetCaption(const QString &caption)
{
    caption_ = caption;
    update();
}

bool DBGridEhFooter::isAmount(const TColumnEh *column)
{
    const TField *field = column->Field();
    // Columns with a key list are left out even when their field is numeric. The field is tested
    // for null before its type is read.
    return column->Visible() && field && column->KeyList().isEmpty() && IsNumericFieldType(field->DataType()) &&
           !IsWholeNumberFieldType(field->DataType());
}

bool DBGridEhFooter::HasAmounts() const
{
    const TColumnsEh &columns = grid_->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (isAmount(columns[i]))
            return true;
    }
    return false;
}

void DBGridEhFooter::invalidate()
{
    // Only marks the figures as stale; several signals in a row cost one computation, at the next
    // request.
    valid_ = false;
    setVisible(HasAmounts());
    update();
}

void DBGridEhFooter::compute() const
{
    if (valid_)
        return;
    valid_ = true;
    const TColumnsEh &columns = grid_->Columns();
    // One entry per grid column, hidden ones included, so that a data column number indexes it
    // directly. Entries not filled below stay absent.
    sums_ = QVector<std::optional<QString>>(columns.Count());
    const TADODataSet *dataSet = grid_->DataSet();
    // Counted from the data set, not from the model's rows, so the totals cover every record even
    // while the model shows only its first rows.
    records_ = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
    if (!records_ && !HasAmounts())
        return;
    const std::shared_ptr<TRecordSet> records = dataSet ? dataSet->Recordset() : nullptr;
    for (int i = 0; i < columns.Count(); ++i) {
        if (!isAmount(columns[i]) || !columns[i]->Additive() || !records)
            continue;
        // Here the nth record is simply view position n. With no records in view the sum comes out
        // as "0", not as absent.
        sums_[i] = sumOver(*records, records->FieldIndex(columns[i]->FieldName()), records_, [](int n) { return n; });
    }
}

// The exact sum of the field over count view positions; a total past what any book holds is
// empty, shown as unknown rather than wrong.
QString DBGridEhFooter::sumOver(const TRecordSet &records, int field, int count, const std::function<int(int)> &positionAt)
{
    const TRecordColumn &values = records.Column(field);
    // Nulls are skipped below, so a column holding nothing else also sums to "0". The first value
    // that cannot be added ends the loop and makes the result empty.
    TDecimalSum sum;
    bool exact = true;
    // BCD columns are summed from their stored whole numbers, others from their exact text.
    if (values.StorageKind() == TRecordColumn::Storage::Integer) {
        for (int n = 1; n <= count && exact; ++n) {
            // The column is read by row, not by view position, so the position is translated
            // first.
            const TBookmark row = records.RowAt(positionAt(n));
            if (!values.IsNull(row))
                exact = sum.AddScaled(values.IntAt(row), values.Scale());
        }
    } else {
        for (int n = 1; n <= count && exact; ++n) {
            const int position = positionAt(n);
            if (!records.IsNullAt(position, field))
                exact = sum.Add(records.TextAt(position, field));
        }
    }
    return exact ? sum.Text() : QString();
}

std::optional<QString> DBGridEhFooter::SumOf(int dataCol, const QList<int> &recNos) const
{
    const TColumnsEh &columns = grid_->Columns();
    const TADODataSet *dataSet = grid_->DataSet();
    const std::shared_ptr<TRecordSet> records = dataSet && dataSet->Active() ? dataSet->Recordset() : nullptr;
    if (dataCol < 0 || dataCol >= columns.Count() || !isAmount(columns[dataCol]) || !columns[dataCol]->Additive() ||
        !records)
        return std::nullopt;
    // Not cached. sumOver counts from 1 and the list from 0, hence n - 1; a record listed twice is
    // added twice, and an empty list gives "0".
    return sumOver(*records, records->FieldIndex(columns[dataCol]->FieldName()), int(recNos.size()),
                   [&recNos](int n) { return recNos[n - 1]; });
}

QString DBGridEhFooter::Shown(int dataCol, const QString &sum) const
{
    if (sum.isEmpty())
        return QStringLiteral("—");
    // The column must have a field, as each column with a sum does.
    const QString format = grid_->Columns()[dataCol]->Field()->DisplayFormat();
    return format.isEmpty() ? sum : FormatDecimal(format, sum);
}

int DBGridEhFooter::firstShownDataCol() const
{
    const TColumnsEh &columns = grid_->Columns();
    int first = -1;
    for (int i = 0; i < columns.Count(); ++i) {
        if (!columns[i]->Visible())
            continue;
        // The first shown column that is no amount wins, even after amounts: with amount, amount,
        // name the result is 2. Only when all shown columns are amounts does the first of them
        // carry the caption; -1 means none is shown.
        if (!isAmount(columns[i]))
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

QString DBGridEhFooter::CaptionText() const
{
    // Must come first, since records_ is filled there.
    compute();
    return QStringLiteral("%1（%2 条）").arg(caption_).arg(records_);
}

std::optional<QString> DBGridEhFooter::Sum(int dataCol) const
{
    compute();
    return dataCol >= 0 && dataCol < sums_.size() ? sums_[dataCol] : std::nullopt;
}

QString DBGridEhFooter::Text(int dataCol) const
{
    // The caption takes precedence, so an amount column that has to carry it does not show its
    // sum.
    if (dataCol == firstShownDataCol())
        return CaptionText();
    const std::optional<QString> sum = Sum(dataCol);
    return sum ? Shown(dataCol, *sum) : QString();
}

void DBGridEhFooter::paintCell(QPainter &painter, const QRect &cell, const QString &text, Qt::Alignment align) const
{
    // Starts one pixel down to keep the line paintEvent drew along the top.
    painter.fillRect(cell.adjusted(0, 1, 0, 0), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.setPen(palette().buttonText().color());
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 4);
    painter.drawText(cell.adjusted(2, 0, -2, 0), int(align | Qt::AlignVCenter), shown);
}

void DBGridEhFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawLine(rect().topLeft(), rect().topRight());
    QFont bold = grid_->font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().buttonText().color());

    const QHeaderView *header = grid_->horizontalHeader();
    // Both widgets are measured against their common window, so cells line up with the columns
    // whatever lies to the left of the grid's viewport.
    const int left = grid_->viewport()->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    const int frozen = grid_->IndicatorOffset() + qBound(0, grid_->FrozenCols(), grid_->Columns().Count());
    int frozenRight = 0;
    for (int section = 0; section < frozen; ++section) {
        if (!grid_->isColumnHidden(section))
            frozenRight = qMax(frozenRight, header->sectionPosition(section) + header->sectionSize(section));
    }
    // The caption spans the shown columns from the first one up to the first amount.
    const TColumnsEh &columns = grid_->Columns();
    const int captionCol = firstShownDataCol();
    int captionEnd = captionCol;
    // Hidden columns and amounts that do not add up have no sum, so the caption runs across them.
    // A sum that is empty text still counts as one and ends it.
    while (captionEnd >= 0 && captionEnd < columns.Count() && !Sum(captionEnd))
        ++captionEnd;
    QRect captionCell;
    for (int dataCol = 0; dataCol < columns.Count(); ++dataCol) {
        const int section = dataCol + grid_->IndicatorOffset();
        if (grid_->isColumnHidden(section))
            continue;
        const bool isFrozen = section < frozen;
        // Frozen columns ignore scrolling. Scrolled by 100, a column at position 250 is drawn at
        // 250 when frozen and at 150 when not.
        const int x = isFrozen ? header->sectionPosition(section) : header->sectionViewportPosition(section);
        const QRect cell(left + x, 0, header->sectionSize(section), height());
        if (dataCol >= captionCol && dataCol < captionEnd) {
            captionCell = captionCell.isNull() ? cell : captionCell.united(cell);
            continue;
        }
        painter.save();
        // Keeps scrolled cells from painting over the frozen ones; the surrounding save and
        // restore confine the clip to this cell.
        if (!isFrozen)
            painter.setClipRect(QRect(left + frozenRight, 0, width(), height()));
        paintCell(painter, cell, Text(dataCol), Qt::AlignRight);
        painter.restore();
    }
    // Painted after the loop, as its full width is known only once all its cells have been joined.
    if (!captionCell.isNull())
        paintCell(painter, captionCell, CaptionText(), Qt::AlignLeft);
}
