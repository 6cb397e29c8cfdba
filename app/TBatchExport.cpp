/*
 * Runs one list export from start to finish with no user present. Run checks the arguments, opens
 * a session and logs in, checks the operator's account sets, then works the plug-in's window
 * through its own controls. A step that fails returns false with a text in error, which Run prints
 * before it returns 1. ReadArguments fills the members the later steps rely on, so it has to come
 * first. The handlers installed in Export set FChooserAsked and FFailures, and ExportFrom reads
 * both to decide whether the workbook was really written.
 */
#include "TBatchExport.h"

#include "HostSettings.h"

#include "HostNotify.h"
#include "HostSeams.h"
#include "INavigationBar.h"
#include "TDatabaseLocation.h"
#include "THostSession.h"
#include "TPluginLoader.h"
#include "Vycalendar.h"
#include "Vypubedit.h"

#include <QAction>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace {

const QString kExport = QStringLiteral("export");
const QString kBooks = QStringLiteral("ztbh");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kOut = QStringLiteral("out");
const QString kUser = QStringLiteral("user");
const QString kPasswordFile = QStringLiteral("password-file");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The icon is bits 4 to 7 of the message flags and the button set bits 0 to 3: flags 0x34 hold
// icon 0x30 and button set 4.
constexpr int kIconMask = 0xF0;
constexpr qsizetype kLongestPasswordLine = 1024;
constexpr int kErrorIcon = 0x10;
constexpr int kWarningIcon = 0x30;

// The categories as the window's tree shows them: the host finds a node by its captions.
struct TCategory
{
    int Id;
    const char16_t *Group;
    const char16_t *Caption;
};

// The id is what the user gives to --export. Group and Caption must equal the texts of the tree's
// parent node and its child exactly, or SelectCategory finds nothing.
const TCategory kCategories[] = {
    {1001, u"期权合约明细数据", u"期权合约明细数据"},
    {2001, u"交易流水", u"开仓流水"},
    {2002, u"交易流水", u"估增流水"},
    {2003, u"交易流水", u"结算流水"},
    {3001, u"资金数据", u"资金余额"},
    {3002, u"资金数据", u"资金变动"},
    {3003, u"资金数据", u"资金结息"},
};

// Gives nullptr for an unknown id. ReadArguments refuses such ids, which is why the later callers
// use the result without a test.
const TCategory *findCategory(int id)
{
    for (const TCategory &category : kCategories) {
        if (category.Id == id)
            return &category;
    }
    return nullptr;
}

QString categoryList()
{
    QStringList names;
    for (const TCategory &category : kCategories)
        names << QStringLiteral("%1 %2").arg(category.Id).arg(QString::fromUtf16(category.Caption));
    return names.join(QStringLiteral("、"));
}

// Holds the handler that was in place before quietPlatform. A message handler is a plain function
// pointer and can capture nothing, so it reaches its predecessor through this static.
QtMessageHandler &qtHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform says at every window that it cannot size it to its contents; a
// script reading standard error needs only what went wrong.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
        qtHandler()(type, context, message);
}

void printError(const QString &text)
{
    std::fprintf(stderr, "cwqq-host: %s\n", qPrintable(text));
}

// Nobody is there to choose: a question gets the answer that goes no further.
int cautiousAnswer(int flags)
{
    enum { IdOk = 1, IdCancel = 2, IdAbort = 3, IdNo = 7 };
    // Flags 0x34 give 0x34 & 0x0F = 4, so the answer is IdNo. Button sets without a case of their
    // own fall to IdCancel.
    switch (flags & 0x0F) {
    case 0:
        return IdOk;
    case 2:
        return IdAbort;
    case 4:
        return IdNo;
    default:
        return IdCancel;
    }
}


// Where writing to path lands once links are followed, for a file not there yet too.
QString resolvedPath(const QString &path, int links = 0)
{
    // An existing file gives its canonical path. For a new file only the folder is resolved: if /a
    // links to /data, /a/new.xlsx becomes /data/new.xlsx. The limit of 40 links ends a loop of
    // links that point at each other.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink() && links < 40) // a dangling link: the file it would make
        return resolvedPath(info.symLinkTarget(), links + 1);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// One file under two names: a hard link too.
bool sameFile(const QString &a, const QString &b)
{
    // Compares device and inode, which hard links share although their paths differ. If either
    // file is missing the answer is false, so a file not yet written has to be caught by its
    // resolved path instead.
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The files SQLite keeps of a book: the book and its journals, beside the name given and
// beside the file a link leads to.
QStringList bookFiles(const QString &book)
{
    QStringList files;
    // For a book that is no link both names can be equal; the list then holds duplicates, which
    // merely repeat a comparison in CheckOutput.
    for (const QString &name : {book, resolvedPath(book)}) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            files << name + QLatin1String(suffix);
    }
    return files;
}

QString bookText(const QVector<int> &books)
{
    QStringList numbers;
    for (const int book : books)
        numbers << QString::number(book);
    return numbers.join(u',');
}

} // namespace

