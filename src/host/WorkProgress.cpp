#include "WorkProgress.h"

#include "TDBGridEh.h"

#include <QApplication>

#include <algorithm>

namespace GridExport {

namespace {

// The window that the progress dialog belongs to: a print preview while it lays pages out,
// else the grid's window.
QWidget *progressParent(const TDBGridEh &grid)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : grid.window();
}

} // namespace

WorkProgress::WorkProgress(TRepExportAction &action, const QString &caption, const QString &label, int total)
    : action_(action),
      dialog_(label, QStringLiteral("取消"), 0, std::max(total, 1), progressParent(*action.Grid())),
      total_(total),
      step_(std::max(1, total / 100))
{
    dialog_.setObjectName(QStringLiteral("ExportProgress"));
    dialog_.setWindowTitle(caption);
    // Application-modal: while it handles its events, no input reaches the grid, the
    // list or a preview that would start the work again.
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoReset(false);
    dialog_.setMinimumDuration(400);
    dialog_.setValue(0);
}

} // namespace GridExport
