/*
 * Routes message boxes, modal dialogs, file choosers, links, printing and the wait notice through
 * handlers that can be replaced. They live in one shared SeamState that starts out with the Qt
 * versions; a setter swaps its slot, and the matching call runs what the slot holds. The default
 * printing shows its preview through RunModal, so a replaced modal runner catches it too. The
 * default save chooser stores the folder that StartFolder later offers to both choosers.
 */
#include "HostSeams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Windows message box flag fields and results.
constexpr int kButtonsMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kDefaultMask = 0xF00;
enum { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

struct BoxButton
{
    QMessageBox::StandardButton button;
    int result;
};

// The order counts, as the default button is chosen by its index in this list. Unknown codes give
// a single OK, so the list is never empty, which buttons[0] and front() in defaultMessageBox rely
// on.
std::vector<BoxButton> boxButtons(int flags)
{
    switch (flags & kButtonsMask) {
    case 1: return {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}};
    case 2: return {{QMessageBox::Abort, IdAbort}, {QMessageBox::Retry, IdRetry}, {QMessageBox::Ignore, IdIgnore}};
    case 3: return {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
    case 4: return {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}};
    case 5: return {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}};
    default: return {{QMessageBox::Ok, IdOk}};
    }
}

QMessageBox::Icon boxIcon(int flags)
{
    switch (flags & kIconMask) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int defaultMessageBox(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(boxIcon(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // an error or a new password can be copied off it
    const std::vector<BoxButton> buttons = boxButtons(flags);
    for (const BoxButton &b : buttons)
        box.addButton(b.button);
    // The third hex digit is the zero-based default: 0x124 holds 1 there, which picks No from Yes
    // and No. An index past the end, such as 2 with these two, falls back to the first button.
    const std::size_t defaultIndex = std::size_t((flags & kDefaultMask) >> 8);
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].button);
    // As on Windows, Escape and the close box answer Cancel where there is one, else the
    // single OK; a box without either cannot be dismissed that way.
    for (const BoxButton &b : buttons) {
        if (b.result == IdCancel || (buttons.size() == 1 && b.result == IdOk))
            box.setEscapeButton(b.button);
    }
    QPushButton *openFile = nullptr;
    QPushButton *openFolder = nullptr;
    // The extra buttons have no standard button value, so they are told apart by pointer before
    // the lookup below. The relabelled OK keeps its value and still answers IdOk.
    if (flags & Seams::kOfferOpen) {
        openFile = box.addButton(QStringLiteral("打开文件"), QMessageBox::ActionRole);
        openFolder = box.addButton(QStringLiteral("打开所在文件夹"), QMessageBox::ActionRole);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("关闭"));
    }
    box.exec();
    if (openFile && box.clickedButton() == openFile)
        return Seams::kOpenFile;
    if (openFolder && box.clickedButton() == openFolder)
        return Seams::kOpenFolder;
    const auto clicked = box.standardButton(box.clickedButton());
    for (const BoxButton &b : buttons) {
        if (b.button == clicked)
            return b.result;
    }
    // Reached when no listed button was clicked: a box with one button answers as if it had been,
    // others answer IdCancel even where they show no Cancel.
    return buttons.size() == 1 ? buttons.front().result : IdCancel;
}

int defaultModalRunner(QDialog &dialog)
{
    return dialog.exec();
}

QString defaultFileChooser(QWidget *parent, const QString &suggestedName, const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("另存为"),
                                                      QDir(Seams::StartFolder()).filePath(suggestedName), filter);
    if (!path.isEmpty())
        QSettings().setValue(QStringLiteral("export/folder"), QFileInfo(path).absolutePath());
    return path;
}

QString defaultOpenFileChooser(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, Seams::StartFolder(), filter);
}

bool defaultPrintTarget(QWidget *parent, const QString &title, const Seams::PrintStep &prepare, const Seams::PrintStep &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    // Before the preview exists, so that its page and orientation controls start from it.
    prepare(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    // The preview asks for painting again when the page setup changes, so paint may run several
    // times and must draw the whole document each time. The reference capture holds because the
    // preview dies within this call.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter *p) { paint(*p); });
    return Seams::RunModal(preview) == QDialog::Accepted;
}

// The default notice: a small frameless window above the active one, painted at once
// because the work that follows keeps the event loop busy.
class WaitNotice : public QFrame
{
    Q_OBJECT
public:
    WaitNotice()
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("WaitForm"));
        setFrameShape(QFrame::Box);
        // Keeps the focus where the user left it. It also lets showText find the working window as
        // its anchor on the next text, instead of the notice itself.
        setAttribute(Qt::WA_ShowWithoutActivating);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("lblWait"));
        label_->setAlignment(Qt::AlignCenter);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(label_);
    }

    void showText(const QString &text)
    {
        label_->setText(text);
        // Sized before it is placed, since the centring uses the new size: a window of 800 by 600
        // at (100, 100) has its centre at (499, 399), a notice of 200 by 60 its own at (99, 29),
        // so the notice moves to (400, 370).
        adjustSize();
        const QWidget *anchor = QApplication::activeWindow();
        const QRect area = anchor ? anchor->frameGeometry()
                                  : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid())
            move(area.center() - rect().center());
        show();
        raise();
        // Paints the notice now but leaves clicks and keys queued, so that no user action starts
        // in the middle of the caller's work. Other events, such as timers, can still run here.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel *label_;
};

