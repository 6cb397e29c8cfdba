#include "WorkbookReader.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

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

} // namespace TestKit
