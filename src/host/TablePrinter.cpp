#include "TablePrinter.h"

#include "DBGridEhFooter.h"
#include "GridExport.h"
#include "HostSeams.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "Vyexportutils.h"
#include "Vyfuncs.h"
#include "WorkProgress.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace GridExport {

namespace {

// Sizes in grid pixels (96 per inch); the painter is scaled to the printer.
constexpr double kLayoutDpi = 96.0;
constexpr int kBodyPixels = 12;             // 9 pt at full size
constexpr double kMinimumScale = 7.0 / 9.0; // fitting never shrinks the text below 7 pt
constexpr int kMinimumColumnWidth = 20;

QFont printFont(int pixels, bool bold)
{
    QFont font(PrintFontFamily());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A cell's text laid out for its column (elided when the whole is too wide) and its width.
struct LaidOutText
{
    std::unique_ptr<QTextLayout> layout;
    double width = 0;
};

// The laid-out texts of one column's records. A full cache starts again, so that memory stays
// flat however long the list; a column whose texts seldom repeat (contract numbers, amounts)
// stops keeping them once that shows.
struct TextCache
{
    static constexpr std::size_t kTexts = 1024;
    static constexpr int kTrial = 512;

    bool Kept() const { return lookups < kTrial || hits * 4 >= lookups; }

    std::unordered_map<QString, LaidOutText> texts;
    int lookups = 0;
    int hits = 0;
};

// The columns of one page side by side, as indexes into the printed columns.
using ColumnBand = std::vector<std::size_t>;

class TablePrinter
{
public:
    TablePrinter(TRepPrintAction &action, const std::vector<TColumnEh *> &columns)
        : action_(action),
          columns_(columns),
          operator_(operatorName()),
          printed_(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
          totals_(totalsOf(*action.Grid()))
    {
        for (const TColumnEh *column : columns_)
            tableWidth_ += std::max(column->Width(), kMinimumColumnWidth);
    }

    // Landscape when the table is wider than a portrait page.
    void Prepare(QPrinter &printer) const
    {
        QPageLayout portrait = printer.pageLayout();
        portrait.setOrientation(QPageLayout::Portrait);
        const bool wide = tableWidth_ > portrait.paintRectPixels(int(kLayoutDpi)).width();
        printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    }

    // Lays the pages out for the printer as it is now (a preview may have changed its
    // orientation or paper) and prints them. False when the user cancelled; a printer job is
    // then aborted.
    bool Paint(QPrinter &printer)
    {
        const QRectF page = printer.pageLayout().paintRectPixels(int(kLayoutDpi));
        double scale = 1.0;
        if (action_.FitToPageWidth() && tableWidth_ > page.width())
            scale = std::max(page.width() / tableWidth_, kMinimumScale);
        area_ = QSizeF(page.width() / scale, page.height() / scale);
        layOutBands();
        texts_.clear(); // laid out for this printer
        texts_.resize(columns_.size());

        QPainter painter(&printer);
        if (!painter.isActive()) {
            vyMsgBox(QStringLiteral("无法开始打印“%1”。").arg(action_.Title()), kPrintCaption, mbError);
            return false;
        }
        painter.scale(printer.resolution() / kLayoutDpi * scale, printer.resolution() / kLayoutDpi * scale);
        // The totals print as one more line after the last record.
        const int records = action_.Grid()->DataSet()->RecordCount() + (totals_ ? 1 : 0);
        const int rowsPerPage = rowsPerPageOf(printer);
        const int rowPages = std::max(1, (records + rowsPerPage - 1) / rowsPerPage);
        const int pages = rowPages * int(bands_.size()) + int(action_.Pages().size());
        WorkProgress progress(action_, kPrintCaption, QStringLiteral("正在打印，请稍候……"), pages);
        int pageNo = 0;
        const auto step = [&](const std::function<void()> &paint) {
            if (pageNo > 0)
                printer.newPage();
            ++pageNo;
            paint();
            if (progress.Step(pageNo))
                return true;
            printer.abort(); // while the job is open; PDF and CUPS engines still end it
            return false;
        };
        for (int rowPage = 0; rowPage < rowPages; ++rowPage) {
            const int first = rowPage * rowsPerPage + 1;
            const int last = std::min(records, first + rowsPerPage - 1);
            for (const ColumnBand &band : bands_) {
                if (!step([&] { paintPage(painter, band, first, last, pageNo, pages); }))
                    return false;
            }
        }
        for (const TPrintPage &extra : action_.Pages()) {
            if (!step([&] { paintExtraPage(painter, extra, pageNo, pages); }))
                return false;
        }
        return true;
    }

private:
    // The leading columns that the grid keeps in view when it scrolls sideways.
    std::size_t frozenColumns() const
    {
        const int frozen = action_.Grid()->FrozenCols();
        std::size_t count = 0;
        while (count < columns_.size() && columns_[count]->Index() < frozen)
            ++count;
        return count;
    }

    // Greedy bands of columns that fit the page width. On a continued page the frozen
    // columns repeat, so each row stays recognisable, unless they would fill half the page.
    void layOutBands()
    {
        const double page = area_.width();
        std::size_t keys = frozenColumns();
        double keyWidth = 0;
        for (std::size_t c = 0; c < keys; ++c)
            keyWidth += std::min<double>(std::max(columns_[c]->Width(), kMinimumColumnWidth), page);
        if (keyWidth > page / 2) {
            keys = 0;
            keyWidth = 0;
        }
        widths_.clear();
        bands_.clear();
        ColumnBand band;
        double width = 0;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // A column wider than the page gets what is left of it and elides its text.
            const double room = c < keys ? page : page - keyWidth;
            widths_.push_back(std::min<double>(std::max(columns_[c]->Width(), kMinimumColumnWidth), room));
            if (!band.empty() && width + widths_[c] > page) {
                bands_.push_back(band);
                band.clear();
                for (std::size_t k = 0; k < keys; ++k)
                    band.push_back(k);
                width = keyWidth;
            }
            band.push_back(c);
            width += widths_[c];
        }
        bands_.push_back(band);
    }

    double bandWidth(const ColumnBand &band) const
    {
        double width = 0;
        for (const std::size_t c : band)
            width += widths_[c];
        return width;
    }

    int lineHeight(const QFont &font, QPrinter &printer) const { return QFontMetrics(font, &printer).height() + 6; }

    int headerHeight(QPrinter &printer) const
    {
        const int line = lineHeight(printFont(kBodyPixels, false), printer);
        return lineHeight(printFont(18, true), printer) + 6 + (action_.SubTitle().isEmpty() ? 1 : 2) * line;
    }

    // Where the painter's text drawing puts the top of a line in a cell, vertically centred.
    double lineTopOf(const QFont &font, QPrinter &printer) const
    {
        const QFontMetricsF metrics(font, &printer);
        const QRectF text = metrics.boundingRect(QRectF(0, 0, 1e4, rowHeight_), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("X"));
        return text.bottom() - (metrics.ascent() + metrics.descent());
    }

    int rowsPerPageOf(QPrinter &printer)
    {
        rowHeight_ = lineHeight(printFont(kBodyPixels, false), printer);
        titleHeight_ = lineHeight(printFont(18, true), printer) + 6;
        top_ = headerHeight(printer);
        for (const bool bold : {false, true})
            lineTop_[bold] = lineTopOf(printFont(kBodyPixels, bold), printer);
        // Below the page header: the column titles, the rows, the page number.
        return std::max(1, int((area_.height() - top_) / rowHeight_) - 2);
    }

    void paintPage(QPainter &painter, const ColumnBand &band, int first, int last, int pageNo, int pages)
    {
        const double tableWidth = bandWidth(band);
        const double left = (area_.width() - tableWidth) / 2;
        paintFrame(painter, left, tableWidth, pageNo, pages);
        double y = top_;
        painter.setFont(printFont(kBodyPixels, true));
        paintRow(painter, band, left, y, [](const TColumnEh &c, int) { return headerText(c); }, 0, true);
        painter.setFont(printFont(kBodyPixels, false));
        const int records = action_.Grid()->DataSet()->RecordCount();
        const int lastRecord = std::min(last, records);
        for (int recNo = first; recNo <= lastRecord; ++recNo) {
            y += rowHeight_;
            paintRecord(painter, band, left, y, recNo);
        }
        paintRules(painter, band, left, top_ + rowHeight_, std::max(0, lastRecord - first + 1));
        // The totals print as one more line after the last record.
        if (last > records)
            paintTotals(painter, band, left, y + rowHeight_);
    }

    // The lines between the records of a page, drawn once for the page instead of a frame
    // around every cell.
    void paintRules(QPainter &painter, const ColumnBand &band, double left, double top, int rows)
    {
        if (rows == 0)
            return;
        const double bottom = top + rows * double(rowHeight_);
        const double right = left + bandWidth(band);
        QVector<QLineF> lines;
        lines.reserve(qsizetype(rows + band.size()) + 2);
        for (int r = 0; r <= rows; ++r)
            lines.append(QLineF(left, top + r * double(rowHeight_), right, top + r * double(rowHeight_)));
        double x = left;
        lines.append(QLineF(x, top, x, bottom));
        for (const std::size_t c : band) {
            x += widths_[c];
            lines.append(QLineF(x, top, x, bottom));
        }
        painter.drawLines(lines);
    }

    void paintRecord(QPainter &painter, const ColumnBand &band, double x, double y, int recNo)
    {
        for (const std::size_t c : band) {
            const TColumnEh &column = *columns_[c];
            const QRectF inner(x + 3, y, widths_[c] - 6, rowHeight_);
            paintCellText(painter, inner, column.Alignment() & Qt::AlignHorizontal_Mask, column.DisplayText(recNo), &texts_[c]);
            x += widths_[c];
        }
    }

    // Under the header of the table's first page, so that the info line stands where it did.
    void paintExtraPage(QPainter &painter, const TPrintPage &extra, int pageNo, int pages)
    {
        const double tableWidth = bandWidth(bands_.front());
        paintFrame(painter, (area_.width() - tableWidth) / 2, tableWidth, pageNo, pages);
        const QRectF room(0, top_, area_.width(), area_.height() - rowHeight_ - top_);
        painter.save();
        extra(painter, room);
        painter.restore();
    }

    // The page header and the page number.
    void paintFrame(QPainter &painter, double left, double tableWidth, int pageNo, int pages)
    {
        const double width = area_.width();
        painter.setFont(printFont(18, true));
        painter.drawText(QRectF(0, 0, width, titleHeight_), Qt::AlignCenter, action_.Title());
        painter.setFont(printFont(kBodyPixels, false));
        double y = titleHeight_;
        if (!action_.SubTitle().isEmpty()) {
            painter.drawText(QRectF(0, y, width, rowHeight_), Qt::AlignCenter, action_.SubTitle());
            y += rowHeight_;
        }
        paintInfoLine(painter, y, left, tableWidth);
        painter.drawText(QRectF(0, area_.height() - rowHeight_, width, rowHeight_), Qt::AlignCenter,
                         QStringLiteral("第 %1 页/共 %2 页").arg(pageNo).arg(pages));
    }

    // The print date at the table's left edge, the operator at its right edge; wider than a
    // narrow table so that the two never overlap.
    void paintInfoLine(QPainter &painter, double y, double left, double tableWidth)
    {
        const QString date = QStringLiteral("打印日期：%1").arg(printed_);
        const QString user = operator_.isEmpty() ? QString() : QStringLiteral("操作员：%1").arg(operator_);
        const QFontMetrics metrics = painter.fontMetrics();
        const double needed = metrics.horizontalAdvance(date) + metrics.horizontalAdvance(user) + 24;
        const double lineWidth = std::min(area_.width(), std::max(tableWidth, needed));
        const QRectF line(std::min(left, (area_.width() - lineWidth) / 2), y, lineWidth, rowHeight_);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, date);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, user);
    }

