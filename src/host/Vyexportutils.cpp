#include "Vyexportutils.h"

#include "HostSeams.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "Vyfuncs.h"
#include "Vywaitform.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kExportCaption = QStringLiteral("导出");
const QString kPrintCaption = QStringLiteral("打印");
constexpr int kMessageError = 16;
constexpr int kMessageWarning = 48;

// The columns that the grid shows, in display order, with a field behind them.
std::vector<TColumnEh *> visibleColumns(const TDBGridEh &grid)
{
    std::vector<TColumnEh *> columns;
    for (int i = 0; i < grid.Columns().Count(); ++i) {
        TColumnEh *column = grid.Columns().Item(i);
        if (column->Visible() && column->Field())
            columns.push_back(column);
    }
    return columns;
}

QString headerText(const TColumnEh &column)
{
    const QString caption = column.Title().Caption();
    return caption.isEmpty() ? column.FieldName() : caption;
}

// --- workbook -------------------------------------------------------------------------------

// One section of a FormatFloat format ("#,##0.00", ",0.00") as an Excel number format:
// the same decimals and thousands separators; other characters are kept as quoted literals.
std::string excelSection(const QString &section)
{
    const qsizetype first = section.indexOf(QRegularExpression(QStringLiteral("[0#,.]")));
    if (first < 0)
        return "\"" + section.toStdString() + "\"";
    const qsizetype last = section.lastIndexOf(QRegularExpression(QStringLiteral("[0#,.]")));
    const QString body = section.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString integral = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    std::string out = integral.contains(QLatin1Char(',')) ? "#,##" : "";
    out += integral.contains(QLatin1Char('0')) ? "0" : "#";
    if (fraction.contains(QLatin1Char('0')) || fraction.contains(QLatin1Char('#')))
        out += "." + std::string(std::size_t(fraction.count(QLatin1Char('0'))), '0')
               + std::string(std::size_t(fraction.count(QLatin1Char('#'))), '#');
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    // Signs, brackets and blanks stand for themselves in a number format; the rest is quoted.
    static const QRegularExpression plain(QStringLiteral("^[-+$/():!^&'~{}<>= ]*$"));
    const auto literal = [](const QString &text) {
        if (plain.match(text).hasMatch())
            return text.toStdString();
        return "\"" + QString(text).remove(QLatin1Char('"')).toStdString() + "\"";
    };
    return literal(prefix) + out + literal(suffix);
}

std::string excelNumberFormat(const QString &displayFormat)
{
    const QStringList sections = displayFormat.split(QLatin1Char(';'));
    std::string out = excelSection(sections[0]);
    if (sections.size() > 1)
        out += ";" + excelSection(sections[1]);
    return out;
}

// The sheet name: the title without the characters a sheet name may not hold, at most 31.
std::string sheetName(const QString &title)
{
    QString name = title;
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    name = name.left(31).trimmed();
    return name.isEmpty() ? std::string("Sheet1") : name.toStdString();
}

enum class CellKind { Text, Number, Date, DateTime };

struct ExportColumn
{
    TColumnEh *column;
    const TField *field; // looked up once: a column finds its field by name on every call
    CellKind kind;
    lxw_format *format;
};

CellKind cellKind(const TColumnEh &column)
{
    // A code column shows its pick texts, whatever the field's type.
    if (!column.KeyList().isEmpty() && !column.PickList().isEmpty())
        return CellKind::Text;
    const TFieldType type = column.Field()->DataType();
    if (type == TFieldType::ftDate)
        return CellKind::Date;
    if (type == TFieldType::ftDateTime)
        return CellKind::DateTime;
    if (type == TFieldType::ftBoolean || !IsNumericFieldType(type))
        return CellKind::Text;
    return CellKind::Number;
}

lxw_datetime excelDateTime(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

class WorkbookWriter
{
public:
    WorkbookWriter(const TRepExportExcel &action, const std::vector<TColumnEh *> &columns)
        : action_(action), columns_(columns)
    {
    }

    // Empty on success, else the reason.
    QString Write(const QString &path)
    {
        lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_TRUE};
        const QByteArray file = path.toUtf8();
        workbook_ = workbook_new_opt(file.constData(), &options);
        if (!workbook_)
            return QStringLiteral("无法创建文件“%1”。").arg(path);
        sheet_ = workbook_add_worksheet(workbook_, sheetName(action_.Title()).c_str());
        prepareColumns();
        writeRows();
        const lxw_error error = workbook_close(workbook_);
        return error == LXW_NO_ERROR ? QString()
                                     : QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(error)));
    }

