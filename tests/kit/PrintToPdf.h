#pragma once

// Print target that prints every job to one PDF file (QPrinter::PdfFormat, A4, then the job's
// own preparation) instead of a printer, and records the titles of the jobs.

#include <QString>
#include <QStringList>

namespace TestKit {

class PrintToPdf
{
public:
    explicit PrintToPdf(const QString &pdfPath);
    ~PrintToPdf();
    PrintToPdf(const PrintToPdf &) = delete;
    PrintToPdf &operator=(const PrintToPdf &) = delete;

    const QStringList &Titles() const { return titles_; }
    QString Path() const { return path_; }

private:
    QString path_;
    QStringList titles_;
};

} // namespace TestKit
