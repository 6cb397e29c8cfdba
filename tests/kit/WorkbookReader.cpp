#include "WorkbookReader.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <pugixml.hpp>

namespace TestKit {

QString ReadWorkbookPart(const QString &xlsxPath, const QString &part)
{
    unzFile zip = unzOpen64(xlsxPath.toUtf8().constData());
    if (!zip) {
        ADD_FAILURE() << "not a workbook: " << xlsxPath.toStdString();
        return {};
    }
    QByteArray text;
    if (unzLocateFile(zip, part.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        unzCloseCurrentFile(zip);
    } else {
        ADD_FAILURE() << "workbook " << xlsxPath.toStdString() << " has no part " << part.toStdString();
    }
    unzClose(zip);
    return QString::fromUtf8(text);
}

namespace {

pugi::xml_document parse(const QString &xml)
{
    pugi::xml_document doc;
    const QByteArray utf8 = xml.toUtf8();
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size())))
        ADD_FAILURE() << "malformed workbook part: " << xml.left(200).toStdString();
    return doc;
}

QString text(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.text().get());
}

// The text of a string item: its <t>, or the <t> of each of its rich-text runs.
QString stringItem(const pugi::xml_node &item)
{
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
    static const QMap<int, QString> formats = {{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    return formats.value(id, QStringLiteral("built-in %1").arg(id));
}

} // namespace

WorkbookReader::WorkbookReader(const QString &xlsxPath)
    : path_(xlsxPath)
{
    const pugi::xml_document rels = parse(ReadWorkbookPart(path_, QStringLiteral("xl/_rels/workbook.xml.rels")));
    QMap<QString, QString> targets;
    for (const pugi::xml_node &rel : rels.child("Relationships").children("Relationship"))
        targets[QString::fromUtf8(rel.attribute("Id").value())] = QString::fromUtf8(rel.attribute("Target").value());
    const pugi::xml_document workbook = parse(ReadWorkbookPart(path_, QStringLiteral("xl/workbook.xml")));
    for (const pugi::xml_node &sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        sheetNames_.append(QString::fromUtf8(sheet.attribute("name").value()));
        const QString target = targets.value(QString::fromUtf8(sheet.attribute("r:id").value()));
        sheetParts_.append(target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target);
    }
    if (targets.values().contains(QStringLiteral("sharedStrings.xml"))) {
        const pugi::xml_document strings = parse(ReadWorkbookPart(path_, QStringLiteral("xl/sharedStrings.xml")));
        for (const pugi::xml_node &item : strings.child("sst").children("si"))
            sharedStrings_.append(stringItem(item));
    }
    const pugi::xml_document styles = parse(ReadWorkbookPart(path_, QStringLiteral("xl/styles.xml")));
    const pugi::xml_node styleSheet = styles.child("styleSheet");
    for (const pugi::xml_node &format : styleSheet.child("numFmts").children("numFmt"))
        formatCodes_[format.attribute("numFmtId").as_int()] = QString::fromUtf8(format.attribute("formatCode").value());
    for (const pugi::xml_node &xf : styleSheet.child("cellXfs").children("xf")) {
        styleFormats_.append(xf.attribute("numFmtId").as_int());
        styleAlignments_.append(QString::fromUtf8(xf.child("alignment").attribute("horizontal").value()));
    }
}

QString WorkbookReader::SheetXml(int sheet) const
{
    if (sheet < 1 || sheet > sheetParts_.size()) {
        ADD_FAILURE() << "workbook " << path_.toStdString() << " has no sheet " << sheet;
        return {};
    }
    return ReadWorkbookPart(path_, sheetParts_[sheet - 1]);
}

WorkbookCell WorkbookReader::Cell(int sheet, const QString &ref) const
{
    const pugi::xml_document doc = parse(SheetXml(sheet));
    const pugi::xml_node c = doc.select_node(QStringLiteral("//c[@r='%1']").arg(ref).toUtf8().constData()).node();
    WorkbookCell cell;
    if (!c)
        return cell;
    cell.Exists = true;
    const QString type = QString::fromUtf8(c.attribute("t").value());
    cell.IsNumber = type.isEmpty() || type == QLatin1String("n");
    if (type == QLatin1String("s"))
        cell.Value = sharedStrings_.value(c.child("v").text().as_int());
    else if (type == QLatin1String("inlineStr"))
        cell.Value = stringItem(c.child("is"));
    else
        cell.Value = text(c.child("v"));
    const int style = c.attribute("s").as_int();
    const int formatId = style < styleFormats_.size() ? styleFormats_[style] : 0;
    cell.NumberFormat = formatCodes_.contains(formatId) ? formatCodes_[formatId] : builtInFormat(formatId);
    cell.Alignment = styleAlignments_.value(style);
    return cell;
}

} // namespace TestKit
