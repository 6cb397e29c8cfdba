#pragma once

// The rows of a file to import: the first sheet of an .xlsx workbook, or a .csv text (UTF-8,
// with or without a byte-order mark, or GB18030 as Chinese spreadsheet programs save it).
// Dates that a workbook stores as day numbers come as yyyy-MM-dd text; every other cell as
// its stored text. A file that cannot be read throws EWorkbookError saying why.

#include <QString>
#include <QVector>

struct TImportLine
{
    int FileRow = 0;       // 1-based, as a spreadsheet program numbers it
    QVector<QString> Cells; // by column
    bool IsEmpty() const;
};

class TImportTable
{
public:
    static QVector<TImportLine> Read(const QString &path);
    static QVector<TImportLine> ReadCsv(const QByteArray &content);
};
