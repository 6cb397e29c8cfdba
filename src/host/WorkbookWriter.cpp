#include "WorkbookWriter.h"

#include "DBGridEhFooter.h"
#include "DecimalText.h"
#include "GridExport.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TRecordColumn.h"
#include "TRecordSet.h"
#include "Vyexportutils.h"
#include "WorkProgress.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <string_view>

namespace GridExport {

namespace {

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

// The sheet name: the title without the characters a sheet name may not hold, at most 31,
// with " (n)" from the second sheet on.
std::string sheetName(const QString &title, int sheetNo)
{
    QString name = title;
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet");
    const QString suffix = sheetNo > 1 ? QStringLiteral(" (%1)").arg(sheetNo) : QString();
    return (name.left(31 - suffix.size()).trimmed() + suffix).toStdString();
}

// How a column's cells are read. The record set's typed columns are read directly where the
// cell takes the stored value as it is (numbers, dates, plain and code texts); anything else
// goes through the column's display text.
enum class CellRead { Shown, Text, Code, Whole, Decimal, Float, Date, DateTime };

// A code column's key and the text shown for it, in UTF-8.
struct CodeText
{
    QByteArray key;
    QByteArray shown;
};

struct ExportColumn
{
    TColumnEh *column;
    const TRecordColumn *values; // the field's values by row id
    CellRead read;
    lxw_format *format;
    std::vector<CodeText> codes; // Code only: the first of equal keys wins, as in the grid
};

bool isCodeColumn(const TColumnEh &column)
{
    return !column.KeyList().isEmpty() && !column.PickList().isEmpty();
}

CellRead cellRead(const TColumnEh &column, const TRecordColumn &values)
{
    const TFieldType type = values.Def().DataType;
    const bool text = values.StorageKind() == TRecordColumn::Storage::Text;
    // A code column shows its pick texts, whatever the field's type.
    if (isCodeColumn(column))
        return text || IsWholeNumberFieldType(type) ? CellRead::Code : CellRead::Shown;
    if (text)
        return CellRead::Text;
    if (type == TFieldType::ftDate)
        return CellRead::Date;
    if (type == TFieldType::ftDateTime)
        return CellRead::DateTime;
    if (type == TFieldType::ftFloat)
        return CellRead::Float;
    if (IsWholeNumberFieldType(type))
        return CellRead::Whole;
    if (IsNumericFieldType(type))
        return CellRead::Decimal;
    return CellRead::Shown;
}

std::vector<CodeText> codeTexts(const TColumnEh &column)
{
    std::vector<CodeText> codes;
    const QStringList &keys = column.KeyList();
    const QStringList &picks = column.PickList();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArray key = keys[i].toUtf8();
        const bool known = std::any_of(codes.begin(), codes.end(), [&](const CodeText &c) { return c.key == key; });
        if (!known)
            codes.push_back({key, i < picks.size() ? picks[i].toUtf8() : key});
    }
    return codes;
}

// A whole number as the field hands it out: the narrow integer types as int.
std::int64_t wholeValue(const TRecordColumn &values, std::int64_t row)
{
    const std::int64_t v = values.IntAt(row);
    return values.Def().DataType == TFieldType::ftLargeint ? v : std::int64_t(int(v));
}

// Days since 1970-01-01 in the proleptic Gregorian calendar, as QDate counts them.
lxw_datetime excelDate(std::int64_t days)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2));
    return {year, month, day, 0, 0, 0};
}

// A date-time column whose values are all at midnight holds days (the services send dates
// so): a date without a time says it, and a date cell reads back as one.
bool midnightsOnly(const TRecordSet &records, const TRecordColumn &values)
{
    constexpr std::int64_t kMsPerDay = 86'400'000;
    for (int position = 1; position <= records.RecordCount(); ++position) {
        const TBookmark row = records.RowAt(position);
        if (!values.IsNull(row) && values.IntAt(row) % kMsPerDay != 0)
            return false;
    }
    return true;
}

