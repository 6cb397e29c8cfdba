// The backends as the end-to-end tests name them: SQLite always, PostgreSQL with CWQQ_TEST_PG_URL,
// in-process and through a cwqq-server.
#include "E2eFixture.h"
#include "FileChooserScript.h"
#include "TAction.h"
#include "TSchema.h"
#include "TSqlSession.h"
#include "Vycalendar.h"
#include "Vypubedit.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one child process left behind: Batch fills it, and ExitCode stays negative when the process
// did not end by itself, so a crash can match neither the expected 0 nor the expected 1.
struct TRun
{
    int ExitCode = -1;
    QString Errors;
};

// 1 -> "A", 27 -> "AA".
QString columnName(int column)
{
    QString name;
    // Column letters have no zero digit, so one is taken off before each remainder and each
    // division. For 52, 51 % 26 = 25 gives "Z", then 51 / 26 = 1 gives "A" in front: "AZ". A
    // column of 0 or less yields an empty name.
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// The inverse of columnName, for capital letters A to Z only; the dimension pattern in
// ExpectSameSheet captures nothing else. "AA" runs 0 * 26 + 1 = 1, then 1 * 26 + 1 = 27.
int columnNumber(const QString &name)
{
    int column = 0;
    for (const QChar letter : name)
        column = column * 26 + (letter.unicode() - u'A' + 1);
    return column;
}

// Every cell of the first sheet alike, as a spreadsheet program reads it; document
// properties with their time stamps are not looked at.
void ExpectSameSheet(const QString &expectedPath, const QString &actualPath)
{
    const TestKit::WorkbookReader expected(expectedPath);
    const TestKit::WorkbookReader actual(actualPath);
    EXPECT_EQ(actual.SheetNames(), expected.SheetNames());
    static const QRegularExpression dimension(QStringLiteral(R"re(<dimension ref="A1:([A-Z]+)(\d+)"/>)re"));
    const QRegularExpressionMatch size = dimension.match(expected.SheetXml(1));
    ASSERT_TRUE(size.hasMatch());
    // The whole dimension element has to agree, so the loops below can take their bounds from the
    // expected sheet and still reach each cell inside the actual sheet's declared range. A sheet
    // without such an element gives an empty capture and fails here.
    ASSERT_EQ(dimension.match(actual.SheetXml(1)).captured(0), size.captured(0));
    // Two sheets holding nothing but headings would also be equal; more than three rows proves
    // that at least one record was compared.
    ASSERT_GT(size.captured(2).toInt(), 3) << "title, header and records";
    for (int row = 1; row <= size.captured(2).toInt(); ++row) {
        for (int column = 1; column <= columnNumber(size.captured(1)); ++column) {
            const QString ref = columnName(column) + QString::number(row);
            const TestKit::WorkbookCell want = expected.Cell(1, ref);
            const TestKit::WorkbookCell got = actual.Cell(1, ref);
            // Existence is compared apart from the value, so a cell left out is told from one that
            // is present but empty.
            EXPECT_EQ(got.Exists, want.Exists) << ref.toStdString();
            EXPECT_EQ(got.IsNumber, want.IsNumber) << ref.toStdString();
            EXPECT_EQ(got.Value, want.Value) << ref.toStdString();
            EXPECT_EQ(got.NumberFormat, want.NumberFormat) << ref.toStdString();
        }
    }
}

// cwqq-host --export on demo books, against the export of the window the user works in.
class BatchExport : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    // No user is named at the start: a test that needs a session calls LogIn itself, and the child
    // process is given its own user on the command line.
    void SetUp() override { Start(GetParam(), {.User = {}}); }

    // Without the server's password, which the process list would show: the child reads it
    // from PGPASSWORD.
    QString Db(bool withPassword = true) const
    {
        // Only a PostgreSQL location can carry a password in its URL; other locations are returned
        // unchanged whatever the flag says.
        if (withPassword || GetParam() != TBackend::PostgreSQL)
            return FBook.Db();
        QUrl url(FBook.Db());
        url.setPassword(QString());
        return url.toString();
    }

    QString Path(const QString &name) const { return FBook.Path(name); }

    QStringList Arguments(const QString &category, const QString &books, const QString &user,
                          const QString &out) const
    {
        // The connection options come first, and callers rely on their positions: with --db the
        // location is at index 1, with --server the connection takes exactly four entries before
        // --export.
        const QStringList where = FBook.Server() ? QStringList{QStringLiteral("--server"), FBook.Server()->Address(),
                                                               QStringLiteral("--ca"), TServerBook::CaFile()}
                                                 : QStringList{QStringLiteral("--db"), Db(false)};
        return where + QStringList{QStringLiteral("--export"), category,
                                   QStringLiteral("--ztbh"),   books,
                                   QStringLiteral("--from"),   FFrom.toString(Qt::ISODate),
                                   QStringLiteral("--to"),     FTo.toString(Qt::ISODate),
                                   QStringLiteral("--user"),   user,
                                   QStringLiteral("--out"),    out};
    }

    // The real binary, without any display; the password only in the environment given.
    TRun Batch(const QStringList &arguments, const QString &password) const
    {
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These would otherwise be inherited from the test's own environment. A leftover
        // CWQQ_PASSWORD would let the run without a password succeed, and a platform or display
        // setting would hide that the binary needs one.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "CWQQ_PASSWORD"})
            environment.remove(QString::fromLatin1(name));
        // Puts back, outside the command line, the password that Db(false) removed from the URL.
        if (GetParam() == TBackend::PostgreSQL)
            environment.insert(QStringLiteral("PGPASSWORD"), QUrl(FBook.Db()).password());
        // An empty password leaves the variable unset instead of setting it to nothing, which is
        // what the runs with a password file and the one with no password at all depend on.
        if (!password.isEmpty())
            environment.insert(QStringLiteral("CWQQ_PASSWORD"), password);
        // The child's settings file is the test's own.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FBook.Folder());
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(CWQQ_TEST_BINARY_DIR "/bin/cwqq-host"), arguments);
        // A run that hangs becomes a test failure after 60 seconds. The second wait collects the
        // killed process before the QProcess object is destroyed.
        if (!host.waitForFinished(60000)) {
            host.kill();
            host.waitForFinished();
            ADD_FAILURE() << "cwqq-host --export did not finish";
        }
        // The exit code means something only after a normal exit, so a process ended by a signal
        // reports -1.
        return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
                QString::fromUtf8(host.readAllStandardError())};
    }

    // As the user does it: the books and dates in the filter bar, the category, 导出.
    void ExportFromWindow(int categoryId, const QString &books, const QString &path)
    {
        // An ASSERT inside a called function leaves only that function; this wrapper stops the
        // export here too when the login or the window has failed.
        ASSERT_NO_FATAL_FAILURE(LogIn(QStringLiteral("zhangsan")));
        ASSERT_NO_FATAL_FAILURE(OpenBusinessWindow(1));
        // Each export starts from a window of its own.
        const auto close = qScopeGuard([this] { FMain.reset(); });
        TfrmCwqqyw *window = Window();
        window->vycbbZT->SetValue(books);
        window->dtpBegin->SetDate(FFrom);
        window->dtpEnd->SetDate(FTo);
        SelectCategory(categoryId);
        window->CurrentFrame()->RefreshCurrent(); // the first category was loaded before the filters
        TestKit::FileChooserScript chooser;
        // The path has to be queued before the click, because the click carries the export through
        // to its message box, which is examined directly afterwards.
        chooser.Queue(path);
        // The enabled state is brought up to date by hand first: a click on a disabled button does
        // nothing, and the failure would then show up only as a missing message box.
        TAction::UpdateActions();
        auto *excel = window->findChild<QToolButton *>(QStringLiteral("btnExcel"));
        ASSERT_TRUE(excel->isEnabled());
        QTest::mouseClick(excel, Qt::LeftButton);
        ASSERT_EQ(FBoxes.Count(), 1);
        EXPECT_TRUE(FBoxes.Last().Text.startsWith(QStringLiteral("已导出到"))) << FBoxes.Last().Text.toStdString();
        // The count above expects exactly one box, so the box is cleared for the next export in
        // the same test.
        FBoxes.Clear();
        ASSERT_TRUE(QFileInfo::exists(path));
    }

    // Read once per test, so that the window and the batch run use the same period even when
    // midnight passes between them. FTo has to stay declared before FFrom, whose initializer reads
    // it.
    const QDate FTo = QDate::currentDate();
    const QDate FFrom = FTo.addMonths(-1);
};

} // namespace

