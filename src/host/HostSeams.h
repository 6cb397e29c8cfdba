#pragma once

// Seams through which the host packages show modal and outside-world things. Each has a real
// default; the host may keep it and tests replace it, so that no test ever blocks in a nested
// event loop or needs a printer or a file dialog.

#include <QString>

#include <functional>

class QDialog;
class QPrinter;
class QUrl;
class QWidget;

namespace Seams {

// Message box: text, caption, Windows-style flags (16 error, 48 warning, 289 OK+Cancel with
// question icon and Cancel default) -> 1 OK, 2 Cancel. Default: QMessageBox.
// A box with kOfferOpen beside its OK-only flags also offers 打开文件 and 打开所在文件夹, answered
// kOpenFile and kOpenFolder; OK (shown 关闭) answers 1.
constexpr int kOfferOpen = 0x10000;
constexpr int kOpenFile = 10;
constexpr int kOpenFolder = 11;
using MessageBoxHandler = std::function<int(const QString &text, const QString &caption, int flags)>;
void SetMessageBoxHandler(MessageBoxHandler handler); // empty restores the default
int ShowMessageBox(const QString &text, const QString &caption, int flags);

// Modal runner: runs a dialog modally and returns its result (QDialog::Accepted = 1 is OK).
// Default: QDialog::exec.
using ModalRunner = std::function<int(QDialog &dialog)>;
void SetModalRunner(ModalRunner runner);
int RunModal(QDialog &dialog);

// Where the file dialogs open: the folder the last export went to (across sessions; the import
// reads what the export wrote), else the documents folder, else home where a desktop has none.
QString StartFolder();

// File chooser of the export: suggested file name -> chosen path, empty when cancelled.
// Default: QFileDialog::getSaveFileName in StartFolder().
using FileChooser = std::function<QString(QWidget *parent, const QString &suggestedName, const QString &filter)>;
void SetFileChooser(FileChooser chooser);
QString ChooseSaveFile(QWidget *parent, const QString &suggestedName, const QString &filter);

// File chooser of an import: caption, filter -> the chosen existing file, empty when
// cancelled. Default: QFileDialog::getOpenFileName in StartFolder().
using OpenFileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;
void SetOpenFileChooser(OpenFileChooser chooser);
QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &filter);

// Opens a file or folder in the desktop's program for it. Default: QDesktopServices::openUrl.
using UrlOpener = std::function<bool(const QUrl &url)>;
void SetUrlOpener(UrlOpener opener);
bool OpenUrl(const QUrl &url);

// Print target: sets the printer up (the target's page size, then prepare(printer) for the
// job's own choices such as the orientation) and calls paint(printer) for every layout the
// user asks for and for the print itself; false when cancelled. Default: a print preview
// dialog, run through the modal runner.
using PrintStep = std::function<void(QPrinter &)>;
using PrintTarget = std::function<bool(QWidget *parent, const QString &title, const PrintStep &prepare, const PrintStep &paint)>;
void SetPrintTarget(PrintTarget target);
bool Print(QWidget *parent, const QString &title, const PrintStep &prepare, const PrintStep &paint);

// Wait form: shows or updates a notice while work goes on; Close removes it.
// Default: a small modeless window.
struct WaitFormHandler
{
    std::function<void(const QString &text)> Show;
    std::function<void()> Close;
};
void SetWaitFormHandler(WaitFormHandler handler);
void ShowWait(const QString &text);
void CloseWait();

} // namespace Seams
