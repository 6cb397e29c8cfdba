/*
 * Reads an exported file back into records and sends them in a single service call. The
 * constructor takes the columns from the grid; ReadLines finds the header row and the position of
 * each column, and ReadLine turns a line into a one-record set that FKind.RowDocument makes into a
 * save document. Run joins the steps: choose, read, preview, and Write after the user's OK.
 * FColumns sets the order throughout, so captions, alignments, positions and shown texts match by
 * index.
 */
#include "TRecordImport.h"

#include "FormatFloat.h"
#include "HostSeams.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "TImportTable.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "TXlsxReader.h"
#include "Vyfuncs.h"

#include <QDate>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cmath>
#include <optional>
#include <sstream>

namespace {

// The header is looked for among the first rows: above it the export writes its title lines.
constexpr int kHeaderSearchRows = 30;
// The bound of the dialogs' money edits.
constexpr double kMaxAmount = 99999999999.99;

// The name's prefix decides both the type of the record's field and how ReadLine reads the cell. A
// field with another prefix is text and cannot fail to read.
TFieldType fieldType(const QString &field)
{
    if (field.startsWith(QLatin1String("d_"), Qt::CaseInsensitive))
        return TFieldType::ftDate;
    if (field.startsWith(QLatin1String("en_"), Qt::CaseInsensitive))
        return TFieldType::ftFloat;
    if (field.startsWith(QLatin1String("l_"), Qt::CaseInsensitive))
        return TFieldType::ftInteger;
    return TFieldType::ftString;
}

std::optional<QDate> readDate(const QString &text)
{
    // The first format that fits wins. A time of day is accepted and dropped: 2024-01-05 13:30:00
    // gives 2024-01-05.
    for (const char *format : {"yyyy-MM-dd", "yyyyMMdd", "yyyy/M/d", "yyyy-M-d", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime read = QDateTime::fromString(text, QLatin1String(format));
        if (read.isValid())
            return read.date();
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// An amount as the export writes it: a number, or the exact text of a long one (with
// thousands separators); at most two decimals that are not zero.
std::optional<double> readAmount(const QString &text, QString &problem)
{
    QString plain = text;
    plain.remove(u',');
    if (plain.isEmpty())
        return 0.0;
    bool ok = false;
    double value = plain.toDouble(&ok);
    if (!ok) {
        problem = QStringLiteral("不是金额");
        return std::nullopt;
    }
    // A workbook's number carries its binary rounding ("850721.6899999999"): only cents that
    // differ by more than that are a third decimal.
    const double cents = value * 100;
    // 850721.6899999999 is about 0.00000001 cents off a whole cent and passes; 12.345 is half a
    // cent off and is refused. Above 1,000,000.00 the relative part exceeds 1e-6 and takes over,
    // because a double's rounding error grows with the amount.
    if (std::abs(cents - std::round(cents)) > std::max(1e-6, std::abs(cents) * 1e-14)) {
        problem = QStringLiteral("多于两位小数");
        return std::nullopt;
    }
    // Drops the tolerated remainder, so 850721.6899999999 is handed on as 850721.69. The range
    // check comes after it and so judges the rounded amount.
    value = std::round(value * 100) / 100;
    if (std::abs(value) > kMaxAmount) {
        problem = QStringLiteral("超出可录入的范围（最多 11 位整数）");
        return std::nullopt;
    }
    return value;
}

// Parses the row's document and copies its root element with everything below it, so the copy
// outlives the local row and a declaration in front of it is left behind.
void appendDocument(pugi::xml_node root, const QString &document)
{
    pugi::xml_document row;
    const QByteArray utf8 = document.toUtf8();
    if (row.load_buffer(utf8.constData(), std::size_t(utf8.size())))
        root.append_copy(row.document_element());
}

} // namespace

TRecordImport::TRecordImport(const TDBGridEh *grid, TKind kind) : FKind(std::move(kind))
{
    // In the grid's order, which is the file's: the preview reads like the list.
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        // Keys and picks are the grid's code list: the stored codes and the texts shown for them,
        // paired by index.
        const TColumnEh *column = grid->Columns()[i];
        if (FKind.Fields.contains(column->FieldName(), Qt::CaseInsensitive))
            FColumns.append({column->FieldName(), column->Title().Caption(), column->KeyList(), column->PickList(),
                             column->Alignment()});
    }
    // ReadLine builds its record from FColumns, so a field without a column would be lacking in
    // each record the dialog reads. This is a mistake in the kind's setup, not in a file, hence
    // not an EWorkbookError.
    if (FColumns.size() != FKind.Fields.size())
        throw std::logic_error("an imported field has no column in the grid");
}

QStringList TRecordImport::Captions() const
{
    QStringList captions;
    for (const TColumn &column : FColumns)
        captions.append(column.Caption);
    return captions;
}

QVector<Qt::Alignment> TRecordImport::Alignments() const
{
    QVector<Qt::Alignment> alignments;
    for (const TColumn &column : FColumns)
        alignments.append(column.Alignment);
    return alignments;
}

QVector<TImportRow> TRecordImport::ReadRows(const QString &path) const
{
    return ReadLines(TImportTable::Read(path));
}

QVector<TImportRow> TRecordImport::ReadLines(const QVector<TImportLine> &lines) const
{
    // The header row: the first that holds every caption; the best one names what it lacks.
    qsizetype header = -1;
    // Starting with all captions means a row must hold at least one to count as best, and on a tie
    // the earlier row stays. With captions A, B and C, a row holding A and B leaves C for the
    // message; if no row holds any, the message names all three.
    QStringList missing = Captions();
    QVector<int> positions;
    for (qsizetype i = 0; i < lines.size() && i < kHeaderSearchRows && header < 0; ++i) {
        QStringList cells;
        for (const QString &cell : lines[i].Cells)
            cells.append(cell.trimmed());
        QStringList lacking;
        QVector<int> found;
        for (const QString &caption : Captions()) {
            // Columns may stand in any order and others may lie between them, since each is found
            // by caption. Where a caption occurs twice the first one counts.
            found.append(int(cells.indexOf(caption)));
            if (found.last() < 0)
                lacking.append(caption);
        }
        if (lacking.size() < missing.size()) {
            missing = lacking;
            positions = found;
        }
        if (lacking.isEmpty())
            header = i;
    }
    if (header < 0)
        throw EWorkbookError(QStringLiteral("文件中找不到导出格式的表头，缺少列：%1。").arg(missing.join(QStringLiteral("、"))));
    QVector<TImportRow> rows;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const TImportLine &line = lines[i];
        // Blank lines are passed over and do not end the data; FileRow keeps the file's own
        // numbering across the gap.
        if (line.IsEmpty())
            continue;
        // The export's totals row ends the records.
        if (line.Cells.value(0).trimmed().startsWith(QStringLiteral("合计")) ||
            line.Cells.value(1).trimmed().startsWith(QStringLiteral("合计")))
            break;
        rows.append(ReadLine(line, positions));
    }
    return rows;
}

TImportRow TRecordImport::ReadLine(const TImportLine &line, const QVector<int> &positions) const
{
    TImportRow row;
    row.FileRow = line.FileRow;
    // The fields are added in FColumns order, so the index f below means the same column in
    // FColumns, in positions and in the record.
    auto record = std::make_shared<TRecordSet>();
    for (const TColumn &column : FColumns) {
        TFieldDef def;
        def.Name = column.Field;
        def.DataType = fieldType(column.Field);
        record->AddField(def);
    }
    const TBookmark bookmark = record->AppendRecord();
    for (int f = 0; f < FColumns.size(); ++f) {
        const TColumn &column = FColumns[f];
        // value() gives an empty text when the line is shorter than the header. The raw text is
        // what the preview shows and what text fields keep; the trimmed one is used for reading
        // codes, dates and numbers.
        const QString raw = line.Cells.value(positions[f]);
        const QString text = raw.trimmed();
        row.Shown.append(raw);
        QVariant value;
        QString problem;
        if (!column.Keys.isEmpty() && column.Keys.size() == column.Picks.size()) {
            // The shown text is tried before the code itself. With keys 1, 2 and picks Buy, Sell,
            // both Sell and 2 give 2, and Hold is a problem. Should one code's text equal another
            // code, the text wins.
            const qsizetype pick = column.Picks.indexOf(text);
            const QString key = pick >= 0 ? column.Keys[pick] : column.Keys.contains(text) ? text : QString();
            if (key.isEmpty())
                problem = text.isEmpty() ? QStringLiteral("为空") : QStringLiteral("无法识别");
            value = key;
        } else if (fieldType(column.Field) == TFieldType::ftDate) {
            const std::optional<QDate> date = readDate(text);
            if (!date)
                problem = text.isEmpty() ? QStringLiteral("为空") : QStringLiteral("不是日期");
            else
                value = *date;
        } else if (fieldType(column.Field) == TFieldType::ftFloat) {
            if (const std::optional<double> amount = readAmount(text, problem)) {
                value = *amount;
                // The preview shows the amount as it was read, not as typed, so an empty cell
                // appears there as a formatted zero.
                if (!FKind.MoneyFormat.isEmpty())
                    row.Shown.last() = FormatFloat(FKind.MoneyFormat, *amount);
            }
        } else if (fieldType(column.Field) == TFieldType::ftInteger) {
            bool whole = false;
            // Fails for a fraction and also for a number beyond the range of int.
            value = text.toInt(&whole);
            if (!whole)
                problem = text.isEmpty() ? QStringLiteral("为空") : QStringLiteral("无法识别");
        } else {
            value = raw;
        }
        if (!problem.isEmpty()) {
            row.Problems.append(text.isEmpty() ? column.Caption + problem
                                               : QStringLiteral("%1“%2”%3").arg(column.Caption, text, problem));
            // Goes on with the next column, so the user sees all of the row's unreadable cells at
            // once.
            continue;
        }
        record->SetValue(bookmark, f, value);
    }
    // Values that do not read are not handed on: the dialog would only refuse them again.
    if (row.Problems.isEmpty())
        row.Document = FKind.RowDocument(record, row.Problems);
    // RowDocument may return a document and still report problems. Clearing it keeps the rule that
    // a row has either problems or a document to send.
    if (!row.Problems.isEmpty())
        row.Document.clear();
    return row;
}

// The empty list covers a cancelled choice, an unreadable file, a declined preview and a failed
// write alike; the user has already been told of a failure when it returns.
QStringList TRecordImport::Run(QWidget *parent) const
{
    const QString caption = QStringLiteral("导入%1").arg(FKind.Noun);
    const QString path = Seams::ChooseOpenFile(parent, caption, QStringLiteral("导出的工作簿 (*.xlsx *.csv)"));
    if (path.isEmpty())
        return {};
    QVector<TImportRow> rows;
    try {
        rows = ReadRows(path);
    } catch (const EWorkbookError &e) {
        // Only a file that cannot be read is handled here; other exceptions pass to the caller.
        vyMsgBox(e.Message(), caption, mbWarning);
        return {};
    }
    TImportPreviewForm preview(FKind.Noun, QFileInfo(path).fileName(), Captions(), Alignments(), rows, parent);
    if (preview.ShowModal() != mrOk)
        return {};
    return Write(rows);
}

QStringList TRecordImport::Write(const QVector<TImportRow> &rows) const
{
    const QString caption = QStringLiteral("导入%1").arg(FKind.Noun);
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Import");
    root.append_attribute("service").set_value(FKind.AddService.toUtf8().constData());
    QStringList numbers;
    for (const TImportRow &row : rows) {
        numbers.append(QString::number(row.FileRow));
        appendDocument(root, row.Document);
    }
    // Gives the file's row numbers in the order of the child elements, for example 5,6,8 when row
    // 7 was blank, so a position in the document can be traced back to its row.
    root.append_attribute("rows").set_value(numbers.join(u',').toUtf8().constData());
    std::ostringstream text;
    // Printing the element rather than the document leaves out an XML declaration, and format_raw
    // adds no indentation or line breaks.
    document.document_element().print(text, "", pugi::format_raw);
    const TServiceCall call(QStringLiteral("CWQQ_Import"), QString::fromStdString(text.str()));
    if (!call.Ok()) {
        vyMsgBox(call.Error().isEmpty() ? QStringLiteral("导入没有完成，没有写入任何记录。") : call.Error(), caption,
                 mbWarning);
        return {};
    }
    vyMsgBox(QStringLiteral("已导入 %1 条%2（文件第 %3 行至第 %4 行）。")
                 .arg(call.Result())
                 .arg(FKind.Noun, numbers.first(), numbers.last()),
             caption, mbInformation);
    // SkipEmptyParts turns an empty answer into an empty list instead of a list with one empty
    // key.
    return call.Data().toString().split(u',', Qt::SkipEmptyParts);
}