bool TBatchExport::Requested(int argc, char **argv)
{
    // Accepts --export and --export=1001 but not a longer option that begins alike. After a bare
    // -- the arguments are positional, so the scan stops there.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            return false;
        if (argument == "--export" || argument.startsWith("--export="))
            return true;
    }
    return false;
}

void TBatchExport::AddOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {kExport,
         QStringLiteral("不打开窗口，把一个类别的列表导出为工作簿后退出（成功为 0，失败为 1）。类别：%1。")
             .arg(categoryList()),
         QStringLiteral("类别")},
        {kBooks, QStringLiteral("随 --export：账套编号，以逗号分隔，如 1,2。"), QStringLiteral("编号")},
        {kFrom, QStringLiteral("随 --export：开始日期 yyyy-mm-dd。"), QStringLiteral("日期")},
        {kTo, QStringLiteral("随 --export：结束日期 yyyy-mm-dd。"), QStringLiteral("日期")},
        {kOut, QStringLiteral("随 --export：要写出的 .xlsx 文件。"), QStringLiteral("文件")},
        {kUser,
         QStringLiteral("随 --export：操作员代码；口令取自环境变量 CWQQ_PASSWORD 或 --password-file。"),
         QStringLiteral("代码")},
        {kPasswordFile, QStringLiteral("随 --export：存放口令的文件（首行），应只有本人可读。"),
         QStringLiteral("文件")},
    });
}

// Keeps a reference, so the parser must outlive this object and must have processed the command
// line before Run.
TBatchExport::TBatchExport(const QCommandLineParser &parser) : FParser(parser) {}

int TBatchExport::Run()
{
    QString error;
    // Both checks come before the session exists, so a wrong command line is refused without
    // opening the book.
    if (!ReadArguments(error) || !CheckOutput(error)) {
        printError(error);
        return 1;
    }
    qtHandler() = qInstallMessageHandler(quietPlatform);
    // Declared before the session and therefore destroyed after it: messages sent while the
    // session closes still pass through quietPlatform.
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(qtHandler()); });
    THostSession session;
    if (!Open(session, error) || !CheckAccountSets(session, error) || !Export(session, error)) {
        printError(error);
        return 1;
    }
    std::fprintf(stdout, "已导出：%s\n", qPrintable(FOut));
    return 0;
}