    // The totals in bold; the caption spans the cells before the first sum, as under the grid.
    void paintTotals(QPainter &painter, const ColumnBand &band, double x, double y)
    {
        painter.setFont(printFont(kBodyPixels, true));
        double captionWidth = 0;
        std::size_t at = 0;
        for (; at < band.size() && !totals_->Sum(columns_[band[at]]->Index()); ++at)
            captionWidth += widths_[band[at]];
        if (captionWidth > 0) {
            const QRectF cell(x, y, captionWidth, rowHeight_);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(3, 0, -3, 0), int(Qt::AlignLeft | Qt::AlignVCenter), totals_->CaptionText());
        }
        const ColumnBand rest(band.begin() + qsizetype(at), band.end());
        paintRow(painter, rest, x + captionWidth, y, [this](const TColumnEh &c, int) { return totals_->Text(c.Index()); },
                 0, false);
        painter.setFont(printFont(kBodyPixels, false));
    }

    // Cells with a frame each: the header row and the totals.
    template<typename TextOf>
    void paintRow(QPainter &painter, const ColumnBand &band, double x, double y, TextOf textOf, int recNo, bool header)
    {
        for (const std::size_t c : band) {
            const TColumnEh &column = *columns_[c];
            const QRectF cell(x, y, widths_[c], rowHeight_);
            if (header)
                painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
            painter.drawRect(cell);
            const Qt::Alignment align = header ? Qt::AlignHCenter : (column.Alignment() & Qt::AlignHorizontal_Mask);
            paintCellText(painter, cell.adjusted(3, 0, -3, 0), align, textOf(column, recNo));
            x += cell.width();
        }
    }

    // One line of text in a cell, vertically centred, elided on the right when too wide, where
    // the painter's text drawing puts it. The text is laid out once and drawn from that layout,
    // kept in the column's cache when one is given, so that a repeated text (a counterparty, a
    // pick text) is not laid out again; text that breaks into lines goes through the
    // painter's general text drawing.
    void paintCellText(QPainter &painter, const QRectF &inner, Qt::Alignment align, const QString &text,
                       TextCache *cache = nullptr) const
    {
        if (text.isEmpty())
            return;
        const int room = int(inner.width());
        if (text.contains(QLatin1Char('\n'))) {
            painter.drawText(inner, int(align | Qt::AlignVCenter), painter.fontMetrics().elidedText(text, Qt::ElideRight, room));
            return;
        }
        LaidOutText own;
        const LaidOutText *shown = &own;
        if (cache && cache->Kept()) {
            ++cache->lookups;
            auto at = cache->texts.find(text);
            if (at != cache->texts.end()) {
                ++cache->hits;
            } else {
                if (cache->texts.size() >= TextCache::kTexts)
                    cache->texts.clear();
                at = cache->texts.emplace(text, layOutCell(painter, text, room)).first;
            }
            shown = &at->second;
        } else {
            own = layOutCell(painter, text, room);
        }
        double x = inner.left();
        if (align & Qt::AlignRight)
            x = inner.right() - shown->width;
        else if (align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - shown->width) / 2;
        shown->layout->draw(&painter, QPointF(x, inner.top() + lineTop_[painter.font().bold()]));
    }

    static LaidOutText layOutCell(QPainter &painter, const QString &text, int room)
    {
        LaidOutText out{std::make_unique<QTextLayout>(text, painter.font(), painter.device()), 0};
        out.width = layOut(*out.layout);
        if (out.width > room) {
            out.layout->setText(painter.fontMetrics().elidedText(text, Qt::ElideRight, room));
            out.width = layOut(*out.layout);
        }
        return out;
    }

    // One line; its natural width.
    static double layOut(QTextLayout &layout)
    {
        layout.setCacheEnabled(true); // else drawing shapes the text again
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return line.naturalTextWidth();
    }

    TRepPrintAction &action_;
    const std::vector<TColumnEh *> &columns_;
    const QString operator_;
    const QString printed_;
    const DBGridEhFooter *totals_;
    double tableWidth_ = 0;
    QSizeF area_;
    std::vector<double> widths_;
    std::vector<ColumnBand> bands_;
    int rowHeight_ = 0;
    int titleHeight_ = 0;
    int top_ = 0;
    double lineTop_[2] = {}; // regular, bold
    std::vector<TextCache> texts_; // the records' texts of each column, as laid out
};

} // namespace

bool PrintTable(TRepPrintAction &action, const std::vector<TColumnEh *> &columns)
{
    TablePrinter table(action, columns);
    bool completed = false;
    // A preview lays the pages out again when its settings change; the last run counts.
    const bool printed = Seams::Print(
        action.Grid(), action.Title(), [&table](QPrinter &printer) { table.Prepare(printer); },
        [&table, &completed](QPrinter &printer) { completed = table.Paint(printer); });
    return printed && completed;
}

} // namespace GridExport