// Owns the parentless notice and turns null when it is deleted, so the next ShowWait builds a new
// one and a second close deletes null, which does nothing.
QPointer<WaitNotice> waitNotice;

void defaultShowWait(const QString &text)
{
    if (!waitNotice)
        waitNotice = new WaitNotice;
    waitNotice->showText(text);
}

void defaultCloseWait()
{
    delete waitNotice.data();
}

struct SeamState
{
    Seams::MessageBoxHandler messageBox = defaultMessageBox;
    Seams::ModalRunner modalRunner = defaultModalRunner;
    Seams::FileChooser fileChooser = defaultFileChooser;
    Seams::OpenFileChooser openFileChooser = defaultOpenFileChooser;
    Seams::UrlOpener urlOpener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    Seams::PrintTarget printTarget = defaultPrintTarget;
    Seams::WaitFormHandler waitForm = {defaultShowWait, defaultCloseWait};
};

// Built on first use, so a seam can be set or called even while the globals of other files are
// still being initialised.
SeamState &seams()
{
    static SeamState state;
    return state;
}

template<typename T>
void install(T &slot, T handler, T fallback)
{
    slot = handler ? std::move(handler) : std::move(fallback);
}

} // namespace

namespace Seams {

QString StartFolder()
{
    // The empty check matters: an empty QDir path means the current directory, which would pass as
    // existing. A remembered folder that is gone, such as one on a removed drive, gives way to
    // Documents.
    const QString last = QSettings().value(QStringLiteral("export/folder")).toString();
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    install<MessageBoxHandler>(seams().messageBox, std::move(handler), defaultMessageBox);
}

int ShowMessageBox(const QString &text, const QString &caption, int flags)
{
    return seams().messageBox(text, caption, flags);
}

void SetModalRunner(ModalRunner runner)
{
    install<ModalRunner>(seams().modalRunner, std::move(runner), defaultModalRunner);
}

int RunModal(QDialog &dialog)
{
    return seams().modalRunner(dialog);
}

void SetFileChooser(FileChooser chooser)
{
    install<FileChooser>(seams().fileChooser, std::move(chooser), defaultFileChooser);
}

QString ChooseSaveFile(QWidget *parent, const QString &suggestedName, const QString &filter)
{
    return seams().fileChooser(parent, suggestedName, filter);
}

void SetOpenFileChooser(OpenFileChooser chooser)
{
    install<OpenFileChooser>(seams().openFileChooser, std::move(chooser), defaultOpenFileChooser);
}

QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return seams().openFileChooser(parent, caption, filter);
}

void SetUrlOpener(UrlOpener opener)
{
    // The same opener as the initial value in SeamState; the two must change together, or an empty
    // handler would not restore the starting behaviour.
    install<UrlOpener>(seams().urlOpener, std::move(opener), [](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

bool OpenUrl(const QUrl &url)
{
    return seams().urlOpener(url);
}

void SetPrintTarget(PrintTarget target)
{
    install<PrintTarget>(seams().printTarget, std::move(target), defaultPrintTarget);
}

bool Print(QWidget *parent, const QString &title, const PrintStep &prepare, const PrintStep &paint)
{
    return seams().printTarget(parent, title, prepare, paint);
}

void SetWaitFormHandler(WaitFormHandler handler)
{
    // A half-filled handler falls back per function, so Close always pairs with Show.
    SeamState &s = seams();
    s.waitForm.Show = handler.Show ? std::move(handler.Show) : defaultShowWait;
    s.waitForm.Close = handler.Close ? std::move(handler.Close) : defaultCloseWait;
}

void ShowWait(const QString &text)
{
    seams().waitForm.Show(text);
}

// Shows are not counted: with the default handlers one call removes the notice, however many
// ShowWait calls came before.
void CloseWait()
{
    seams().waitForm.Close();
}

} // namespace Seams

#include "HostSeams.moc"
