/*
 * Forwards each read to TXlsxReader and turns an EWorkbookError into a test failure with an empty
 * value, so the test runs on to its own checks. If opening the file fails, the object keeps no
 * reader, and its later reads return empty values without a second failure.
 */
#include "WorkbookReader.h"

#include <gtest/gtest.h>

namespace TestKit {

namespace {

template <typename Read>
auto failing(const Read &read) -> decltype(read())
{
    try {
        return read();
    } catch (const EWorkbookError &e) {
        ADD_FAILURE() << e.Message().toStdString();
        // The braces value-initialise whatever type the read returns, so one template serves both
        // texts and cells.
        return {};
    }
}

} // namespace

QString ReadWorkbookPart(const QString &xlsxPath, const QString &part)
{
    return failing([&] { return TXlsxReader(xlsxPath).Part(part); });
}

WorkbookReader::WorkbookReader(const QString &xlsxPath)
{
    try {
        reader_ = std::make_unique<TXlsxReader>(xlsxPath);
    } catch (const EWorkbookError &e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
}

QStringList WorkbookReader::SheetNames() const
{
    return reader_ ? reader_->SheetNames() : QStringList();
}

QString WorkbookReader::SheetXml(int sheet) const
{
    return reader_ ? failing([&] { return reader_->SheetXml(sheet); }) : QString();
}

WorkbookCell WorkbookReader::Cell(int sheet, const QString &ref) const
{
    return reader_ ? failing([&] { return reader_->Cell(sheet, ref); }) : WorkbookCell();
}

} // namespace TestKit
