/*
 * Turns a picked file into lines of cell texts, whatever its format. Read checks that the file
 * exists and its size, then lets the suffix choose the workbook reader or ReadCsv, which works on
 * bytes and so needs no file. Both paths number lines from 1 and keep blank ones; the caller
 * decides with IsEmpty what to skip.
 */
#include "TImportTable.h"

#include "TXlsxReader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

QString cellText(const TXlsxCell &cell)
{
    // Day numbers count from 1899-12-30, so 45292 becomes 2024-01-01. The floor drops a time of
    // day stored as the fraction, and a date cell whose text is no number keeps that text.
    if (!cell.IsDate())
        return cell.Value;
    bool ok = false;
    const double days = cell.Value.toDouble(&ok);
    return ok ? QDate(1899, 12, 30).addDays(qint64(std::floor(days))).toString(QStringLiteral("yyyy-MM-dd")) : cell.Value;
}

QVector<TImportLine> readXlsx(const QString &path)
{
    const TXlsxReader workbook(path);
    if (workbook.SheetNames().isEmpty())
        throw EWorkbookError(QStringLiteral("工作簿中没有工作表。"));
    QVector<TImportLine> lines;
    const QVector<QVector<TXlsxCell>> rows = workbook.Rows(1);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        TImportLine line;
        line.FileRow = int(r + 1);
        for (const TXlsxCell &cell : rows[r])
            line.Cells.append(cellText(cell));
        lines.append(line);
    }
    return lines;
}

QString decode(const QByteArray &content)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (content.startsWith(bom))
        return QString::fromUtf8(content.mid(bom.size()));
    // UTF-8 goes first because its strict byte patterns rarely fit GB18030 text by chance.
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(content);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (gb.isValid()) {
        text = gb(content);
        if (!gb.hasError())
            return text;
    }
    throw EWorkbookError(QStringLiteral("CSV 文件的编码无法识别，请另存为 UTF-8 编码的 CSV。"));
}

} // namespace

bool TImportLine::IsEmpty() const
{
    // A line with no cells at all is empty too, since all_of holds for an empty range.
    return std::all_of(Cells.cbegin(), Cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
}

QVector<TImportLine> TImportTable::ReadCsv(const QByteArray &content)
{
    const QString text = decode(content);
    QVector<TImportLine> lines;
    TImportLine line;
    line.FileRow = 1;
    QString cell;
    bool quoted = false;
    bool cellStarted = false;
    const auto endCell = [&] {
        line.Cells.append(cell);
        cell.clear();
        cellStarted = false;
    };
    const auto endLine = [&] {
        endCell();
        lines.append(line);
        line = TImportLine();
        // Counts records, not line breaks: a break inside quotes leaves the number alone.
        line.FileRow = int(lines.size()) + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes commas and line breaks are text and a doubled quote stands for one, so
            // "a ""b"", c" is the single cell a "b", c.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"' && !cellStarted) {
            // A quote opens a quoted cell only as its first character; in 5"x it is plain text.
            quoted = true;
            cellStarted = true;
        } else if (c == u',') {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endLine();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        throw EWorkbookError(QStringLiteral("CSV 文件第 %1 行的引号没有结束，文件不完整。").arg(line.FileRow));
    // Keeps a last line that has no line break, even one holding just "", while a file ending in a
    // break gets no extra line.
    if (cellStarted || !cell.isEmpty() || !line.Cells.isEmpty())
        endLine();
    return lines;
}

QVector<TImportLine> TImportTable::Read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EWorkbookError(QStringLiteral("找不到文件“%1”。").arg(path));
    if (info.size() > TXlsxReader::kMaxFileBytes)
        throw EWorkbookError(QStringLiteral("文件“%1”超过 %2 MB，不能导入。").arg(info.fileName()).arg(TXlsxReader::kMaxFileBytes >> 20));
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return readXlsx(path);
    if (suffix == QLatin1String("csv")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EWorkbookError(QStringLiteral("文件“%1”无法打开：%2").arg(info.fileName(), file.errorString()));
        return ReadCsv(file.readAll());
    }
    throw EWorkbookError(QStringLiteral("只能导入 .xlsx 工作簿或 .csv 文件。"));
}