// Milliseconds since 1970-01-01 00:00 on the stored wall clock.
lxw_datetime excelDateTime(std::int64_t ms)
{
    constexpr std::int64_t kMsPerDay = 86'400'000;
    const std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    const std::int64_t msOfDay = ms - days * kMsPerDay;
    lxw_datetime when = excelDate(days);
    when.hour = int(msOfDay / 3'600'000);
    when.min = int(msOfDay / 60'000 % 60);
    when.sec = int(msOfDay / 1000 % 60) + int(msOfDay % 1000) / 1000.0;
    return when;
}

// A cell's number is a double, which keeps 15 significant digits: the least that a longer
// amount can have is 10^15 in its last digits.
constexpr std::uint64_t kDoubleDigits = 1'000'000'000'000'000;

// The significant digits of plain decimal text, leading and trailing zeros left out.
int significantDigits(QStringView decimal)
{
    int first = -1;
    int last = -1;
    int at = 0;
    for (const QChar c : decimal) {
        if (!c.isDigit())
            continue;
        if (c != u'0') {
            first = first < 0 ? at : first;
            last = at;
        }
        ++at;
    }
    return first < 0 ? 0 : last - first + 1;
}

std::uint64_t magnitude(std::int64_t value)
{
    return value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
}

class WorkbookWriter
{
public:
    WorkbookWriter(const TRepExportExcel &action, const std::vector<TColumnEh *> &columns)
        : action_(action), columns_(columns)
    {
    }

    WriteResult Write(const QString &path, WorkProgress &progress)
    {
        lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_TRUE};
        const QByteArray file = QFile::encodeName(path);
        workbook_ = workbook_new_opt(file.constData(), &options);
        if (!workbook_)
            return {false, QStringLiteral("无法创建文件“%1”。").arg(path)};
        setProperties();
        prepareColumns();
        WriteResult result = writeRows(progress);
        result.exactTexts = exactTexts_;
        // Closing also frees the workbook; a cancelled one is written to the part file that
        // the caller then removes.
        const lxw_error error = workbook_close(workbook_);
        if (result.error.isEmpty() && !result.cancelled && error != LXW_NO_ERROR)
            result.error = QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(error)));
        return result;
    }

