/*
 * Opens a workbook as a zip archive and turns its XML parts into cells. The constructor reads the
 * relationships, sheet list, shared strings and styles once and keeps them as lookup tables.
 * Sheets are not kept: Rows inflates and parses the worksheet on each call, and Cell goes through
 * Rows. Archive content is read through Part, which enforces the size limits and adds to a running
 * total that lasts as long as the reader.
 */
#include "TXlsxReader.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <memory>

namespace {

struct TZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};

QString text(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.text().get());
}

// The text of a string item: its <t>, or the <t> of each of its rich-text runs.
QString stringItem(const pugi::xml_node &item)
{
    // A direct <t> wins; otherwise the runs are joined in order, and an item with neither gives an
    // empty string.
    if (item.child("t"))
        return text(item.child("t"));
    QString joined;
    for (const pugi::xml_node &run : item.children("r"))
        joined += text(run.child("t"));
    return joined;
}

// The built-in number formats that a writer may use without declaring them.
QString builtInFormat(int id)
{
    static const QMap<int, QString> formats = {{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
                                               {14, "yyyy-mm-dd"}, {22, "yyyy-mm-dd hh:mm"}};
    // An id that is not listed yields a text such as "built-in 9", so the format is never empty.
    return formats.value(id, QStringLiteral("built-in %1").arg(id));
}

// "AB12" -> 27 (0-based column); -1 when it is no cell reference.
int columnOf(const QString &ref)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        // Letters count as base-26 digits from 1 to 26: for "AB", A gives 1, B gives 1 * 26 + 2 =
        // 28, and the return subtracts 1 to make 27.
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Stopping at the fourth letter keeps the int from overflowing on a long run of letters.
        // Three letters reach at most 18277, so callers still need their own column limit.
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

} // namespace

bool TXlsxCell::IsDate() const
{
    if (!IsNumber || Value.isEmpty())
        return false;
    // Quoted texts and [colour]/[locale] sections say nothing about the kind.
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.)"));
    QString code = NumberFormat;
    // Without this the d in "[Red]0.00" would make a plain number look like a date. A format with
    // only hours and minutes has neither y nor d and is not a date here.
    code.remove(noise);
    return code.contains(u'y', Qt::CaseInsensitive) || code.contains(u'd', Qt::CaseInsensitive);
}

TXlsxReader::TXlsxReader(const QString &path)
    : path_(path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw EWorkbookError(QStringLiteral("找不到文件“%1”。").arg(path));
    if (file.size() > kMaxFileBytes)
        throw EWorkbookError(QStringLiteral("文件“%1”超过 %2 MB，不能导入。").arg(file.fileName()).arg(kMaxFileBytes >> 20));
    auto parse = [this](pugi::xml_document &doc, const QString &name) {
        const QByteArray utf8 = Part(name).toUtf8();
        if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size())))
            throw EWorkbookError(QStringLiteral("工作簿中的“%1”不是有效的 XML，文件已损坏。").arg(name));
    };
    // The relationships come first because the sheet list names its parts only by relationship id.
    pugi::xml_document rels;
    parse(rels, QStringLiteral("xl/_rels/workbook.xml.rels"));
    QMap<QString, QString> targets;
    for (const pugi::xml_node &rel : rels.child("Relationships").children("Relationship"))
        targets[QString::fromUtf8(rel.attribute("Id").value())] = QString::fromUtf8(rel.attribute("Target").value());
    pugi::xml_document workbook;
    parse(workbook, QStringLiteral("xl/workbook.xml"));
    for (const pugi::xml_node &sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        // sheetNames_ and sheetParts_ grow together, so one position serves both.
        sheetNames_.append(QString::fromUtf8(sheet.attribute("name").value()));
        const QString target = targets.value(QString::fromUtf8(sheet.attribute("r:id").value()));
        // A target is relative to xl/ unless it starts with a slash: "worksheets/sheet1.xml" and
        // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
        sheetParts_.append(target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target);
    }
    // Shared strings are optional, and Part throws for a part the archive lacks, so they are read
    // only when a relationship lists them. The styles below have no such test and must be present.
    if (targets.values().contains(QStringLiteral("sharedStrings.xml"))) {
        pugi::xml_document strings;
        parse(strings, QStringLiteral("xl/sharedStrings.xml"));
        for (const pugi::xml_node &item : strings.child("sst").children("si"))
            sharedStrings_.append(stringItem(item));
    }
    pugi::xml_document styles;
    parse(styles, QStringLiteral("xl/styles.xml"));
    const pugi::xml_node styleSheet = styles.child("styleSheet");
    for (const pugi::xml_node &format : styleSheet.child("numFmts").children("numFmt"))
        formatCodes_[format.attribute("numFmtId").as_int()] = QString::fromUtf8(format.attribute("formatCode").value());
    // A cell's s attribute is a position in this list, so each xf adds an entry to both lists,
    // even when it has no alignment.
    for (const pugi::xml_node &xf : styleSheet.child("cellXfs").children("xf")) {
        styleFormats_.append(xf.attribute("numFmtId").as_int());
        styleAlignments_.append(QString::fromUtf8(xf.child("alignment").attribute("horizontal").value()));
    }
}

