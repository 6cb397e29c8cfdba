#pragma once

// Reads an exported workbook back for a test: the product's reader, with a refusal turned
// into a test failure.

#include "TXlsxReader.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace TestKit {

// The part's UTF-8 text; empty (and the test fails) when the file or the part is missing.
QString ReadWorkbookPart(const QString &xlsxPath, const QString &part);

using WorkbookCell = TXlsxCell;

class WorkbookReader
{
public:
    explicit WorkbookReader(const QString &xlsxPath); // fails the test when it is no workbook

    QStringList SheetNames() const;
    // The worksheet part of the sheet at a 1-based position.
    QString SheetXml(int sheet) const;
    WorkbookCell Cell(int sheet, const QString &ref) const; // ref as "B5"

private:
    std::unique_ptr<TXlsxReader> reader_;
};

} // namespace TestKit
