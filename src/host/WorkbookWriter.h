#pragma once

// The workbook of an export, written with libxlsxwriter.

#include <QString>

#include <vector>

class TColumnEh;
class TRepExportExcel;

namespace GridExport {

class WorkProgress;

struct WriteResult
{
    bool cancelled = false;
    QString error; // empty on success
    int exactTexts = 0; // numbers written as text, too long for a cell's number
};

// Writes the columns of the action's grid, one row per record of its view, to a new workbook
// at path; a cancelled run leaves the file unfinished for the caller to remove.
WriteResult WriteWorkbook(const TRepExportExcel &action, const std::vector<TColumnEh *> &columns,
                          const QString &path, WorkProgress &progress);

} // namespace GridExport