QString TXlsxReader::Part(const QString &name) const
{
    // Each call opens the archive anew; the unique_ptr closes it on every way out, including the
    // throws below.
    const std::unique_ptr<void, TZipCloser> zip(unzOpen64(path_.toUtf8().constData()));
    if (!zip)
        throw EWorkbookError(QStringLiteral("“%1”不是 .xlsx 工作簿。").arg(QFileInfo(path_).fileName()));
    if (unzLocateFile(zip.get(), name.toUtf8().constData(), 1) != UNZ_OK || unzOpenCurrentFile(zip.get()) != UNZ_OK)
        throw EWorkbookError(QStringLiteral("工作簿缺少“%1”，不是完整的 .xlsx 文件。").arg(name));
    QByteArray content;
    char buffer[65536];
    int n = 0;
    // The sizes the archive declares are not trusted: what is inflated is counted.
    while ((n = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0) {
        content.append(buffer, n);
        inflated_ += n;
        // Checked after each block of at most 64 KB, so a limit is overrun by no more than one
        // block. inflated_ is never reset, so reading the same part again counts again.
        if (content.size() > kMaxPartBytes || inflated_ > kMaxTotalBytes) {
            unzCloseCurrentFile(zip.get());
            throw EWorkbookError(QStringLiteral("工作簿解压后过大（超过 %1 MB），不能导入。").arg(kMaxTotalBytes >> 20));
        }
    }
    // A negative n is a read error. Closing after a full read also reports a checksum mismatch, so
    // both results are needed to accept the content.
    const bool intact = n == 0 && unzCloseCurrentFile(zip.get()) == UNZ_OK;
    if (!intact)
        throw EWorkbookError(QStringLiteral("工作簿中的“%1”无法解压，文件已损坏。").arg(name));
    return QString::fromUtf8(content);
}

QString TXlsxReader::SheetXml(int sheet) const
{
    if (sheet < 1 || sheet > sheetParts_.size())
        throw EWorkbookError(QStringLiteral("工作簿没有第 %1 个工作表。").arg(sheet));
    return Part(sheetParts_[sheet - 1]);
}

namespace {

TXlsxCell readCell(const pugi::xml_node &c, const QStringList &sharedStrings, const QMap<int, QString> &formatCodes,
                   const QVector<int> &styleFormats, const QStringList &styleAlignments)
{
    TXlsxCell cell;
    cell.Exists = true;
    const QString type = QString::fromUtf8(c.attribute("t").value());
    // A cell without a type counts as a number, even one that carries only a style and no value;
    // that is why IsDate also tests for an empty Value.
    cell.IsNumber = type.isEmpty() || type == QLatin1String("n");
    // For type "s" the <v> holds an index into the shared strings, and an index out of range gives
    // an empty text.
    if (type == QLatin1String("s"))
        cell.Value = sharedStrings.value(c.child("v").text().as_int());
    else if (type == QLatin1String("inlineStr"))
        cell.Value = stringItem(c.child("is"));
    else
        cell.Value = text(c.child("v"));
    const int style = c.attribute("s").as_int();
    const int formatId = style >= 0 && style < styleFormats.size() ? styleFormats[style] : 0;
    // A code declared in the workbook takes precedence over the built-in one with the same id.
    cell.NumberFormat = formatCodes.contains(formatId) ? formatCodes[formatId] : builtInFormat(formatId);
    cell.Alignment = styleAlignments.value(style);
    return cell;
}

} // namespace

TXlsxCell TXlsxReader::Cell(int sheet, const QString &ref) const
{
    // The whole sheet is parsed for one cell, so a caller that needs many cells does better to
    // call Rows once.
    const QVector<QVector<TXlsxCell>> rows = Rows(sheet);
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(ref);
    if (!match.hasMatch())
        return {};
    // "B5" becomes row 4 and column 1. A row number too large for int converts to 0, giving row -1
    // and thus an empty cell.
    const int row = match.captured(2).toInt() - 1;
    const int column = columnOf(match.captured(1));
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

QVector<QVector<TXlsxCell>> TXlsxReader::Rows(int sheet) const
{
    // A sheet has at most 1,048,576 rows and 16,384 columns; references beyond are refused
    // before anything is allocated for them.
    constexpr int kMaxRows = 1048576;
    constexpr int kMaxColumns = 16384;
    const QByteArray utf8 = SheetXml(sheet).toUtf8();
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size())))
        throw EWorkbookError(QStringLiteral("工作表“%1”不是有效的 XML，文件已损坏。").arg(sheetNames_.value(sheet - 1)));
    QVector<QVector<TXlsxCell>> rows;
    for (const pugi::xml_node &row : doc.child("worksheet").child("sheetData").children("row")) {
        // A row without a number follows the previous one.
        const int number = row.attribute("r").as_int(int(rows.size()) + 1);
        // Row numbers must rise: after row 5 the next must be at least 6, so a repeated or
        // backward row is refused instead of overwriting or cutting off earlier rows.
        if (number < int(rows.size()) + 1 || number > kMaxRows)
            throw EWorkbookError(QStringLiteral("工作表“%1”的行号 %2 无效。").arg(sheetNames_.value(sheet - 1)).arg(number));
        // Resizing fills skipped rows with empty ones. It must come before the reference below is
        // taken, since it may move the rows.
        rows.resize(number);
        QVector<TXlsxCell> &cells = rows[number - 1];
        for (const pugi::xml_node &c : row.children("c")) {
            const QString ref = QString::fromUtf8(c.attribute("r").value());
            // A cell without a reference goes right after the last column filled so far.
            const int column = ref.isEmpty() ? int(cells.size()) : columnOf(ref);
            if (column < 0 || column >= kMaxColumns)
                throw EWorkbookError(QStringLiteral("工作表“%1”的单元格“%2”无效。").arg(sheetNames_.value(sheet - 1), ref));
            // Grows only when needed, so cells may come in any order; a repeated column replaces
            // the earlier cell.
            if (column >= cells.size())
                cells.resize(column + 1);
            cells[column] = readCell(c, sharedStrings_, formatCodes_, styleFormats_, styleAlignments_);
        }
    }
    return rows;
}