private:
    void prepareColumns()
    {
        titleFormat_ = workbook_add_format(workbook_);
        format_set_bold(titleFormat_);
        format_set_font_size(titleFormat_, 14);
        format_set_align(titleFormat_, LXW_ALIGN_CENTER);
        headerFormat_ = workbook_add_format(workbook_);
        format_set_bold(headerFormat_);
        format_set_align(headerFormat_, LXW_ALIGN_CENTER);
        format_set_bg_color(headerFormat_, 0xE8E8E8);
        format_set_border(headerFormat_, LXW_BORDER_THIN);
        dateFormat_ = workbook_add_format(workbook_);
        format_set_num_format(dateFormat_, "yyyy-mm-dd");
        dateTimeFormat_ = workbook_add_format(workbook_);
        format_set_num_format(dateTimeFormat_, "yyyy-mm-dd hh:mm:ss");
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            TColumnEh *column = columns_[c];
            const CellKind kind = cellKind(*column);
            exportColumns_.push_back({column, column->Field(), kind, cellFormat(*column, kind)});
            // Grid pixels to character widths of the default font.
            worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), std::max(8.0, column->Width() / 7.0), nullptr);
        }
    }

    lxw_format *cellFormat(const TColumnEh &column, CellKind kind)
    {
        switch (kind) {
        case CellKind::Date: return dateFormat_;
        case CellKind::DateTime: return dateTimeFormat_;
        case CellKind::Text: return nullptr;
        case CellKind::Number: break;
        }
        const QString displayFormat = column.Field()->DisplayFormat();
        if (!action_.UseDisplayFormat() || displayFormat.isEmpty())
            return nullptr;
        lxw_format *format = workbook_add_format(workbook_);
        format_set_num_format(format, excelNumberFormat(displayFormat).c_str());
        return format;
    }

    void writeRows()
    {
        lxw_row_t row = 0;
        const auto lastCol = lxw_col_t(columns_.size() - 1);
        if (action_.ExportTitle()) {
            const QByteArray title = action_.Title().toUtf8();
            if (lastCol > 0)
                worksheet_merge_range(sheet_, row, 0, row, lastCol, title.constData(), titleFormat_);
            else
                worksheet_write_string(sheet_, row, 0, title.constData(), titleFormat_);
            ++row;
        }
        for (std::size_t c = 0; c < exportColumns_.size(); ++c)
            worksheet_write_string(sheet_, row, lxw_col_t(c), headerText(*exportColumns_[c].column).toUtf8().constData(), headerFormat_);
        ++row;
        worksheet_freeze_panes(sheet_, row, 0);
        const int records = action_.Grid()->DataSet()->RecordCount();
        for (int recNo = 1; recNo <= records; ++recNo, ++row) {
            for (std::size_t c = 0; c < exportColumns_.size(); ++c)
                writeCell(row, lxw_col_t(c), exportColumns_[c], recNo);
        }
    }

    void writeCell(lxw_row_t row, lxw_col_t col, const ExportColumn &column, int recNo)
    {
        if (column.kind != CellKind::Text) {
            const QVariant value = column.field->ValueAt(recNo);
            if (!value.isValid())
                return;
            if (column.kind == CellKind::Number) {
                worksheet_write_number(sheet_, row, col, value.toDouble(), column.format);
            } else {
                lxw_datetime when = excelDateTime(value.toDateTime());
                worksheet_write_datetime(sheet_, row, col, &when, column.format);
            }
            return;
        }
        const QString text = column.column->DisplayText(recNo);
        if (!text.isEmpty())
            worksheet_write_string(sheet_, row, col, text.toUtf8().constData(), nullptr);
    }

    const TRepExportExcel &action_;
    const std::vector<TColumnEh *> &columns_;
    std::vector<ExportColumn> exportColumns_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *titleFormat_ = nullptr;
    lxw_format *headerFormat_ = nullptr;
    lxw_format *dateFormat_ = nullptr;
    lxw_format *dateTimeFormat_ = nullptr;
};

// --- printout -------------------------------------------------------------------------------

// Lays the table out in grid pixels (96 per inch) and scales the painter to the printer.
class TablePrinter
{
public:
    TablePrinter(const TRepPrintAction &action, const std::vector<TColumnEh *> &columns)
        : action_(action), columns_(columns)
    {
    }