bool TBatchExport::ReadArguments(QString &error)
{
    if (FParser.isSet(QStringLiteral("demo"))) {
        error = QStringLiteral("--export 只导出已有的账簿，不能与 --demo 同用。");
        return false;
    }
    // Values are trimmed, so a blank one counts as missing. The password file is not in this list
    // because the environment variable can take its place.
    for (const QString &name : {kBooks, kFrom, kTo, kOut, kUser}) {
        if (FParser.value(name).trimmed().isEmpty()) {
            error = QStringLiteral("--export 需要 --%1。").arg(name);
            return false;
        }
    }
    bool ok = false;
    FCategory = FParser.value(kExport).trimmed().toInt(&ok);
    if (!ok || !findCategory(FCategory)) {
        error =
            QStringLiteral("未知的类别“%1”。可用的类别：%2。").arg(FParser.value(kExport), categoryList());
        return false;
    }
    // "2, 1,2" gives the books 2 and 1: parts are trimmed, repeats dropped and the order kept,
    // which matters because Export makes the first one current. An empty part, as in "1,,2", is no
    // number and fails the run. After this loop FBooks holds at least one book.
    for (const QString &part : FParser.value(kBooks).split(u',')) {
        const int book = part.trimmed().toInt(&ok);
        if (!ok || book <= 0) {
            error =
                QStringLiteral("账套编号“%1”无效：应为以逗号分隔的编号，如 1,2。").arg(FParser.value(kBooks));
            return false;
        }
        if (!FBooks.contains(book))
            FBooks.append(book);
    }
    // The pairs carry pointers to the members, so each parsed date lands in FFrom or FTo. A day
    // that does not exist, such as 2023-02-30, is invalid as well.
    for (const auto &[name, date] : {std::pair{kFrom, &FFrom}, std::pair{kTo, &FTo}}) {
        *date = QDate::fromString(FParser.value(name).trimmed(), kDateFormat);
        if (!date->isValid()) {
            error = QStringLiteral("--%1 的日期“%2”无效，应为 yyyy-mm-dd。").arg(name, FParser.value(name));
            return false;
        }
    }
    // Equal dates pass and give a range of one day.
    if (FFrom > FTo) {
        error = QStringLiteral("开始日期 %1 晚于结束日期 %2。")
                    .arg(FFrom.toString(kDateFormat), FTo.toString(kDateFormat));
        return false;
    }
    // The export adds the extension the same way; the check afterwards looks at that file.
    FOut = QFileInfo(FParser.value(kOut)).absoluteFilePath();
    // "report" becomes "report.xlsx", while "REPORT.XLSX" stays as it is because the comparison
    // ignores case.
    if (!FOut.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        FOut += QStringLiteral(".xlsx");
    FUser = FParser.value(kUser).trimmed();
    return true;
}

// Writing the workbook over the book or its journal would destroy the books.
bool TBatchExport::CheckOutput(QString &error) const
{
    const QString db = FParser.value(QStringLiteral("db"));
    TDatabaseLocation location;
    if (!TDatabaseLocation::Parse(db.isEmpty() ? THostSession::DefaultDatabase() : db, location, error))
        return false;
    // A PostgreSQL database has no book file here that the workbook could overwrite.
    if (location.Postgres)
        return true;
    const QString out = resolvedPath(FOut);
    for (const QString &file : bookFiles(location.SqlitePath)) {
        // Both tests are needed: the resolved paths also match a journal that does not exist yet,
        // and sameFile finds a hard link whose path is different.
        if (resolvedPath(file) == out || sameFile(file, FOut)) {
            error = QStringLiteral("--out %1 是账簿 %2 的数据库文件，写出工作簿会毁掉账簿。请换一个文件名。")
                        .arg(FParser.value(kOut), location.SqlitePath);
            return false;
        }
    }
    return true;
}

// Never from the command line, where every user of the machine can read it.
bool TBatchExport::ReadPassword(QString &password, QString &error) const
{
    // The password file wins over the environment: once the option is set, CWQQ_PASSWORD is not
    // consulted, even if the file turns out unusable.
    if (!FParser.isSet(kPasswordFile)) {
        password = qEnvironmentVariable("CWQQ_PASSWORD");
        if (password.isEmpty())
            error =
                QStringLiteral("没有口令：请设置环境变量 CWQQ_PASSWORD，或用 --password-file 指定口令文件。");
        return !password.isEmpty();
    }
    const QString fileName = FParser.value(kPasswordFile);
    // Not blocking on a pipe nobody writes to, and never more than a line's worth of bytes.
    const int handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    // The open handle is examined rather than the name, so the file tested is the very one read
    // below. Directories, pipes and devices are refused.
    if (handle < 0 || ::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = handle < 0 ? QStringLiteral("无法读取口令文件 %1：%2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)))
                           : QStringLiteral("口令文件 %1 不是普通文件。").arg(fileName);
        // No QFile owns the handle yet, so it is closed by hand here.
        if (handle >= 0)
            ::close(handle);
        return false;
    }
    QFile file;
    // From here on the QFile owns the handle and closes it on each of the returns below.
    file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // This is a warning only; the password is still read.
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        printError(
            QStringLiteral("警告：口令文件 %1 同组或其他用户也能读取，建议 chmod 600。").arg(fileName));
    // One byte beyond the limit tells a full line from one that is too long: 1024 bytes without a
    // line break are accepted, 1025 are not.
    const QByteArray head = file.read(kLongestPasswordLine + 1);
    const qsizetype end = head.indexOf('\n');
    if (end < 0 && head.size() > kLongestPasswordLine) {
        error = QStringLiteral("口令文件 %1 的首行超过 %2 字节，不像口令文件。").arg(fileName).arg(kLongestPasswordLine);
        return false;
    }
    // Carriage returns are dropped so that a file with CRLF line ends gives the same password.
    // Spaces are kept and count as part of it.
    password = QString::fromUtf8(end < 0 ? head : head.left(end)).remove(u'\r');
    if (password.isEmpty())
        error = QStringLiteral("口令文件 %1 的首行是空的。").arg(fileName);
    return !password.isEmpty();
}

bool TBatchExport::Open(THostSession &session, QString &error) const
{
    QString password;
    // The password is fetched first, so without one the database is not opened at all.
    if (!ReadPassword(password, error) || !session.OpenChosen(FParser, false, error, false))
        return false;
    if (!session.Login(FUser, password, error))
        return false;
    session.Register();
    return true;
}

// The window's box offers only the sets the operator may see and drops the others quietly;
// here that would be a sheet without the books asked for.
bool TBatchExport::CheckAccountSets(THostSession &session, QString &error) const
{
    // All or nothing: a single book missing from the operator's sets stops the run, before the
    // plug-in is loaded.
    QVector<int> visible;
    for (const TAccountSet &set : session.Host().AccountSets(0))
        visible.append(set.Number);
    for (const int book : FBooks) {
        if (!visible.contains(book)) {
            error = QStringLiteral("操作员 %1 无权查看账套 %2，未导出。").arg(FUser).arg(book);
            return false;
        }
    }
    return true;
}

bool TBatchExport::Export(THostSession &session, QString &error)
{
    TPluginLoader plugin(TPluginLoader::DefaultFileName());
    if (!plugin.Load(error))
        return false;
    // Nothing may wait for a user: messages are told on standard error, the file chooser
    // answers the --out file, and a dialog that would need someone is not opened.
    Seams::SetMessageBoxHandler([this](const QString &text, const QString &caption, int flags) {
        return ShowMessage(text, caption, flags);
    });
    // FChooserAsked records that the export action got as far as asking for a file name;
    // ExportFrom takes its absence as a failure.
    Seams::SetFileChooser([this](QWidget *, const QString &, const QString &) {
        FChooserAsked = true;
        return FOut;
    });
    // Returning Rejected alone would look like a user's cancel. Going through ShowMessage with the
    // error icon also enters the dialog in FFailures, which fails the run.
    Seams::SetModalRunner([this](QDialog &dialog) {
        ShowMessage(QStringLiteral("批量导出中不能打开对话框“%1”。").arg(dialog.windowTitle()),
                    QStringLiteral("导出"), kErrorIcon);
        return int(QDialog::Rejected);
    });
    // The handlers capture this object, so they must not stay installed after Export returns, by
    // whichever path.
    const auto restoreSeams = qScopeGuard([] {
        Seams::SetMessageBoxHandler({});
        Seams::SetFileChooser({});
        Seams::SetModalRunner({});
    });
    // Declared last so that it is destroyed first, while the handlers and the plug-in loader still
    // exist.
    const std::unique_ptr<QWidget> window(plugin.ShowWindow(error));
    if (!window)
        return false;
    // ExportFrom sends the account-book notification next, so the current book has to be set
    // before it.
    session.Host().SetCurrentAccountBook(FBooks.constFirst());
    return ExportFrom(window.get(), error);
}

bool TBatchExport::ExportFrom(QWidget *window, QString &error)
{
    auto *navigation = qobject_cast<INavigationBar *>(window);
    if (!navigation || !navigation->GetNavigationBar()) {
        error = QStringLiteral("业务窗口没有提供导航栏。");
        return false;
    }
    // As the host does it: the book and the filters first, so the first list loads with them.
    THostNotifyEvent notify(HOSTNOTIFY_ACCOUNTBOOK);
    // sendEvent returns once the window has handled the event, so the filters set next are not
    // overtaken by it.
    QCoreApplication::sendEvent(window, &notify);
    if (!SetFilters(window, error))
        return false;
    navigation->InitNavigationBar();
    window->show();
    if (!SelectCategory(window, error))
        return false;
    // The list's actions follow what it loaded once the pending update pass has run.
    QCoreApplication::processEvents();
    // Errors reported while the list was loading end the run here, before any file is touched.
    if (!FFailures.isEmpty()) {
        error = QStringLiteral("业务窗口报告了错误，未导出。");
        return false;
    }
    auto *frames = WindowPart<QStackedWidget>(window, "pnlFrames");
    QWidget *frame = frames ? frames->currentWidget() : nullptr;
    // The frame publishes its export action as a property. A missing frame, a missing property or
    // an object of another type all end as nullptr.
    auto *excel = frame ? qobject_cast<QAction *>(frame->property("acExcel").value<QObject *>()) : nullptr;
    if (!excel) {
        error = QStringLiteral("类别 %1 的列表没有导出功能。").arg(FCategory);
        return false;
    }
    // A disabled action is taken to mean an empty list. Triggering it would do nothing, so the
    // reason is given here instead.
    if (!excel->isEnabled()) {
        error = QStringLiteral("%1 %2在账套 %3 的 %4 至 %5 没有记录，未写出工作簿。")
                    .arg(FCategory)
                    .arg(QString::fromUtf16(findCategory(FCategory)->Caption), bookText(FBooks),
                         FFrom.toString(kDateFormat), FTo.toString(kDateFormat));
        return false;
    }
    // With a start at 10:00:05.7 the limit is 10:00:04.7, so a file stamped 10:00:05 still counts
    // as new.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1); // file times may be whole seconds
    excel->trigger();
    const QFileInfo written(FOut);
    // trigger() returns no result, so success is pieced together: no failure message, the chooser
    // was asked, and the file exists with a fresh time. The time keeps a workbook left by an
    // earlier run from passing as this one.
    if (!FFailures.isEmpty() || !FChooserAsked || !written.exists() || written.lastModified() < started) {
        error = FFailures.isEmpty() ? QStringLiteral("工作簿 %1 未写出。").arg(FOut)
                                    : QStringLiteral("导出失败，工作簿 %1 未写出。").arg(FOut);
        return false;
    }
    return true;
}

bool TBatchExport::SetFilters(QWidget *window, QString &error) const
{
    auto *books = WindowPart<TvyComboBook>(window, "vycbbZT");
    auto *begin = WindowPart<TvyfDateTimePicker>(window, "dtpBegin");
    auto *end = WindowPart<TvyfDateTimePicker>(window, "dtpEnd");
    if (!books || !begin || !end) {
        error = QStringLiteral("业务窗口没有账套或日期的筛选框。");
        return false;
    }
    // The choice is read back because a book the box did not take would otherwise be missing from
    // the sheet unnoticed. Sorted copies are compared, so the order given on the command line
    // plays no part.
    books->SetValue(bookText(FBooks));
    QVector<int> chosen = books->ChosenBooks();
    QVector<int> asked = FBooks;
    std::sort(chosen.begin(), chosen.end());
    std::sort(asked.begin(), asked.end());
    if (chosen != asked) {
        error = QStringLiteral("业务窗口未能选中账套 %1，未导出。").arg(bookText(FBooks));
        return false;
    }
    begin->SetDate(FFrom);
    end->SetDate(FTo);
    return true;
}

bool TBatchExport::SelectCategory(QWidget *window, QString &error) const
{
    // ExportFrom has already checked the interface and its navigation bar, so neither is tested
    // again.
    auto *tree = WindowPart<QTreeWidget>(qobject_cast<INavigationBar *>(window)->GetNavigationBar(), "tvYwlb");
    const TCategory *category = findCategory(FCategory);
    for (QTreeWidgetItemIterator it(tree); tree && *it; ++it) {
        QTreeWidgetItem *node = *it;
        // The caption alone is not enough: category 1001 has the same text as its group, and the
        // test for a parent keeps the group node from matching.
        if (node->parent() && node->text(0) == QString::fromUtf16(category->Caption) &&
            node->parent()->text(0) == QString::fromUtf16(category->Group)) {
            tree->setCurrentItem(node);
            // A frame that could not be made leaves the previous category in front.
            if (tree->currentItem() == node)
                return true;
            break;
        }
    }
    error = QStringLiteral("类别 %1（%2）的列表未能打开。")
                .arg(FCategory)
                .arg(QString::fromUtf16(category->Caption));
    return false;
}

int TBatchExport::ShowMessage(const QString &text, const QString &caption, int flags)
{
    printError(caption.isEmpty() ? text : QStringLiteral("%1：%2").arg(caption, text));
    // Flags 0x14 print the text, record it as a failure and answer IdNo. A message with any other
    // icon is printed too, but leaves the result of the run alone.
    const int icon = flags & kIconMask;
    if (icon == kErrorIcon || icon == kWarningIcon)
        FFailures.append(text);
    return cautiousAnswer(flags);
}