TEST_P(BatchExport, WritesTheWorkbookOfTheWindowsExport)
{
    struct Case
    {
        int category;
        QString books;
        bool passwordFile; // one readable by others: warned of, still used
    };
    // The first case covers several account sets with the password from the environment, the
    // second a single set with the password from a file.
    const Case cases[] = {{2002, QStringLiteral("1,2"), false}, {1001, QStringLiteral("1"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        const QString window = Path(QStringLiteral("window-%1.xlsx").arg(c.category));
        ExportFromWindow(c.category, c.books, window);
        const QString batch = Path(QStringLiteral("batch-%1.xlsx").arg(c.category));
        QStringList arguments =
            Arguments(QString::number(c.category), c.books, QStringLiteral("zhangsan"), batch);
        QString password = FBook.Password(QStringLiteral("zhangsan"));
        if (c.passwordFile) {
            QFile file(Path(QStringLiteral("password")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file ends in a newline, as an editor would leave it; the login succeeds only if
            // that newline is not taken as part of the password.
            file.write(password.toUtf8() + "\n");
            file.close();
            // Mode 0644: group and others may read it, which is what calls forth the warning
            // checked below.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            arguments << QStringLiteral("--password-file") << file.fileName();
            // With the variable empty, Batch does not set CWQQ_PASSWORD, so the file is the only
            // source of the password.
            password.clear();
        }
        const TRun run = Batch(arguments, password);
        EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        // Checked in both directions: the advice has to appear for the open file and must not
        // appear when no file is used.
        EXPECT_EQ(run.Errors.contains(QStringLiteral("chmod 600")), c.passwordFile)
            << run.Errors.toStdString();
        // The password is fetched again from the book because the local copy is empty in the file
        // case, and every text contains the empty string.
        EXPECT_FALSE(run.Errors.contains(FBook.Password(QStringLiteral("zhangsan"))));
        ExpectSameSheet(window, batch);
    }
}

TEST_P(BatchExport, RefusesWithStatusOneAndSaysWhy)
{
    const QString zhangsan = FBook.Password(QStringLiteral("zhangsan"));
    struct Case
    {
        const char *name;
        QString category;
        QString books;
        QString user;
        QString password;
        QString says;
    };
    // Each row spoils one thing and leaves the rest valid. A wrong password and an unknown
    // operator expect the same words, so the message does not reveal which names exist. For "1,4"
    // the one set that may not be seen refuses the whole export, not just its own part.
    const Case cases[] = {
        {"wrong password", "2002", "1", "zhangsan", FBook.Password(QStringLiteral("lisi")),
         "用户名或密码错误"},
        {"unknown operator", "2002", "1", "nobody", zhangsan, "用户名或密码错误"},
        {"no password", "2002", "1", "zhangsan", QString(), "CWQQ_PASSWORD"},
        {"unknown category", "4001", "1", "zhangsan", zhangsan, "1001 期权合约明细数据、2001 开仓流水"},
        {"hidden account set", "2002", "1,4", "zhangsan", zhangsan, "无权查看账套 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows can share one path because none of them may create the file.
        const QString out = Path(QStringLiteral("refused.xlsx"));
        const TRun run = Batch(Arguments(c.category, c.books, c.user, out), c.password);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Errors.contains(c.says)) << run.Errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        // The row without a password has to be left out: searching for an empty string always
        // succeeds, and the check would fail for no reason.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(run.Errors.contains(c.password)) << "a password is never printed";
        }
    }
}

// A total the workbook's numbers would round goes in exactly, as the window's export writes it,
// and the run says so without failing.
TEST_P(BatchExport, ATotalBeyondFifteenDigitsIsWrittenExactly)
{
    LogIn(QStringLiteral("zhangsan"));
    const QDate day(2001, 1, 5); // before the demo books, so the two records are the list
    for (const char *contract : {"LONG-1", "LONG-2"}) {
        QString data;
        QString error;
        // The two records differ only in the contract. Each amount has 15 significant digits, and
        // together they make 19999999999999.98, which has 16.
        const QString params = Doc({{"ztbh", QStringLiteral("1")}, {"rq", day.toString(Qt::ISODate)},
                                    {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("A001")},
                                    {"hybh", QString::fromLatin1(contract)}, {"drgzbd", QStringLiteral("9999999999999.99")},
                                    {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}});
        ASSERT_GT(FSession.Services().Call(QStringLiteral("CWQQ_GZLS_Add"), params, data, error), 0) << error.toStdString();
    }
    const QString out = Path(QStringLiteral("long.xlsx"));
    QStringList arguments = Arguments(QStringLiteral("2002"), QStringLiteral("1"), QStringLiteral("zhangsan"), out);
    // Arguments fills in the last month, so both dates are replaced in place, at the entry after
    // each option name.
    arguments[arguments.indexOf(QStringLiteral("--from")) + 1] = day.toString(Qt::ISODate);
    arguments[arguments.indexOf(QStringLiteral("--to")) + 1] = day.toString(Qt::ISODate);
    const TRun run = Batch(arguments, FBook.Password(QStringLiteral("zhangsan")));
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // One number is reported, not three: the total is too long, while the two records still fit.
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("有 1 个数值超过 15 位有效数字"))) << run.Errors.toStdString();

    const TestKit::WorkbookReader book(out);
    int exact = 0;
    // The column of the amount is not fixed here; the first 20 columns, A to T, are searched for
    // the total in row 6. Row 4 holds the first record, after title, period and header.
    for (int column = 1; column <= 20; ++column) {
        const TestKit::WorkbookCell total = book.Cell(1, columnName(column) + QStringLiteral("6"));
        if (total.Value != QStringLiteral("19,999,999,999,999.98"))
            continue;
        ++exact;
        // The exact total is stored as text with thousands separators, and right alignment keeps
        // it looking like the numbers above it.
        EXPECT_FALSE(total.IsNumber);
        EXPECT_EQ(total.Alignment, QStringLiteral("right"));
        const TestKit::WorkbookCell record = book.Cell(1, columnName(column) + QStringLiteral("4"));
        EXPECT_TRUE(record.IsNumber) << "15 digits stay a number";
        EXPECT_EQ(record.Value, QStringLiteral("9999999999999.99"));
    }
    // Without this count the test would pass if no column matched, since the checks inside the
    // loop would never run.
    EXPECT_EQ(exact, 1) << "the totals row after the title, the period, the header and the two records";
}

// The books come out of an export as they went in: not written over, not upgraded, and a
// file that would hang the run is refused.
TEST_P(BatchExport, NeverHarmsTheBooksAndNeverHangs)
{
    if (FBook.Server())
        GTEST_SKIP() << "about books the workstation opens itself";
    const QString zhangsan = FBook.Password(QStringLiteral("zhangsan"));
    // Runs an export against another book. Extra options here always bring a password file, so the
    // environment password is left out whenever there are any.
    const auto run = [&](const QString &db, const QString &out, const QStringList &more = {}) {
        QStringList arguments = Arguments(QStringLiteral("2002"), QStringLiteral("1"), QStringLiteral("zhangsan"), out);
        // Index 1 is the value of --db; this holds because the server backend was skipped above.
        arguments[1] = db;
        return Batch(arguments + more, more.isEmpty() ? zhangsan : QString());
    };
    if (GetParam() == TBackend::SQLite) {
        const QString book = Db();
        const QString named = Path(QStringLiteral("book.xlsx"));
        ASSERT_TRUE(QFile::copy(book, named));
        // QFile::link makes a symbolic link, which resolving the path reveals. The hard link
        // further down has no target to resolve: only comparing the file's identity shows that
        // both names are one file.
        ASSERT_TRUE(QFile::link(book, Path(QStringLiteral("link.xlsx"))));
        ASSERT_TRUE(QFile::link(book + QStringLiteral("-wal"), Path(QStringLiteral("journal.xlsx"))));
        ASSERT_EQ(::link(QFile::encodeName(book).constData(), QFile::encodeName(Path(QStringLiteral("hard.xlsx"))).constData()), 0);
        // Output onto the book by its own name, through a symbolic link, onto its write-ahead
        // journal and through a hard link. The last row disguises both sides: a dotted path
        // through the symbolic link as book, the hard link as output.
        const struct { QString Db; QString Out; } cases[] = {
            {named, named}, {book, Path(QStringLiteral("link.xlsx"))}, {book, Path(QStringLiteral("journal.xlsx"))},
            {book, Path(QStringLiteral("hard.xlsx"))}, {Path(QStringLiteral("sub/../link.xlsx")), Path(QStringLiteral("hard.xlsx"))},
        };
        // The directory has to exist, or the system could not resolve "sub/.." in the last case.
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sub"))));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Out.toStdString());
            QFile file(c.Db);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray before = file.readAll();
            file.close();
            const TRun refused = run(c.Db, c.Out);
            EXPECT_EQ(refused.ExitCode, 1);
            EXPECT_TRUE(refused.Errors.contains(QStringLiteral("写出工作簿会毁掉账簿"))) << refused.Errors.toStdString();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before) << "the book is as it was";
        }

        // Nothing that blocks or never ends is read: a pipe as book or password file, a device.
        const QString pipe = Path(QStringLiteral("pipe"));
        // Opening a pipe for reading blocks until someone writes to it, and nobody does here, so a
        // run that opened it plainly would end in the timeout of Batch.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QFile big(Path(QStringLiteral("big")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 4 << 20 bytes are 4 MiB, far beyond the 1024 bytes named in the expected message.
        big.write(QByteArray(4 << 20, 'x'));
        big.close();
        const struct { QString Db; QStringList More; const char *Says; } hangs[] = {
            {pipe, {}, "不是普通文件"},
            {book, {QStringLiteral("--password-file"), pipe}, "不是普通文件"},
            {book, {QStringLiteral("--password-file"), QStringLiteral("/dev/zero")}, "不是普通文件"},
            {book, {QStringLiteral("--password-file"), big.fileName()}, "超过 1024 字节"},
        };
        for (const auto &h : hangs) {
            SCOPED_TRACE(h.Says);
            const TRun refused = run(h.Db, Path(QStringLiteral("out.xlsx")), h.More);
            EXPECT_EQ(refused.ExitCode, 1);
            EXPECT_TRUE(refused.Errors.contains(QString::fromUtf8(h.Says))) << refused.Errors.toStdString();
        }
    }

    // An older book is refused as it is, never migrated by an export.
    TDatabaseLocation location;
    QString error;
    // The full location with its password is used because this session is opened inside the test
    // process, not through a command line.
    ASSERT_TRUE(TDatabaseLocation::Parse(Db(), location, error));
    const auto direct = TSqlSession::Open(location, error);
    ASSERT_TRUE(direct) << error.toStdString();
    // Removing the newest row makes the book look one version older. If the latest were 7, the
    // maximum would drop to 6, and a migration during the export would show by bringing it back to
    // 7.
    direct->Exec(QStringLiteral("DELETE FROM schema_version WHERE l_version = ?"), {TSchema::LatestVersion()});
    const TRun old = run(Db(false), Path(QStringLiteral("old.xlsx")));
    EXPECT_EQ(old.ExitCode, 1);
    EXPECT_TRUE(old.Errors.contains(QStringLiteral("旧版本的账簿"))) << old.Errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("old.xlsx"))));
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT MAX(l_version) FROM schema_version")).toInt(), TSchema::LatestVersion() - 1)
        << "not migrated";
}

