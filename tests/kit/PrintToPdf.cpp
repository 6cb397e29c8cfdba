/*
 * Runs print jobs on a PDF printer through the print target seam, which the destructor resets
 * because the lambda captures this.
 */
#include "PrintToPdf.h"

#include "HostSeams.h"

#include <QPageSize>
#include <QPrinter>

namespace TestKit {

PrintToPdf::PrintToPdf(const QString &pdfPath)
    : path_(pdfPath)
{
    Seams::SetPrintTarget([this](QWidget *, const QString &title, const Seams::PrintStep &prepare, const Seams::PrintStep &paint) {
        titles_.append(title);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setDocName(title);
        // Runs after the defaults above, so the job's own page setup wins, and before painting
        // starts.
        prepare(printer);
        paint(printer);
        return true;
    });
}

PrintToPdf::~PrintToPdf()
{
    Seams::SetPrintTarget({});
}

} // namespace TestKit