private:
    int titleRows() const
    {
        if (!action_.ExportTitle())
            return 0;
        return action_.SubTitle().isEmpty() ? 1 : 2;
    }

    void setProperties()
    {
        title_ = action_.Title().toUtf8();
        subject_ = (action_.SubTitle().isEmpty() ? action_.FileName() : action_.SubTitle()).toUtf8();
        const QString creator = operatorName();
        author_ = (creator.isEmpty() ? QCoreApplication::applicationName() : creator).toUtf8();
        lxw_doc_properties properties = {};
        properties.title = title_.data();
        properties.subject = subject_.data();
        properties.author = author_.data();
        workbook_set_properties(workbook_, &properties);
    }

    void prepareColumns()
    {
        titleFormat_ = workbook_add_format(workbook_);
        format_set_bold(titleFormat_);
        format_set_font_size(titleFormat_, 14);
        format_set_align(titleFormat_, LXW_ALIGN_CENTER);
        subTitleFormat_ = workbook_add_format(workbook_);
        format_set_align(subTitleFormat_, LXW_ALIGN_CENTER);
        headerFormat_ = workbook_add_format(workbook_);
        format_set_bold(headerFormat_);
        format_set_align(headerFormat_, LXW_ALIGN_CENTER);
        format_set_bg_color(headerFormat_, 0xE8E8E8);
        format_set_border(headerFormat_, LXW_BORDER_THIN);
        totalsFormat_ = workbook_add_format(workbook_);
        format_set_bold(totalsFormat_);
        exactTextFormat_ = workbook_add_format(workbook_);
        format_set_align(exactTextFormat_, LXW_ALIGN_RIGHT);
        exactTotalFormat_ = workbook_add_format(workbook_);
        format_set_bold(exactTotalFormat_);
        format_set_align(exactTotalFormat_, LXW_ALIGN_RIGHT);
        dateFormat_ = workbook_add_format(workbook_);
        format_set_num_format(dateFormat_, "yyyy-mm-dd");
        dateTimeFormat_ = workbook_add_format(workbook_);
        format_set_num_format(dateTimeFormat_, "yyyy-mm-dd hh:mm:ss");
        const TRecordSet &records = *action_.Grid()->DataSet()->Recordset();
        for (TColumnEh *column : columns_) {
            const TRecordColumn &values = records.Column(column->Field()->Index());
            CellRead read = cellRead(*column, values);
            if (read == CellRead::DateTime && midnightsOnly(records, values))
                read = CellRead::Date;
            exportColumns_.push_back({column, &values, read, cellFormat(*column, read),
                                      read == CellRead::Code ? codeTexts(*column) : std::vector<CodeText>()});
        }
    }

    lxw_format *cellFormat(const TColumnEh &column, CellRead read)
    {
        switch (read) {
        case CellRead::Date: return dateFormat_;
        case CellRead::DateTime: return dateTimeFormat_;
        case CellRead::Shown:
        case CellRead::Text:
        case CellRead::Code: return nullptr;
        case CellRead::Whole:
        case CellRead::Decimal:
        case CellRead::Float: break;
        }
        const QString displayFormat = column.Field()->DisplayFormat();
        if (!action_.UseDisplayFormat() || displayFormat.isEmpty())
            return nullptr;
        // One format per number format: the writer looks a format that equals an earlier one
        // up again on every cell.
        const std::string code = excelNumberFormat(displayFormat);
        lxw_format *&format = numberFormats_[code];
        if (!format) {
            format = workbook_add_format(workbook_);
            format_set_num_format(format, code.c_str());
        }
        return format;
    }

    WriteResult writeRows(WorkProgress &progress)
    {
        const TRecordSet &records = *action_.Grid()->DataSet()->Recordset();
        const auto headerRow = lxw_row_t(titleRows());
        const int perSheet = std::max(1, action_.MaxSheetRows() - int(headerRow) - 1);
        int sheetNo = 0;
        lxw_row_t row = 0;
        for (int recNo = 1; recNo <= records.RecordCount() || sheetNo == 0; ++recNo) {
            if ((recNo - 1) % perSheet == 0) {
                if (sheetNo > 0)
                    finishSheet(row - 1);
                if (!beginSheet(++sheetNo))
                    return {false, QStringLiteral("无法在工作簿中添加第 %1 个工作表。").arg(sheetNo)};
                row = headerRow + 1;
            }
            if (recNo > records.RecordCount())
                break;
            const TBookmark id = records.RowAt(recNo);
            for (std::size_t c = 0; c < exportColumns_.size(); ++c)
                writeCell(row, lxw_col_t(c), exportColumns_[c], recNo, id);
            ++row;
            if (!progress.Step(recNo))
                return {true, QString()};
        }
        finishSheet(row - 1);
        writeTotals(row);
        return {};
    }

    // Under the last record, outside the filter range: the totals as numbers in the column's
    // format, the caption with the count as text.
    void writeTotals(lxw_row_t row)
    {
        const DBGridEhFooter *totals = totalsOf(*action_.Grid());
        if (!totals)
            return;
        for (std::size_t c = 0; c < exportColumns_.size(); ++c) {
            const int dataCol = exportColumns_[c].column->Index();
            const std::optional<QString> sum = totals->Sum(dataCol);
            if (sum && !sum->isEmpty()) {
                writeExact(row, lxw_col_t(c), exportColumns_[c], *sum, totals->Text(dataCol), exactTotalFormat_);
                continue;
            }
            // The grid may show its caption under a column that is not exported (the ticks).
            const QString text = c == 0 ? totals->CaptionText() : totals->Text(dataCol);
            if (!text.isEmpty())
                worksheet_write_string(sheet_, row, lxw_col_t(c), text.toUtf8().constData(), totalsFormat_);
        }
    }

    // A sheet with the title lines, the frozen header row and the column widths.
    bool beginSheet(int sheetNo)
    {
        sheet_ = workbook_add_worksheet(workbook_, sheetName(action_.Title(), sheetNo).c_str());
        if (!sheet_)
            return false;
        const auto lastCol = lxw_col_t(exportColumns_.size() - 1);
        lxw_row_t row = 0;
        if (action_.ExportTitle()) {
            writeTitleLine(row++, lastCol, action_.Title(), titleFormat_);
            if (!action_.SubTitle().isEmpty())
                writeTitleLine(row++, lastCol, action_.SubTitle(), subTitleFormat_);
        }
        for (std::size_t c = 0; c < exportColumns_.size(); ++c) {
            const TColumnEh &column = *exportColumns_[c].column;
            // Grid pixels to character widths of the default font.
            worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), std::max(8.0, column.Width() / 7.0), nullptr);
            worksheet_write_string(sheet_, row, lxw_col_t(c), headerText(column).toUtf8().constData(), headerFormat_);
        }
        worksheet_freeze_panes(sheet_, row + 1, 0);
        worksheet_repeat_rows(sheet_, row, row);
        return true;
    }

    void finishSheet(lxw_row_t lastRow)
    {
        const auto headerRow = lxw_row_t(titleRows());
        worksheet_autofilter(sheet_, headerRow, 0, lastRow, lxw_col_t(exportColumns_.size() - 1));
    }

    void writeTitleLine(lxw_row_t row, lxw_col_t lastCol, const QString &text, lxw_format *format)
    {
        const QByteArray utf8 = text.toUtf8();
        if (lastCol > 0)
            worksheet_merge_range(sheet_, row, 0, row, lastCol, utf8.constData(), format);
        else
            worksheet_write_string(sheet_, row, 0, utf8.constData(), format);
    }

    // id: the record's row in the record set, read directly where the column allows.
    void writeCell(lxw_row_t row, lxw_col_t col, const ExportColumn &column, int recNo, TBookmark id)
    {
        const TRecordColumn &values = *column.values;
        if (column.read == CellRead::Shown) {
            const QByteArray shown = column.column->DisplayText(recNo).toUtf8();
            writeText(row, col, {shown.constData(), std::size_t(shown.size())});
            return;
        }
        // A Null code reads as the empty key.
        if (column.read != CellRead::Code && values.IsNull(id))
            return;
        switch (column.read) {
        case CellRead::Text:
            writeText(row, col, values.TextBytesAt(id));
            break;
        case CellRead::Code:
            writeText(row, col, codeText(column, id));
            break;
        case CellRead::Whole: {
            const std::int64_t value = wholeValue(values, id);
            if (magnitude(value) < kDoubleDigits)
                worksheet_write_number(sheet_, row, col, double(value), column.format);
            else
                writeExact(row, col, column, QString::number(value), column.column->DisplayText(recNo), exactTextFormat_);
            break;
        }
        case CellRead::Decimal: {
            const TBcd value{values.IntAt(id), values.Scale()};
            if (magnitude(value.Unscaled) < kDoubleDigits)
                worksheet_write_number(sheet_, row, col, value.ToDouble(), column.format);
            else
                writeExact(row, col, column, value.ToString(), column.column->DisplayText(recNo), exactTextFormat_);
            break;
        }
        case CellRead::Float:
            worksheet_write_number(sheet_, row, col, values.FloatAt(id), column.format);
            break;
        case CellRead::Date:
        case CellRead::DateTime: {
            lxw_datetime when = column.read == CellRead::DateTime || values.Def().DataType == TFieldType::ftDateTime
                                    ? excelDateTime(values.IntAt(id))
                                    : excelDate(values.IntAt(id));
            worksheet_write_datetime(sheet_, row, col, &when, column.format);
            break;
        }
        case CellRead::Shown:
            break;
        }
    }

    // A number while a double keeps it whole; a longer one goes in exactly, as the text the
    // list shows for it, right-aligned like the numbers, and is counted.
    void writeExact(lxw_row_t row, lxw_col_t col, const ExportColumn &column, const QString &decimal,
                    const QString &shown, lxw_format *textFormat)
    {
        if (significantDigits(decimal) <= 15) {
            worksheet_write_number(sheet_, row, col, decimal.toDouble(), column.format);
            return;
        }
        worksheet_write_string(sheet_, row, col, shown.toUtf8().constData(), textFormat);
        ++exactTexts_;
    }

    // The shown text of a code: its pick text, else the code itself.
    std::string_view codeText(const ExportColumn &column, TBookmark id)
    {
        // A Null code reads as the empty key.
        const std::string_view key = column.values->IsNull(id) ? std::string_view() : codeKey(*column.values, id);
        for (const CodeText &code : column.codes) {
            if (std::string_view(code.key.constData(), std::size_t(code.key.size())) == key)
                return {code.shown.constData(), std::size_t(code.shown.size())};
        }
        return key;
    }

    // A code's text, as the grid compares it with the keys.
    std::string_view codeKey(const TRecordColumn &values, TBookmark id)
    {
        if (values.StorageKind() == TRecordColumn::Storage::Text)
            return values.TextBytesAt(id);
        const auto end = std::to_chars(number_, number_ + sizeof number_, wholeValue(values, id)).ptr;
        return {number_, std::size_t(end - number_)};
    }

    // An empty text leaves the cell empty.
    void writeText(lxw_row_t row, lxw_col_t col, std::string_view text)
    {
        if (text.empty())
            return;
        text_.assign(text); // the writer takes a terminated string
        worksheet_write_string(sheet_, row, col, text_.c_str(), nullptr);
    }

    const TRepExportExcel &action_;
    const std::vector<TColumnEh *> &columns_;
    std::vector<ExportColumn> exportColumns_;
    std::map<std::string, lxw_format *> numberFormats_;
    std::string text_;
    char number_[24] = {};
    QByteArray title_;
    QByteArray subject_;
    QByteArray author_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *titleFormat_ = nullptr;
    lxw_format *subTitleFormat_ = nullptr;
    lxw_format *headerFormat_ = nullptr;
    lxw_format *totalsFormat_ = nullptr;
    lxw_format *exactTextFormat_ = nullptr;
    lxw_format *exactTotalFormat_ = nullptr;
    int exactTexts_ = 0;
    lxw_format *dateFormat_ = nullptr;
    lxw_format *dateTimeFormat_ = nullptr;
};

} // namespace

WriteResult WriteWorkbook(const TRepExportExcel &action, const std::vector<TColumnEh *> &columns,
                          const QString &path, WorkProgress &progress)
{
    return WorkbookWriter(action, columns).Write(path, progress);
}

} // namespace GridExport
