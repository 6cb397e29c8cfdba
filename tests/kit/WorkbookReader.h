#pragma once

// Reads an exported workbook back: the text of one part of the .xlsx package, e.g.
// "xl/worksheets/sheet1.xml" or "xl/styles.xml".

#include <QString>

namespace TestKit {

// The part's UTF-8 text; empty (and the test fails) when the file or the part is missing.
QString ReadWorkbookPart(const QString &xlsxPath, const QString &part);

} // namespace TestKit
