#include "Vyexportutils.h"

#include "DBGridEhFooter.h"
#include "DecimalText.h"

#include "HostSeams.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TRecordColumn.h"
#include "TRecordSet.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

const QString kExportCaption = QStringLiteral("导出");
const QString kPrintCaption = QStringLiteral("打印");
constexpr int kMessageError = 16;
constexpr int kMessageWarning = 48;
constexpr int kMessageInformation = 64;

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

// The name of the host's current user from the user list, else the user's code.
QString operatorName()
{
    THostApplication *host = HostApplication();
    if (!host)
        return {};
    const QString user = host->CurrentUser();
    QStringList codes;
    QStringList names;
    FillDictionaryToItems(QStringLiteral("用户列表"), codes, names);
    const qsizetype at = codes.indexOf(user);
    return at >= 0 && at < names.size() && !names[at].isEmpty() ? names[at] : user;
}

// The window that the progress dialog belongs to: a print preview while it lays pages out,
// else the grid's window.
QWidget *progressParent(const TDBGridEh &grid)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : grid.window();
}

// The progress dialog of one run. Step reports the work done and answers false once the user
// has cancelled; it repaints only about a hundred times in a run, whatever its length.
class WorkProgress
{
public:
    WorkProgress(TRepExportAction &action, const QString &caption, const QString &label, int total)
        : action_(action),
          dialog_(label, QStringLiteral("取消"), 0, std::max(total, 1), progressParent(*action.Grid())),
          total_(total),
          step_(std::max(1, total / 100))
    {
        dialog_.setObjectName(QStringLiteral("ExportProgress"));
        dialog_.setWindowTitle(caption);
        // Application-modal: while it handles its events, no input reaches the grid, the
        // list or a preview that would start the work again.
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setAutoReset(false);
        dialog_.setMinimumDuration(400);
        dialog_.setValue(0);
    }

    bool Step(int done)
    {
        if (done >= next_ || done >= total_) {
            next_ = done + step_;
            // A shown, modal dialog handles its events here: it is painted and its Cancel works.
            dialog_.setValue(done);
            if (action_.OnProgress)
                action_.OnProgress(done, total_);
        }
        return !dialog_.wasCanceled();
    }

private:
    TRepExportAction &action_;
    QProgressDialog dialog_;
    int total_;
    int step_;
    int next_ = 0;
};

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

// The grid's totals row when it shows one.
const DBGridEhFooter *totalsOf(const TDBGridEh &grid)
{
    const DBGridEhFooter *footer = DBGridEhFooter::Of(&grid);
    return footer && footer->HasAmounts() ? footer : nullptr;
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

struct WriteResult
{
    bool cancelled = false;
    QString error; // empty on success
    int exactTexts = 0; // numbers written as text, too long for a cell's number
};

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

QString safeFileName(QString name)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([/\\:*?"<>|])"));
    return name.replace(unsafe, QStringLiteral("_"));
}

// Puts the finished part file in the target's place in one step, with the permissions of
// the file it replaces (a new file gets the usual ones, not the part file's private ones).
QString replaceFile(const QString &part, const QString &target)
{
    const QFile::Permissions permissions = QFile::exists(target)
        ? QFile::permissions(target)
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(part, permissions);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (!error)
        return {};
    return QStringLiteral("无法写入文件“%1”：%2").arg(target, QString::fromLocal8Bit(error.message()));
}

// --- printout -------------------------------------------------------------------------------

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
            vyMsgBox(QStringLiteral("无法开始打印“%1”。").arg(action_.Title()), kPrintCaption, kMessageError);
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

QString PrintFontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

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
    : TRepExportAction(owner),
      maxSheetRows_(LXW_ROW_MAX)
{
}

void TRepExportExcel::TellExported(const QString &path, int exactTexts) const
{
    QString text = QStringLiteral("已导出到“%1”。").arg(QDir::toNativeSeparators(path));
    if (exactTexts > 0)
        text += QStringLiteral("\n\n有 %1 个数值超过 15 位有效数字，表格程序的数字存不下，"
                               "已按列表所示原样写成右对齐的文本；这些单元格不参与表格程序的计算。")
                    .arg(exactTexts);
    const int answer = vyMsgBox(text, kExportCaption, kMessageInformation | Seams::kOfferOpen);
    if (answer == Seams::kOpenFile)
        Seams::OpenUrl(QUrl::fromLocalFile(path));
    else if (answer == Seams::kOpenFolder)
        Seams::OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool TRepExportExcel::Execute()
{
    if (!CheckGrid(kExportCaption))
        return false;
    const std::vector<TColumnEh *> columns = visibleColumns(*Grid());
    QString path = Seams::ChooseSaveFile(Grid(), safeFileName(fileName_) + QStringLiteral(".xlsx"),
                                         QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    WriteResult result;
    {
        QTemporaryFile part(path + QStringLiteral(".XXXXXX"));
        if (!part.open()) {
            result.error = QStringLiteral("无法创建文件“%1”：%2").arg(path, part.errorString());
        } else {
            const QString partPath = part.fileName();
            part.close();
            WorkProgress progress(*this, kExportCaption, QStringLiteral("正在导出，请稍候……"), Grid()->DataSet()->RecordCount());
            result = WorkbookWriter(*this, columns).Write(partPath, progress);
            if (!result.cancelled && result.error.isEmpty())
                result.error = replaceFile(partPath, path);
            part.setAutoRemove(result.cancelled || !result.error.isEmpty());
        }
    }
    if (!result.error.isEmpty())
        vyMsgBox(result.error, kExportCaption, kMessageError);
    else if (!result.cancelled)
        TellExported(path, result.exactTexts);
    return !result.cancelled && result.error.isEmpty();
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
    TablePrinter table(*this, columns);
    bool completed = false;
    // A preview lays the pages out again when its settings change; the last run counts.
    const bool printed = Seams::Print(
        Grid(), Title(), [&table](QPrinter &printer) { table.Prepare(printer); },
        [&table, &completed](QPrinter &printer) { completed = table.Paint(printer); });
    return printed && completed;
}