// cwqq-host --backup copies the book the session has open, without a display.
TEST_P(BatchExport, BackupCopiesTheBookInUse)
{
    if (GetParam() != TBackend::SQLite)
        GTEST_SKIP() << "PostgreSQL books are backed up with pg_dump";
    const QString copy = Path(QStringLiteral("backup.sqlite"));
    // No user and no password are given: a backup is expected to work without a login.
    const TRun made = Batch({QStringLiteral("--db"), Db(), QStringLiteral("--backup"), copy}, QString());
    EXPECT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
    THostSession restored;
    QString error;
    ASSERT_TRUE(restored.Open(copy, error, false)) << error.toStdString();
    // Logging in to the copy shows that it is a usable book with its users, not merely a file that
    // exists.
    EXPECT_TRUE(restored.Login(QStringLiteral("lisi"), FBook.Password(QStringLiteral("lisi")), error)) << error.toStdString();
    // The same command a second time: an existing backup is refused as a target instead of being
    // replaced.
    const TRun again = Batch({QStringLiteral("--db"), Db(), QStringLiteral("--backup"), copy}, QString());
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_TRUE(again.Errors.contains(QStringLiteral("已经存在"))) << again.Errors.toStdString();
}

// The workstation's settings file may name the server instead of the command line; naming both
// a database and a server is refused.
TEST_P(BatchExport, TakesTheServerOfTheSettingsFile)
{
    if (!FBook.Server())
        GTEST_SKIP() << "through a server only";
    const QString zhangsan = FBook.Password(QStringLiteral("zhangsan"));
    QStringList arguments = Arguments(QStringLiteral("2002"), QStringLiteral("1"), QStringLiteral("zhangsan"), Path(QStringLiteral("both.xlsx")));
    // Arguments already names the server for this backend, so adding --db creates the forbidden
    // pair.
    arguments << QStringLiteral("--db") << Path(QStringLiteral("books.sqlite"));
    TRun run = Batch(arguments, zhangsan);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("--db 和 --server 只能用一个"))) << run.Errors.toStdString();

    {
        // The braces matter: QSettings writes its values out at the latest when it is destroyed,
        // so they are on disk before the child process starts.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("cwqq"), QStringLiteral("cwqq-host"));
        settings.setValue(QStringLiteral("server/address"), FBook.Server()->Address());
        settings.setValue(QStringLiteral("server/ca"), TServerBook::CaFile());
    }
    const QString out = Path(QStringLiteral("settings.xlsx"));
    // Drops --server, its address, --ca and its file, leaving a command line that starts at
    // --export, so the settings file has to supply the connection.
    arguments = Arguments(QStringLiteral("2002"), QStringLiteral("1"), QStringLiteral("zhangsan"), out).mid(4);
    run = Batch(arguments, zhangsan);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out));
}

// Runs the tests above once for each backend the macro supplies; those that do not apply to a
// backend skip themselves.
CWQQ_INSTANTIATE_E2E_BACKENDS(BatchExport);
