#pragma once

// Reads an exported workbook back: the text of one part of the .xlsx package (e.g.
// "xl/workbook.xml"), and its sheets and cells as a spreadsheet program reads them.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace TestKit {

// The part's UTF-8 text; empty (and the test fails) when the file or the part is missing.
QString ReadWorkbookPart(const QString &xlsxPath, const QString &part);

struct WorkbookCell
{
    bool Exists = false;
    bool IsNumber = false; // stored as a number (dates too); otherwise text
    QString Value;         // the number as stored, or the text
    QString NumberFormat;  // the format code of the cell's style; "General" without one
    QString Alignment;     // the style's horizontal alignment ("right", ...); empty without one
};

class WorkbookReader
{
public:
    explicit WorkbookReader(const QString &xlsxPath); // fails the test when it is no workbook

    QStringList SheetNames() const { return sheetNames_; }
    // The worksheet part of the sheet at a 1-based position.
    QString SheetXml(int sheet) const;
    WorkbookCell Cell(int sheet, const QString &ref) const; // ref as "B5"

private:
    QString path_;
    QStringList sheetNames_;
    QStringList sheetParts_;
    QStringList sharedStrings_;
    QMap<int, QString> formatCodes_; // number format id -> code
    QVector<int> styleFormats_;      // cell style index -> number format id
    QStringList styleAlignments_;    // cell style index -> horizontal alignment
};

} // namespace TestKit
