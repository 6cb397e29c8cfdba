/*
 * Carries out the export and the printing of a grid, from the first check to the closing message,
 * while WriteWorkbook and PrintTable produce the pages and cells. Both actions start with
 * CheckGrid, whose success lets them dereference the grid afterwards. The export then asks for a
 * path, has the workbook written to a temporary file beside it and renames that over the target.
 * Failure and cancellation come back in one WriteResult, which decides whether the temporary file
 * stays, which message appears and what Execute returns.
 */
#include "Vyexportutils.h"

#include "GridExport.h"
#include "HostSeams.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TablePrinter.h"
#include "Vyfuncs.h"
#include "WorkProgress.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

using namespace GridExport;

namespace {

QString safeFileName(QString name)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([/\\:*?"<>|])"));
    return name.replace(unsafe, QStringLiteral("_"));
}

// Puts the finished part file in the target's place in one step, with the permissions of
// the file it replaces (a new file gets the usual ones, not the part file's private ones).
QString replaceFile(const QString &part, const QString &target)
{
    // Read before the rename, since afterwards the old file and its permissions are gone.
    const QFile::Permissions permissions = QFile::exists(target)
        ? QFile::permissions(target)
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(part, permissions);
    // With an error_code the rename reports failure as a value instead of throwing. Part and
    // target share a directory, so the rename stays within one file system.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (!error)
        return {};
    return QStringLiteral("无法写入文件“%1”：%2").arg(target, QString::fromLocal8Bit(error.message()));
}

} // namespace

QString PrintFontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

TRepExportAction::TRepExportAction(QObject *owner)
    : QObject(owner)
{
}

TDBGridEh *TRepExportAction::Grid() const
{
    return grid_;
}

void TRepExportAction::SetGrid(TDBGridEh *grid)
{
    grid_ = grid;
}

bool TRepExportAction::CheckGrid(const QString &caption) const
{
    // The grid pointer turns null when the grid is destroyed, so a vanished grid ends up in the
    // same message as a closed data set. Passing this test also proves grid_ non-null for
    // visibleColumns below.
    const TADODataSet *dataSet = grid_ ? grid_->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) {
        vyMsgBox(QStringLiteral("列表没有数据，无法%1。").arg(caption), caption, mbWarning);
        return false;
    }
    if (visibleColumns(*grid_).empty()) {
        vyMsgBox(QStringLiteral("列表没有可%1的列。").arg(caption), caption, mbWarning);
        return false;
    }
    return true;
}

TRepExportExcel::TRepExportExcel(QObject *owner)
    : TRepExportAction(owner),
      maxSheetRows_(LXW_ROW_MAX)
{
}

void TRepExportExcel::TellExported(const QString &path, int exactTexts) const
{
    QString text = QStringLiteral("已导出到“%1”。").arg(QDir::toNativeSeparators(path));
    if (exactTexts > 0)
        text += QStringLiteral("\n\n有 %1 个数值超过 15 位有效数字，表格程序的数字存不下，"
                               "已按列表所示原样写成右对齐的文本；这些单元格不参与表格程序的计算。")
                    .arg(exactTexts);
    // The offer flag is combined with the icon flag, and the answer may then be one of the two
    // open choices; any other answer just ends the export.
    const int answer = vyMsgBox(text, kExportCaption, mbInformation | Seams::kOfferOpen);
    if (answer == Seams::kOpenFile)
        Seams::OpenUrl(QUrl::fromLocalFile(path));
    else if (answer == Seams::kOpenFolder)
        Seams::OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool TRepExportExcel::Execute()
{
    if (!CheckGrid(kExportCaption))
        return false;
    const std::vector<TColumnEh *> columns = visibleColumns(*Grid());
    QString path = Seams::ChooseSaveFile(Grid(), safeFileName(fileName_) + QStringLiteral(".xlsx"),
                                         QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // An empty path means the user backed out of the chooser: false, with no message.
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    // Declared outside the block because the block's end destroys the progress display and the
    // temporary file. The messages below therefore appear after both are gone.
    WriteResult result;
    {
        QTemporaryFile part(path + QStringLiteral(".XXXXXX"));
        if (!part.open()) {
            result.error = QStringLiteral("无法创建文件“%1”：%2").arg(path, part.errorString());
        } else {
            const QString partPath = part.fileName();
            // Opening created the file under a unique name; closing keeps that name, so
            // WriteWorkbook can open it by path.
            part.close();
            WorkProgress progress(*this, kExportCaption, QStringLiteral("正在导出，请稍候……"), Grid()->DataSet()->RecordCount());
            result = WriteWorkbook(*this, columns, partPath, progress);
            if (!result.cancelled && result.error.isEmpty())
                result.error = replaceFile(partPath, path);
            // After a successful rename nothing is left to remove, so removal is switched off.
            // After a cancel or an error, a failed rename included, the destructor deletes the
            // partial file.
            part.setAutoRemove(result.cancelled || !result.error.isEmpty());
        }
    }
    if (!result.error.isEmpty())
        vyMsgBox(result.error, kExportCaption, mbError);
    else if (!result.cancelled)
        TellExported(path, result.exactTexts);
    return !result.cancelled && result.error.isEmpty();
}

TRepPrintAction::TRepPrintAction(QObject *owner)
    : TRepExportAction(owner)
{
}

bool TRepPrintAction::Execute()
{
    if (!CheckGrid(kPrintCaption))
        return false;
    return PrintTable(*this, visibleColumns(*Grid()));
}
