#pragma once

// Reads a workbook (.xlsx): the text of its parts, its sheets and their cells as a spreadsheet
// program reads them. A workbook is outside input: the file, each part and their sum are
// bounded while they are inflated (a zip bomb stops at the bound), and a part that is no
// well-formed XML is refused; every refusal throws EWorkbookError with a text a user can act on.

#include "EDatabaseError.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class EWorkbookError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

struct TXlsxCell
{
    bool Exists = false;
    bool IsNumber = false; // stored as a number (dates too); otherwise text
    QString Value;         // the number as stored, or the text
    QString NumberFormat;  // the format code of the cell's style; "General" without one
    QString Alignment;     // the style's horizontal alignment ("right", ...); empty without one

    // A number whose format shows a date (the day count since 1899-12-30).
    bool IsDate() const;
};

class TXlsxReader
{
public:
    static constexpr qint64 kMaxFileBytes = 64LL << 20;
    static constexpr qint64 kMaxPartBytes = 256LL << 20;
    static constexpr qint64 kMaxTotalBytes = 512LL << 20;

    explicit TXlsxReader(const QString &path);

    QStringList SheetNames() const { return sheetNames_; }
    // The UTF-8 text of a part ("xl/workbook.xml").
    QString Part(const QString &name) const;
    // The worksheet part of the sheet at a 1-based position.
    QString SheetXml(int sheet) const;
    TXlsxCell Cell(int sheet, const QString &ref) const; // ref as "B5"
    // The sheet's rows from the first, each cell at its column's 0-based position; rows and
    // cells the sheet leaves out are empty.
    QVector<QVector<TXlsxCell>> Rows(int sheet) const;

private:
    QString path_;
    mutable qint64 inflated_ = 0;
    QStringList sheetNames_;
    QStringList sheetParts_;
    QStringList sharedStrings_;
    QMap<int, QString> formatCodes_; // number format id -> code
    QVector<int> styleFormats_;      // cell style index -> number format id
    QStringList styleAlignments_;    // cell style index -> horizontal alignment
};