    void Paint(QPrinter &printer)
    {
        QPainter painter(&printer);
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        double scale = printer.resolution() / 96.0;
        double tableWidth = 0;
        for (const TColumnEh *column : columns_)
            tableWidth += std::max(column->Width(), 20);
        if (action_.FitToPageWidth() && tableWidth * scale > page.width())
            scale = page.width() / tableWidth;
        painter.scale(scale, scale);
        const QSizeF area(page.width() / scale, page.height() / scale);

        QFont body = action_.Grid()->font();
        body.setPixelSize(12);
        QFont bold = body;
        bold.setBold(true);
        QFont titleFont = bold;
        titleFont.setPixelSize(18);
        const int rowHeight = QFontMetrics(body, &printer).height() + 6;
        const int titleHeight = QFontMetrics(titleFont, &printer).height() + 12;
        const int rowsPerPage = std::max(1, int((area.height() - titleHeight - 2 * rowHeight) / rowHeight) - 1);
        const int records = action_.Grid()->DataSet()->RecordCount();
        const int pages = std::max(1, (records + rowsPerPage - 1) / rowsPerPage);

        for (int pageNo = 1; pageNo <= pages; ++pageNo) {
            if (pageNo > 1)
                printer.newPage();
            painter.setFont(titleFont);
            painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignCenter, action_.Title());
            double y = titleHeight;
            painter.setFont(bold);
            paintRow(painter, y, rowHeight, [](const TColumnEh &c, int) { return headerText(c); }, 0, true);
            painter.setFont(body);
            const int first = (pageNo - 1) * rowsPerPage + 1;
            const int last = std::min(records, first + rowsPerPage - 1);
            for (int recNo = first; recNo <= last; ++recNo) {
                y += rowHeight;
                paintRow(painter, y, rowHeight, [](const TColumnEh &c, int r) { return c.DisplayText(r); }, recNo, false);
            }
            painter.drawText(QRectF(0, area.height() - rowHeight, area.width(), rowHeight), Qt::AlignCenter,
                             QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNo).arg(pages));
        }
    }

private:
    template<typename TextOf>
    void paintRow(QPainter &painter, double y, int height, TextOf textOf, int recNo, bool header)
    {
        double x = 0;
        for (const TColumnEh *column : columns_) {
            const double width = std::max(column->Width(), 20);
            const QRectF cell(x, y, width, height);
            if (header)
                painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
            painter.drawRect(cell);
            const QRectF inner = cell.adjusted(3, 0, -3, 0);
            const QString text = painter.fontMetrics().elidedText(textOf(*column, recNo), Qt::ElideRight, int(inner.width()));
            const Qt::Alignment align = header ? Qt::AlignHCenter : (column->Alignment() & Qt::AlignHorizontal_Mask);
            painter.drawText(inner, int(align | Qt::AlignVCenter), text);
            x += width;
        }
    }

    const TRepPrintAction &action_;
    const std::vector<TColumnEh *> &columns_;
};

} // namespace

TRepExportAction::TRepExportAction(QObject *owner)
    : QObject(owner)
{
}

TDBGridEh *TRepExportAction::Grid() const
{
    return grid_;
}

void TRepExportAction::SetGrid(TDBGridEh *grid)
{
    grid_ = grid;
}

bool TRepExportAction::CheckGrid(const QString &caption) const
{
    const TADODataSet *dataSet = grid_ ? grid_->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) {
        vyMsgBox(QStringLiteral("列表没有数据，无法%1。").arg(caption), caption, kMessageWarning);
        return false;
    }
    if (visibleColumns(*grid_).empty()) {
        vyMsgBox(QStringLiteral("列表没有可%1的列。").arg(caption), caption, kMessageWarning);
        return false;
    }
    return true;
}

TRepExportExcel::TRepExportExcel(QObject *owner)
    : TRepExportAction(owner)
{
}

bool TRepExportExcel::Execute()
{
    if (!CheckGrid(kExportCaption))
        return false;
    const std::vector<TColumnEh *> columns = visibleColumns(*Grid());
    const int headerRows = exportTitle_ ? 2 : 1;
    if (Grid()->DataSet()->RecordCount() + headerRows > LXW_ROW_MAX) {
        vyMsgBox(QStringLiteral("记录数超过工作表的最大行数 %1，无法导出。").arg(LXW_ROW_MAX), kExportCaption, kMessageError);
        return false;
    }
    QString path = Seams::ChooseSaveFile(Grid(), fileName_ + QStringLiteral(".xlsx"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    {
        const TWaitFormClose closeWait;
        ShowWaitForm(QStringLiteral("正在导出，请稍候……"));
        error = WorkbookWriter(*this, columns).Write(path);
    }
    if (!error.isEmpty()) {
        vyMsgBox(error, kExportCaption, kMessageError);
        return false;
    }
    return true;
}

TRepPrintAction::TRepPrintAction(QObject *owner)
    : TRepExportAction(owner)
{
}

bool TRepPrintAction::Execute()
{
    if (!CheckGrid(kPrintCaption))
        return false;
    const std::vector<TColumnEh *> columns = visibleColumns(*Grid());
    return Seams::Print(Grid(), Title(), [this, &columns](QPrinter &printer) { TablePrinter(*this, columns).Paint(printer); });
}
