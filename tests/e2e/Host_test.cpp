/*
 * Runs the host's session, its main window and the plug-in's window in one process and checks them
 * through their widgets, data sets and recorded message boxes. Most fixture tests log an operator
 * in, open the business window and act on it; destroying FMain and opening again plays a restart
 * or a change of operator. TValuationTestFrame can take the place of a category's list through
 * TFactoryOverride, so that refreshes and toolbar actions go straight to the real services. Tests
 * without the fixture cover what happens before or outside that window: database arguments,
 * refused books, a lost or silent server and the command line. HostServices compares the answers'
 * byte and text forms on each backend, without a window.
 */
#include "E2eFixture.h"
#include "Dllinterface.h"
#include "HostLanguage.h"
#include "HostSeams.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TBusinessServices.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TDatabaseLocation.h"
#include "TSqlSession.h"
#include "TDemoPasswords.h"
#include "TFrameFactoryRegistry.h"
#include "TLoginDialog.h"
#include "TRecordSet.h"
#include "TYwlbNode.h"
#include "TYwlbTreeView.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vypubedit.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pugixml.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int ValuationCategory = 2002;

// Reads an attribute of the root element. A missing attribute gives an empty string, because
// pugixml's null handles read as empty text, so a caller can't tell a missing value from an empty
// one.
QString attribute(const QString &xml, const char *name)
{
    pugi::xml_document document;
    const QByteArray text = xml.toUtf8();
    document.load_buffer(text.constData(), size_t(text.size()));
    return QString::fromUtf8(document.document_element().attribute(name).value());
}

// Names and values are paired by position, so both lists need the same order and length. Building
// through the XML operator, not by joining strings, lets a value such as O'K<&> travel as data.
QString document(const QStringList &names, const QStringList &values)
{
    TXMLOperator builder(QStringLiteral("<Param/>"));
    builder.SetElement(QString(), names, values);
    return builder.XML();
}

// The result, or a message box with the refusal as the plug-in's lists show it.
int call(const QString &service, const QString &params, QVariant &data)
{
    // A negative result is a refusal. Its box is what the tests count in FBoxes, so each refused
    // call made through here adds one to that count.
    QString error;
    const int result = BussinessMethod(service, params, data, error);
    if (result < 0)
        Seams::ShowMessageBox(error, service, 48);
    return result;
}

// For services that need nothing but the record's key; the returned data is dropped and only
// success is reported.
bool callById(const QString &service, const QVariant &nodeId)
{
    QVariant data;
    return call(service, document({"id"}, {nodeId.toString()}), data) >= 0;
}

// As the dialog does it: the record is loaded, then acted on.
bool loadThenCall(const QString &service, const QVariant &nodeId)
{
    // The && stops after a failed load: its refusal is shown and the second service isn't called,
    // so one failure gives one box.
    return callById(QStringLiteral("CWQQ_GZLS_ITEM"), nodeId) && callById(service, nodeId);
}

// A valuation-change list reduced to its service calls: the window's real rules, the host's
// rights and the real services decide everything else.
class TValuationTestFrame : public TBaseListFrame
{
    Q_OBJECT
public:
    // Takes the filter request by value and moves it into the frame, which calls it again for each
    // load and save. The data set has the frame as its Qt parent and goes with it.
    TValuationTestFrame(QWidget *parent, TFilterRequest request)
        : TBaseListFrame(parent), FRequest(std::move(request)), FData(new TADODataSet(this))
    {
        SetLookField(QStringLiteral("l_bh"));
        for (const char *field : {"vc_hybh", "en_qqcb", "l_ztbh"})
            DBGridEh1->Columns().Add()->SetFieldName(QString::fromLatin1(field));
        SetVerifyEnabled(true);
        dsData->SetDataSet(FData);
        // Ignores the data set it is offered: Load always fills FData, which is already bound to
        // the data source.
        SetOnRefresh([this](TADODataSet *&) { Load(); });
        SetOnAddNode([this](QVariant &nodeId) { return Add(nodeId); });
        SetOnEditNode([this](const QVariant &id) { return Edit(id) >= 0; });
        SetOnVerifyNode([](const QVariant &id) { return loadThenCall(QStringLiteral("CWQQ_GZLS_Verify"), id); });
        SetOnUnVerifyNode(
            [](const QVariant &id) { return loadThenCall(QStringLiteral("CWQQ_GZLS_UnVerify"), id); });
        // Deletes without loading the record first, and sends the current row's version along with
        // the key. AppendCurrentVersion extends both lists, so it has to run before the document
        // is built from them.
        SetOnDelNode([this](const QVariant &id) {
            QStringList names{QStringLiteral("id")};
            QStringList values{id.toString()};
            AppendCurrentVersion(names, values);
            QVariant data;
            return call(QStringLiteral("CWQQ_GZLS_Del"), document(names, values), data) >= 0;
        });
    }

    // Has the shape the frame registry expects of a factory; the category number isn't needed
    // here. The frame belongs to the given parent.
    static TBaseListFrame *Create(QWidget *parent, int, const TFilterRequest &request)
    {
        return new TValuationTestFrame(parent, request);
    }

    TADODataSet *Data() const { return FData; }

    // Edit as the dialog would load and save it, bypassing the window's rules.
    int Edit(const QVariant &id) const
    {
        // A refused load gives -1, so a caller only has to test for a negative result, whichever
        // of the two calls was refused.
        QVariant data;
        if (!callById(QStringLiteral("CWQQ_GZLS_ITEM"), id))
            return -1;
        return call(QStringLiteral("CWQQ_GZLS_Edit"), SaveDocument({"id"}, {id.toString()}, EditedCost),
                    data);
    }

    // NewContract holds characters with a meaning in SQL and XML. NewCost must come back
    // unchanged, while EditedCost is sent with one decimal and comes back as 0.30.
    const QString NewContract = QStringLiteral("O'K<&>");
    const QString NewCost = QStringLiteral("1234567.89");
    const QString EditedCost = QStringLiteral("0.3");

private:
    // Asks the window for its filter anew on each load, so the rows follow the account set and
    // dates chosen at that moment.
    void Load()
    {
        QString filter;
        FRequest(filter);
        QVariant data;
        const QString params = document(
            {"ztbh", "begindate", "enddate", "ywlx"},
            {attribute(filter, "ZTBH"), attribute(filter, "StartDate"), attribute(filter, "EndDate"), "GZ"});
        // When the call is refused or its answer can't be read as a record set, FData is left
        // alone and the list keeps its former rows.
        std::shared_ptr<TRecordSet> rows;
        if (call(QStringLiteral("CWQQ_GZLS_List"), params, data) >= 0 && XmlToRecordSet(data, rows))
            FData->SetRecordset(rows);
    }

    // The save document for the first chosen account set and the end date.
    QString SaveDocument(const QStringList &keyName, const QStringList &keyValue, const QString &cost) const
    {
        QString filter;
        FRequest(filter);
        // The key comes first when there is one: an edit passes the id, an add passes empty lists.
        // The final amount is 1234567.89 + 0.1 + 0.2 = 1234568.19 for a new record and stays the
        // same when an edit sends the cost 0.3.
        return document(
            keyName + QStringList{"ztbh", "rq", "qqlx", "jyds", "hybh", "drgzbd", "ljgz", "qqcb", "qqsz"},
            keyValue + QStringList{attribute(filter, "ZTBH"), attribute(filter, "EndDate"), "1", "A001",
                                   NewContract, "0.1", "0.2", cost, "1234568.19"});
    }

    bool Add(QVariant &nodeId)
    {
        QVariant data;
        // The service's result doubles as the new record's key. On a refusal nodeId holds the
        // negative result, so it counts only when this returns true.
        const int key = call(QStringLiteral("CWQQ_GZLS_Add"), SaveDocument({}, {}, NewCost), data);
        nodeId = key;
        return key > 0;
    }

    TFilterRequest FRequest;
    TADODataSet *FData;
};

// Puts a category's factory in place for one test, and the previous one back.
class TFactoryOverride
{
public:
    // Register hands back the factory it replaces, and that is kept for the destructor. The
    // registry is shared by the whole process, so the object must be a named local: a temporary
    // would restore the old factory at once.
    TFactoryOverride(int categoryId, TFrameFactory factory)
        : FCategory(categoryId), FPrevious(TFrameFactoryRegistry::Register(categoryId, factory))
    {
    }
    // Also runs when an ASSERT leaves the test early, so the next test finds the category as it
    // was.
    ~TFactoryOverride() { TFrameFactoryRegistry::Register(FCategory, FPrevious); }

private:
    int FCategory;
    TFrameFactory FPrevious;
};

class HostEndToEnd : public TE2eFixture
{
protected:
    // Started with an empty user, so the tests do their own login and can choose the operator.
    void SetUp() override { Start(TBackend::SQLite, {.User = {}}); }

    // The label must exist: findChild gives null for an unknown name, and the result is used
    // without a check.
    QString Status(const char *label) const
    {
        return FMain->findChild<QLabel *>(QLatin1String(label))->text();
    }

    // As the user does it: the window's rules decide whether the click runs the frame's action.
    static void Click(QToolButton *button)
    {
        // Unlike a click that asserts the button is enabled, this one simply does nothing on a
        // disabled button; the test notices from the data that didn't change.
        TAction::UpdateActions();
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

TEST_F(HostEndToEnd, LoginRefusesWrongCredentialsAndAcceptsARetry)
{
    // The dialog reaches the session only through this callback, so the real login rules and error
    // texts are tested.
    TLoginDialog login([this](const QString &user, const QString &password,
                              QString &error) { return FSession.Login(user, password, error); },
                       FSession.Services().DatabaseDescription());
    auto *user = login.findChild<QLineEdit *>(QStringLiteral("edtUser"));
    auto *password = login.findChild<QLineEdit *>(QStringLiteral("edtPassword"));
    auto *message = login.findChild<QLabel *>(QStringLiteral("lblError"));
    struct Case
    {
        QString user;
        QString password;
        bool accepted;
    };
    // The order matters: the three refusals come first and are compared by position below, and the
    // accepted login is last. The spaces around the last name must be dropped, since the session
    // then reports plain zhangsan.
    const QVector<Case> cases = {
        {QString(), FBook.Password("zhangsan"), false},
        {QStringLiteral("zhangsan"), FBook.Password("lisi"), false},
        {QStringLiteral("nobody"), FBook.Password("zhangsan"), false},
        {QStringLiteral(" zhangsan "), FBook.Password("zhangsan"), true},
    };
    QStringList refusals;
    for (const Case &c : cases) {
        user->setText(c.user);
        password->setText(c.password);
        login.accept();
        EXPECT_EQ(login.result() == QDialog::Accepted, c.accepted) << c.user.toStdString();
        EXPECT_TRUE(password->text().isEmpty()) << "a typed password never stays in the dialog";
        if (!c.accepted) {
            // The dialog is never shown here, so plain isVisible would be false; isVisibleTo asks
            // whether the label would show if the dialog did.
            EXPECT_TRUE(message->isVisibleTo(&login) && !message->text().isEmpty()) << c.user.toStdString();
            refusals.append(message->text());
        }
    }
    // Entry 1 is a known user with a wrong password, entry 2 an unknown user. value() gives an
    // empty text when an entry is missing, where an index would run past the end.
    EXPECT_EQ(refusals.value(1), refusals.value(2)) << "an unknown user reads like a wrong password";
    EXPECT_EQ(FSession.Services().CurrentUser(), QStringLiteral("zhangsan"));

    // This login function is never called: the test only reads what a new dialog fills in by
    // itself.
    const TLoginDialog next([](const QString &, const QString &, QString &) { return false; }, QString());
    EXPECT_EQ(next.findChild<QLineEdit *>(QStringLiteral("edtUser"))->text(), QStringLiteral("zhangsan"))
        << "the last operator's code, remembered";
    EXPECT_TRUE(next.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->text().isEmpty());
}

TEST_F(HostEndToEnd, MainWindowHostsThePanelAndPassesTheAccountBookAndRights)
{
    LogIn(QStringLiteral("zhangsan"));
    // Opened without a book, so the checks below can tell the host's choice from one the window
    // makes.
    OpenBusinessWindow(NoBook);

    auto *dock = FMain->findChild<QDockWidget *>(QStringLiteral("dockNavigation"));
    ASSERT_NE(dock->widget(), nullptr);
    EXPECT_EQ(dock->widget(), Window()->GetNavigationBar());
    EXPECT_EQ(Window()->tvYwlb->topLevelItemCount(), 3) << "the host asked the window to build its tree";

    EXPECT_TRUE(Status("lblUser").contains(QStringLiteral("张三")));
    EXPECT_TRUE(
        Status("lblAccountDate").contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_TRUE(Status("lblDatabase").contains(QStringLiteral("books.sqlite")));
    EXPECT_FALSE(FMain->findChild<QAction *>(QStringLiteral("acSysParams"))->isVisible())
        << "not an administrator";

    EXPECT_TRUE(Window()->vycbbZT->Value().isEmpty()) << "the window chooses no set itself";
    FMain->ChooseDefaultAccountBook();
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("1")) << "the host starts on the first set offered";

    // zhangsan sees sets 1 to 3 only; choosing one reaches the window's account-set box.
    EXPECT_EQ(FMain->findChild<QAction *>(QStringLiteral("acBook4")), nullptr);
    // Goes past the menu, which has no entry for book 4, to show that the host itself ignores a
    // book it didn't offer.
    FMain->ChooseAccountBook(4);
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("1")) << "a set not offered never becomes current";
    FMain->findChild<QAction *>(QStringLiteral("acBook2"))->trigger();
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("2"));
    EXPECT_TRUE(Status("lblAccountBook").contains(QStringLiteral("2 "))) << "number and name";

    const QDate date(2024, 3, 29);
    // Replaces the business window, so a pointer taken from Window() before this call must not be
    // used after it. The begin date becomes the first of the month: 2024-03-29 gives 2024-03-01.
    FMain->SetAccountDate(date);
    EXPECT_EQ(FSession.Host().AccountDate(), date);
    EXPECT_TRUE(Status("lblAccountDate").contains(QStringLiteral("2024-03-29")));
    EXPECT_EQ(Window()->dtpBegin->Date(), QDate(2024, 3, 1)) << "the window is made again on the new date's month";
    EXPECT_EQ(Window()->dtpEnd->Date(), date);
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("2"));
}

TEST_F(HostEndToEnd, AdministratorTurnsVerificationOffAndTheWindowIsRebuiltOnIt)
{
    LogIn(QStringLiteral("admin"));
    OpenBusinessWindow(NoBook);
    FMain->ChooseAccountBook(3);
    // A QPointer turns null when its object is destroyed, which is how the test later proves that
    // the old window is gone.
    const QPointer<TfrmCwqqyw> before = Window();
    ASSERT_EQ(before->VerifyParam(), 1);

    // Queued before the menu action is triggered, because the dialog runs inside that trigger.
    FModals.Queue([](QDialog &dialog) {
        auto *verify = dialog.findChild<QComboBox *>(QStringLiteral("cbbJCSZ_CWQQSFFH"));
        auto *label = qobject_cast<QLabel *>(static_cast<QFormLayout *>(dialog.layout())->labelForField(verify));
        EXPECT_TRUE(label && label->text() == QStringLiteral("场外期权业务的记录由另一操作员复核：")) << "the parameter in words";
        EXPECT_EQ(verify->toolTip(), QStringLiteral("参数代码：JCSZ_CWQQSFFH"));
        // Chosen by the stored code and not by the wording, so a change to the display text
        // doesn't break this step.
        verify->setCurrentIndex(verify->findData(QStringLiteral("2")));
        dialog.accept();
        return dialog.result();
    });
    auto *params = FMain->findChild<QAction *>(QStringLiteral("acSysParams"));
    ASSERT_TRUE(params->isVisible());
    params->trigger();

    bool found = false;
    EXPECT_EQ(FSession.Services().SysParam(QStringLiteral("JCSZ_CWQQSFFH"), found), QStringLiteral("2"));
    EXPECT_TRUE(before.isNull()) << "the old window, which read the parameter once, is gone";
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->VerifyParam(), 2);
    EXPECT_EQ(FMain->findChild<QDockWidget *>(QStringLiteral("dockNavigation"))->widget(),
              Window()->GetNavigationBar());
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("3"))
        << "the current account book is passed on again";
}

// A book without the verification setting is verified: by the window, and as the parameter
// dialog offers it.
TEST_F(HostEndToEnd, ABookWithoutTheVerificationSettingIsVerified)
{
    {
        // The setting is removed straight from the books before a window exists, because the
        // window reads it once when it is made.
        TDatabaseLocation location;
        QString error;
        ASSERT_TRUE(TDatabaseLocation::Parse(FBook.Db(), location, error));
        const auto direct = TSqlSession::Open(location, error);
        ASSERT_TRUE(direct) << error.toStdString();
        direct->Exec(QStringLiteral("DELETE FROM sys_param WHERE vc_name = 'JCSZ_CWQQSFFH'"));
    }
    LogIn(QStringLiteral("admin"));
    OpenBusinessWindow(NoBook);
    EXPECT_EQ(Window()->VerifyParam(), 1);
    FModals.Queue([](QDialog &dialog) {
        auto *verify = dialog.findChild<QComboBox *>(QStringLiteral("cbbJCSZ_CWQQSFFH"));
        EXPECT_EQ(verify->currentData().toString(), QStringLiteral("1"));
        // Rejected, so the offered value must not be stored.
        dialog.reject();
        return dialog.result();
    });
    FMain->findChild<QAction *>(QStringLiteral("acSysParams"))->trigger();
    // Starts as true, so the false expected below can only come from the call.
    bool found = true;
    FSession.Services().SysParam(QStringLiteral("JCSZ_CWQQSFFH"), found);
    EXPECT_FALSE(found) << "nothing written";
}

// Every row of the list in front belongs to the book, and there are some.
void ExpectRowsOfBook(TValuationTestFrame *frame, int book)
{
    TADODataSet *rows = frame->Data();
    ASSERT_GT(rows->RecordCount(), 0) << book;
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_EQ(rows->FieldByName(QStringLiteral("l_ztbh"))->AsInteger(), book);
}

// The host names its book before the tree loads the first list, and a book chosen later in its
// menu reloads the list in front: the rows always match the filter bar.
TEST_F(HostEndToEnd, FirstListLoadsForTheHostsBookAndFollowsALaterChoice)
{
    // In place before the window opens, since the first list is created then.
    const TFactoryOverride first(1001, &TValuationTestFrame::Create);
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    // The cast succeeds only if the window really made its first list with the factory registered
    // above.
    auto *frame = dynamic_cast<TValuationTestFrame *>(Window()->CurrentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("1"));
    ExpectRowsOfBook(frame, 1);
    FMain->findChild<QAction *>(QStringLiteral("acBook2"))->trigger();
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("2"));
    ExpectRowsOfBook(frame, 2);
}

// 关闭 closes the host's main window, so the host asks before the program goes.
TEST_F(HostEndToEnd, CloseAsksBeforeTheHostQuits)
{
    const TFactoryOverride first(1001, &TValuationTestFrame::Create);
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    const int no = 7;
    const int yes = 6;
    // Each answer is set before its click, because the question comes up while the click is being
    // handled.
    FBoxes.Answer(no);
    Click(Window()->btnClose);
    ASSERT_EQ(FBoxes.Count(), 1);
    EXPECT_TRUE(FBoxes.Last().Text.contains(QStringLiteral("退出")));
    EXPECT_TRUE(FMain->isVisible()) << "No keeps the program open";
    FBoxes.Answer(yes);
    Click(Window()->btnClose);
    EXPECT_FALSE(FMain->isVisible());
}

// Qt's own buttons, menus and calendars speak the program's language, whatever the locale.
TEST(HostLanguage, StandardButtonsAndCalendarNamesAreChinese)
{
    QString error;
    // Installs a translator and a default locale for the whole process. The widgets must be made
    // after this, as they take their texts when they are created.
    QTranslator *translator = InstallChineseLanguage(error);
    ASSERT_NE(translator, nullptr) << error.toStdString();
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    // Only the start is compared, because Qt's translation may append a keyboard mnemonic to the
    // word.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("三月"));
    EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    // Undoes both global changes so that later tests in this process see the former language; the
    // translator is taken out before it is deleted.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(QLocale::c());
}

// Runs one of the project's PostgreSQL scripts; its standard output, or a null text on failure.
QString RunPostgresScript(const QString &script, const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("bash"),
              QStringList{QStringLiteral(CWQQ_TEST_SOURCE_DIR "/scripts/") + script} + arguments);
    // Allows the script two minutes. A timeout and a non-zero exit code both give the null text.
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return QString();
    // The added space makes a success never null or empty, even when the script prints nothing.
    // Callers that only want success test isNull; the one that needs the printed URL trims the
    // result first.
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed() + QStringLiteral(" ");
}

// The host tells of a lost server at once, connects again, and the work goes on once it is back.
TEST(HostConnection, LostPostgresIsToldAndTheHostGoesOnWhenItIsBack)
{
    // A missing folder counts as empty too, so a machine without the server skips this test and
    // doesn't fail it.
    if (QDir(QStringLiteral("/usr/lib/postgresql")).isEmpty())
        GTEST_SKIP() << "no PostgreSQL server binaries to stop and start";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString server = folder.path(); // fresh and empty, as the script wants it
    const QString url = RunPostgresScript(QStringLiteral("start-postgres.sh"), {server}).trimmed();
    ASSERT_FALSE(url.isEmpty()) << "the test's own PostgreSQL did not start";
    // Declared after the folder and so run before the folder is removed: the server stops while
    // its files still exist, also when an ASSERT ends the test early.
    const auto stopServer =
        qScopeGuard([&] { RunPostgresScript(QStringLiteral("stop-postgres.sh"), {server}); });
    {
        // The inner block ends the session and the main window before the guard stops the server.
        THostSession session;
        QString error;
        ASSERT_TRUE(session.Open(url, error)) << error.toStdString();
        QMap<QString, QString> passwords;
        // Seeding needs a password for each demo operator; they are generated here, and the login
        // below uses the one made for zhangsan.
        for (const QString &code : TBusinessServices::DemoUserCodes())
            passwords.insert(code, TDemoPasswords::Generate());
        ASSERT_TRUE(session.SeedDemoData(passwords, error)) << error.toStdString();
        ASSERT_TRUE(
            session.Login(QStringLiteral("zhangsan"), passwords.value(QStringLiteral("zhangsan")), error));
        session.Register();
        // Set up before the main window, so that a box about the lost connection is recorded and
        // doesn't wait for a user.
        TestKit::MessageBoxRecorder boxes;
        TMainWindow main(session);
        auto *lost = main.findChild<QLabel *>(QStringLiteral("lblConnection"));
        ASSERT_NE(lost, nullptr);
        main.show();

        ASSERT_FALSE(RunPostgresScript(QStringLiteral("pause-postgres.sh"), {server, QStringLiteral("stop")})
                         .isNull());
        // Keeps the event loop running while it waits, up to 15 seconds, so the host can find the
        // loss by itself: the test has made no service call yet.
        QTRY_VERIFY_WITH_TIMEOUT(boxes.Count() == 1, 15000);
        EXPECT_TRUE(boxes.Last().Text.startsWith(QStringLiteral("与数据库的连接已断开")))
            << boxes.Last().Text.toStdString();
        EXPECT_TRUE(boxes.Last().Text.contains(QStringLiteral("驱动程序的消息：")))
            << "the driver's text below";
        EXPECT_TRUE(lost->isVisible());
        QString data;
        // A call during the outage fails with the same opening words, but returns them in error
        // instead of raising another box.
        EXPECT_LT(session.Services().Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error), 0);
        EXPECT_TRUE(error.startsWith(QStringLiteral("与数据库的连接已断开"))) << error.toStdString();

        ASSERT_FALSE(RunPostgresScript(QStringLiteral("pause-postgres.sh"), {server, QStringLiteral("start")})
                         .isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!lost->isVisible(), 15000);
        // Still one: neither the failed call nor the reconnection added a box.
        EXPECT_EQ(boxes.Count(), 1) << "told once";
        EXPECT_GE(session.Services().Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error), 0)
            << error.toStdString();
    }
}

// Books refused at the start are left exactly as they were: not a byte written, no journal.
TEST(HostStart, RefusedBooksAreLeftAsTheyWere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Gives back the path. The file object is destroyed on return, which flushes and closes it, so
    // the bytes are on disk before they are read again.
    const auto write = [&folder](const char *name, const QByteArray &bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QString error;
    // Opening it through the services creates books that have their tables but no operators, which
    // makes a valid database the host must still refuse.
    const QString noOperators = folder.filePath(QStringLiteral("schema-only.sqlite"));
    ASSERT_TRUE(TBusinessServices::Open(noOperators, error)) << error.toStdString();
    // Three kinds of unusable books: a file of no bytes, a file that isn't a database, and a real
    // one without operators.
    QStringList books = {write("empty.sqlite", {}), write("notes.sqlite", "not a database\n"), noOperators};
    QMap<QString, QByteArray> before;
    for (const QString &path : books) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before.insert(path, file.readAll());
    }
    // Taken after all files are written. QDir sorts by name, so the two lists compare directly,
    // and a journal or lock file left beside the books would show as an extra entry.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files);
    for (const QString &path : books) {
        THostSession session;
        // The last argument forbids creating missing books; none is missing here, so the refusal
        // must come from the content.
        EXPECT_FALSE(session.Open(path, error, false)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before.value(path)) << path.toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), filesBefore) << "no journal or lock files";
}

// --db takes libpq's URI and keyword forms; what the driver gets never carries more than named.
TEST(HostStart, DatabaseArgumentTakesLibpqUrisAndKeywords)
{
    struct Case
    {
        QString text;
        QString host;
        int port;
        QString user;
        QString database;
        QString options; // as the driver takes them
    };
    // A port of -1 means none was given. The expected options are in alphabetical order, quoted,
    // and always hold connect_timeout: 5 when the text names none, the given 2 as it is, and 60
    // for both 0 and 3600. Inside a quoted value, a quote mark is written with a backslash.
    const QVector<Case> cases = {
        {"postgresql://clerk@db.example:5433/books?sslmode=require", "db.example", 5433, "clerk", "books",
         "connect_timeout='5';sslmode='require'"},
        {"postgresql://clerk@%2Fvar%2Frun%2Fpostgresql/books", "/var/run/postgresql", -1, "clerk", "books",
         "connect_timeout='5'"},
        {"postgres:///books?host=/tmp/pg&connect_timeout=2&application_name=cwqq", "/tmp/pg", -1, "", "books",
         "application_name='cwqq';connect_timeout='2'"},
        {"postgresql://[::1]:6000/books", "::1", 6000, "", "books", "connect_timeout='5'"},
        {"host=/tmp/pg port=5433 dbname=books user=clerk sslmode=disable", "/tmp/pg", 5433, "clerk", "books",
         "connect_timeout='5';sslmode='disable'"},
        {"dbname='my books' host=db application_name='it\\'s'", "db", -1, "", "my books",
         "application_name='it\\'s';connect_timeout='5'"},
        // 0 is libpq's "for ever": a silent server must not hang the workstation.
        {"postgresql://db/books?connect_timeout=0", "db", -1, "", "books", "connect_timeout='60'"},
        {"host=db dbname=books connect_timeout=3600", "db", -1, "", "books", "connect_timeout='60'"},
    };
    for (const Case &c : cases) {
        TDatabaseLocation location;
        QString error;
        ASSERT_TRUE(TDatabaseLocation::Parse(c.text, location, error))
            << c.text.toStdString() << error.toStdString();
        EXPECT_TRUE(location.Postgres) << c.text.toStdString();
        EXPECT_EQ(location.Host, c.host) << c.text.toStdString();
        EXPECT_EQ(location.Port, c.port) << c.text.toStdString();
        EXPECT_EQ(location.User, c.user) << c.text.toStdString();
        EXPECT_EQ(location.Database, c.database) << c.text.toStdString();
        EXPECT_EQ(location.ConnectOptions(), c.options) << c.text.toStdString();
    }
    TDatabaseLocation file;
    QString error;
    // The name contains an equals sign on purpose, to show that this alone doesn't make the text a
    // keyword list.
    ASSERT_TRUE(TDatabaseLocation::Parse(QStringLiteral("/data/a=b.sqlite"), file, error));
    EXPECT_FALSE(file.Postgres) << "a path is no keyword list";
    // Each must be refused while parsing, before a connection is tried: a separator inside a
    // value, an unknown keyword, a schema name with a capital and a hyphen, and timeouts that are
    // negative or not a number.
    for (const char *refused :
         {"host=db sslmode=x;drop", "host=db Bad=1", "postgresql://db/books?schema=A-b",
          "host=db connect_timeout=-1", "postgresql://db/books?connect_timeout=soon"})
        EXPECT_FALSE(TDatabaseLocation::Parse(QString::fromLatin1(refused), file, error)) << refused;
}

// A server that takes the connection but never answers is given up within seconds.
TEST(HostStart, ServerThatDoesNotAnswerIsGivenUp)
{
    // Listening, never accepting: the kernel takes the connection, nobody speaks.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    // Closes the socket on each way out, including a failed ASSERT further down.
    const auto closeSilent = qScopeGuard([silent] { close(silent); });
    // Zeroed, so the port is 0 and the kernel picks a free one at bind; getsockname below reads
    // back which. This avoids a clash with a fixed port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    THostSession session;
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(session.Open(
        QStringLiteral("postgresql://clerk@127.0.0.1:%1/books").arg(ntohs(address.sin_port)), error));
    // The default connect timeout is 5 seconds, so 9 leaves some room for a slow machine while
    // still catching an endless wait.
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1"))) << error.toStdString();
}

// cwqq-host --version answers without a display and without opening any books.
TEST(HostStart, VersionIsPrinted)
{
    QProcess host;
    // Starts from the real environment, so the program still finds its libraries, and takes out
    // just the variables that would give Qt a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(CWQQ_TEST_BINARY_DIR "/bin/cwqq-host"), {QStringLiteral("--version")});
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 0);
    // The whole trimmed output is compared, so an extra line on standard output fails the test as
    // well.
    EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()).trimmed(),
              QStringLiteral("cwqq-host " CWQQ_VERSION));
}

TEST_F(HostEndToEnd, OperatorMenuSwitchesWithoutAskingAboutNamesTheSessionAndCtrlQQuits)
{
    const TFactoryOverride first(1001, &TValuationTestFrame::Create);
    LogIn(QStringLiteral("admin"));
    OpenBusinessWindow(HostsBook);
    // Book 4 is chosen on purpose: zhangsan isn't offered it, so the switch below has to move away
    // from it.
    FMain->ChooseAccountBook(4);
    FMain->findChild<QAction *>(QStringLiteral("acAbout"))->trigger();
    ASSERT_EQ(FBoxes.Count(), 1);
    for (const QString &part :
         {QStringLiteral(CWQQ_VERSION), QStringLiteral("books.sqlite"), QStringLiteral("系统管理员")})
        EXPECT_TRUE(FBoxes.Last().Text.contains(part)) << part.toStdString();

    auto *exit = FMain->findChild<QAction *>(QStringLiteral("acExit"));
    EXPECT_EQ(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // Answers no, with the same value as in the test of the close button, so the program must stay
    // open.
    FBoxes.Answer(7);
    exit->trigger();
    EXPECT_EQ(FBoxes.Count(), 2) << "quitting asks";
    EXPECT_TRUE(FMain->isVisible());

    FMain->findChild<QAction *>(QStringLiteral("acSwitchOperator"))->trigger();
    // Quitting raised the second box; the switch must leave the count there, and hides the window
    // without an answer having been set.
    EXPECT_EQ(FBoxes.Count(), 2) << "switching the operator does not ask to quit";
    EXPECT_FALSE(FMain->isVisible());
    EXPECT_TRUE(FMain->SwitchRequested());

    // The next operator may not see book 4: the host starts him on a book of his own.
    FMain.reset();
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    EXPECT_EQ(FSession.Host().CurrentAccountBookNumber(), 1);
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("1"));
    EXPECT_TRUE(Status("lblAccountBook").contains(QStringLiteral("1 ")));
}

// 切换操作员: each operator starts on his own accounting date, in a business window made for him.
TEST_F(HostEndToEnd, EachOperatorStartsOnHisOwnAccountingDateAfterASwitch)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *user;
        QDate start; // what he finds
        // The first two turns show that an operator without a date of his own gets today, even
        // though the one before him set another. The last two show that each gets his own date
        // back: admin 2031-06-30, zhangsan 2030-01-31.
        QDate chosen; // what he then sets, if anything
    } turns[] = {{"admin", today, QDate(2031, 6, 30)},
                 {"zhangsan", today, QDate(2030, 1, 31)},
                 {"admin", QDate(2031, 6, 30), {}},
                 {"zhangsan", QDate(2030, 1, 31), {}}};
    // Watches the window without owning it, so it reads null in the next turn if that window was
    // destroyed.
    QPointer<QWidget> before;
    for (const auto &turn : turns) {
        SCOPED_TRACE(turn.user);
        LogIn(QString::fromLatin1(turn.user));
        OpenBusinessWindow(HostsBook);
        EXPECT_TRUE(before.isNull()) << "the window of the operator before him is gone";
        EXPECT_EQ(Status("lblAccountDate"), QStringLiteral("会计日期：") + turn.start.toString(Qt::ISODate));
        EXPECT_EQ(GetAccountDate().date(), turn.start) << "what the plug-in reads";
        EXPECT_EQ(Window()->dtpBegin->Date(), QDate(turn.start.year(), turn.start.month(), 1));
        EXPECT_EQ(Window()->dtpEnd->Date(), turn.start);
        // An empty date isn't valid, so the last two turns leave the date as they found it.
        if (turn.chosen.isValid())
            FMain->SetAccountDate(turn.chosen);
        before = Window();
        FMain->findChild<QAction *>(QStringLiteral("acSwitchOperator"))->trigger();
        FMain.reset();
    }
}

// The host makes the window again after a new accounting date or new parameters; the operator
// keeps the filters and the category, and the dates follow a new accounting date.
TEST_F(HostEndToEnd, RebuiltWindowKeepsTheFiltersAndTheCategory)
{
    const TFactoryOverride valuations(ValuationCategory, &TValuationTestFrame::Create);
    LogIn(QStringLiteral("admin"));
    OpenBusinessWindow(HostsBook);
    SelectCategory(ValuationCategory);
    const QDate begin(2024, 2, 1);
    Window()->dtpBegin->SetDate(begin);
    Window()->edtHYBH->setText(QStringLiteral("HY"));
    // Two account sets, so the test covers a choice that is more than the host's one current book.
    Window()->vycbbZT->SetValue(QStringLiteral("1,2"));

    const QDate date(2024, 3, 29);
    FMain->SetAccountDate(date);
    EXPECT_EQ(Window()->dtpBegin->Date(), QDate(2024, 3, 1)) << "the dates start on the new accounting date's month";
    EXPECT_EQ(Window()->edtHYBH->text(), QStringLiteral("HY"));
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("1,2"));
    ASSERT_NE(Window()->SelectedNode(), nullptr);
    EXPECT_EQ(Window()->SelectedNode()->CategoryID, ValuationCategory);
    // The new list must apply the kept contract number itself; having the text in the box alone
    // would leave the rows unfiltered.
    EXPECT_TRUE(Window()->CurrentFrame()->dsData->DataSet()->Filter().contains(QStringLiteral("HY")))
        << "the list in front is narrowed as its filter bar says";

    // The new accounting date replaced the begin date, so it is set again. That way keeping the
    // dates can be told from starting anew on 2024-03-01.
    Window()->dtpBegin->SetDate(begin);
    // Accepted without a change: confirming the dialog is enough to have the window made again.
    FModals.Queue([](QDialog &dialog) {
        dialog.accept();
        return dialog.result();
    });
    FMain->findChild<QAction *>(QStringLiteral("acSysParams"))->trigger();
    EXPECT_EQ(Window()->dtpBegin->Date(), begin) << "new parameters keep the dates";
    EXPECT_EQ(Window()->SelectedNode()->CategoryID, ValuationCategory);
}

// The main window stays on the screen, whatever size was saved, and a long database path never
// widens it.
TEST_F(HostEndToEnd, WindowFitsTheScreenAndTheStatusBarShortensTheDatabase)
{
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    // Destroying the oversized window saves its size for zhangsan. The same operator logs in again
    // below, so that size is what the new window starts from.
    FMain->resize(6000, 4000);
    FMain.reset();
    // One folder of 12 wide characters and one of 60 narrow ones make a path far too long for the
    // status bar, whatever the temporary folder is.
    const QString deep = FBook.Path(QString(12, QChar(u'深')) + QStringLiteral("/") +
                                          QString(60, QChar(u'x')) + QStringLiteral("/books.sqlite"));
    THostSession session;
    QString error;
    ASSERT_TRUE(session.Open(deep, error)) << error.toStdString();
    ASSERT_TRUE(session.SeedDemoData(FBook.Passwords(), error)) << error.toStdString();
    ASSERT_TRUE(session.Login(QStringLiteral("zhangsan"), FBook.Password("zhangsan"), error));
    TMainWindow main(session);
    main.show();
    const QRect screen = main.screen()->availableGeometry();
    EXPECT_LE(main.width(), screen.width());
    EXPECT_LE(main.height(), screen.height());
    auto *database = main.findChild<QLabel *>(QStringLiteral("lblDatabase"));
    // The full path stays available in the tooltip, while the label's text must not contain it.
    EXPECT_TRUE(database->toolTip().contains(deep));
    EXPECT_FALSE(database->text().contains(deep)) << "shortened";
    EXPECT_LT(database->sizeHint().width(), 420);
}

// A restart restores, per operator, the geometry, the book, the accounting date, the filters,
// the category and the grid's columns.
TEST_F(HostEndToEnd, RestartRestoresTheOperatorsWindow)
{
    const TFactoryOverride valuations(ValuationCategory, &TValuationTestFrame::Create);
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    const QDate date(2024, 3, 29);
    FMain->SetAccountDate(date);
    FMain->findChild<QAction *>(QStringLiteral("acBook2"))->trigger();
    SelectCategory(ValuationCategory);
    const QDate begin(2024, 2, 1);
    Window()->dtpBegin->SetDate(begin);
    Window()->edtHYBH->setText(QStringLiteral("HY"));
    Window()->cbbQQLX->SetValue(QStringLiteral("1,3"));
    TColumnsEh &columns = Window()->CurrentFrame()->DBGridEh1->Columns();
    // Finds a column by field name at the time of the call, because the drag below changes the
    // positions. Gives null for an unknown field, and the callers here use the result unchecked.
    const auto column = [&columns](const char *field) {
        for (int i = 0; i < columns.Count(); ++i) {
            if (columns.Item(i)->FieldName() == QLatin1String(field))
                return columns.Item(i);
        }
        return static_cast<TColumnEh *>(nullptr);
    };
    // The user drags the l_ztbh title to the front and widens en_qqcb.
    TDBGridEh *grid = Window()->CurrentFrame()->DBGridEh1;
    // The header has its indicator sections in front of the data columns, so column i is section i
    // + offset. Moving a section to the offset itself therefore makes it the first data column.
    const int offset = grid->IndicatorOffset();
    grid->horizontalHeader()->moveSection(column("l_ztbh")->Index() + offset, offset);
    EXPECT_EQ(columns.Item(0)->FieldName(), QStringLiteral("l_ztbh")) << "the drag moved the column";
    // The index is looked up again after the drag, since the move shifted the other columns.
    grid->horizontalHeader()->resizeSection(column("en_qqcb")->Index() + offset, 171);
    QStringList order;
    for (int i = 0; i < columns.Count(); ++i)
        order << columns.Item(i)->FieldName();
    FMain->resize(700, 500);
    // The layout, size and filters are saved as the window goes, so they have to be in their final
    // state by now.
    FMain.reset();
    // The date and book in the live session are replaced, so the values found after the restart
    // must come from what was saved for the operator.
    FSession.Services().SetAccountDate(QDate::currentDate());
    FSession.Host().SetCurrentAccountBook(0);

    LogIn(QStringLiteral("lisi"));
    OpenBusinessWindow(HostsBook);
    EXPECT_TRUE(Window()->edtHYBH->text().isEmpty()) << "another operator, his own state";
    FMain.reset();

    LogIn(QStringLiteral("zhangsan"));
    // Cleared again, because lisi's window made a book current in this same session.
    FSession.Host().SetCurrentAccountBook(0);
    OpenBusinessWindow(HostsBook);
    EXPECT_EQ(FMain->size(), QSize(700, 500));
    EXPECT_EQ(FSession.Services().AccountDate(), date);
    EXPECT_EQ(Window()->vycbbZT->Value(), QStringLiteral("2"));
    EXPECT_EQ(Window()->dtpBegin->Date(), begin);
    EXPECT_EQ(Window()->dtpEnd->Date(), date);
    EXPECT_EQ(Window()->edtHYBH->text(), QStringLiteral("HY"));
    EXPECT_EQ(Window()->cbbQQLX->Value(), QStringLiteral("1,3"));
    ASSERT_EQ(Window()->SelectedNode()->CategoryID, ValuationCategory);
    const TColumnsEh &restored = Window()->CurrentFrame()->DBGridEh1->Columns();
    QStringList restoredOrder;
    for (int i = 0; i < restored.Count(); ++i) {
        restoredOrder << restored.Item(i)->FieldName();
        // Looked up by name, as the restored position is checked separately through the order.
        if (restored.Item(i)->FieldName() == QStringLiteral("en_qqcb")) {
            EXPECT_EQ(restored.Item(i)->Width(), 171);
        }
    }
    EXPECT_EQ(restoredOrder, order);
    EXPECT_EQ(restoredOrder.value(0), QStringLiteral("l_ztbh"));
    // The contract number narrows the valuation changes; the option types, shown for the
    // contract details only, do not.
    const QString filter = Window()->CurrentFrame()->dsData->DataSet()->Filter();
    // The whole filter is compared, so a condition from the option types 1,3 would show here.
    EXPECT_EQ(filter, QStringLiteral("VC_HYBH like  'HY%'")) << filter.toStdString();
}

// cwqq-host logs the session out when its event loop ends, before the window goes and saves
// what the operator had: that is still kept as his.
TEST_F(HostEndToEnd, WhatTheOperatorHadIsHisAfterTheSessionLoggedOut)
{
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    // Two months before the end date can't be mistaken for the first of the current month, which a
    // fresh window would show.
    const QDate begin = Window()->dtpEnd->Date().addMonths(-2);
    Window()->dtpBegin->SetDate(begin);
    // Logged out before the window is destroyed, the order in question: saving must still know
    // whose window it was.
    FSession.Logout();
    FMain.reset();

    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    EXPECT_EQ(Window()->dtpBegin->Date(), begin);
}

// Each list's find conditions, hidden columns and sort and the fund balances' 只含已复核 come back
// after a restart, and
// the balances then ask the services for verified records only.
TEST_F(HostEndToEnd, RestartRestoresTheFindConditionsLayoutSortAndTheVerifiedOnlyChoice)
{
    constexpr int BalanceCategory = 3001;
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    SelectCategory(BalanceCategory);
    auto *onlyVerified = Window()->CurrentFrame()->findChild<QCheckBox *>(QStringLiteral("chkYfh"));
    ASSERT_NE(onlyVerified, nullptr);
    ASSERT_TRUE(onlyVerified->isVisibleTo(Window()->CurrentFrame()));
    // Counted before the box is ticked, to be sure there was something to filter.
    const int allRows = Window()->CurrentFrame()->dsData->DataSet()->RecordCount();
    EXPECT_GT(allRows, 0) << "the demo book has unverified fund records";
    QTest::mouseClick(onlyVerified, Qt::LeftButton);
    ASSERT_TRUE(onlyVerified->isChecked());
    // The click alone has reloaded the list, so this count belongs to verified records and is what
    // the restarted window must show again.
    const int verifiedRows = Window()->CurrentFrame()->dsData->DataSet()->RecordCount();
    SelectCategory(ValuationCategory);
    // A condition is kept as one text whose parts, the field, a number and the value, are
    // separated by tabs.
    const QStringList conditions{QStringLiteral("vc_hybh\t4\tHY")};
    Window()->CurrentFrame()->SetFindConditionTexts(conditions);
    // The column chooser hides a column; a title click sorts.
    TDBGridEh *grid = Window()->CurrentFrame()->DBGridEh1;
    QMenu chooser;
    // Hides the column through the menu's own action, so the same path a user takes is what gets
    // remembered.
    Window()->CurrentFrame()->FillColumnChooser(&chooser);
    chooser.findChild<QAction *>(QStringLiteral("NacColumn_en_qqsz"))->toggle();
    ASSERT_FALSE(FindColumn(grid, QStringLiteral("en_qqsz"))->Visible());
    // The first title click sorts ascending and the second turns it round, which gives the DESC
    // expected below.
    ApplyTitleSort(grid, QStringLiteral("vc_hybh"));
    ApplyTitleSort(grid, QStringLiteral("vc_hybh"));
    const QString sort = grid->DataSet()->Sort();
    ASSERT_EQ(sort, QStringLiteral("vc_hybh DESC"));
    FMain.reset();

    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    SelectCategory(ValuationCategory);
    EXPECT_EQ(Window()->CurrentFrame()->FindConditionTexts(), conditions);
    // The former grid went with its window, so the pointer must be taken again before use.
    grid = Window()->CurrentFrame()->DBGridEh1;
    EXPECT_FALSE(FindColumn(grid, QStringLiteral("en_qqsz"))->Visible()) << "hidden with the layout";
    EXPECT_EQ(grid->DataSet()->Sort(), sort) << "the sort is remembered with the layout";
    EXPECT_EQ(FindColumn(grid, QStringLiteral("vc_hybh"))->Title().SortMarker(), smDownEh);
    // Brings hidden columns back, which also shows that the column was hidden by the stored layout
    // and isn't missing from the list.
    Window()->CurrentFrame()->ResetColumnLayout();
    EXPECT_TRUE(FindColumn(grid, QStringLiteral("en_qqsz"))->Visible()) << "恢复默认列设置";
    SelectCategory(BalanceCategory);
    onlyVerified = Window()->CurrentFrame()->findChild<QCheckBox *>(QStringLiteral("chkYfh"));
    EXPECT_TRUE(onlyVerified->isChecked());
    // The ticked box alone would not prove that the filter works; the same number of rows shows
    // the restored choice went into the first load.
    EXPECT_EQ(Window()->CurrentFrame()->dsData->DataSet()->RecordCount(), verifiedRows);
    TColumnEh *unverified = FindColumn(Window()->CurrentFrame()->DBGridEh1, QStringLiteral("L_WFHS"));
    ASSERT_NE(unverified, nullptr);
    TADODataSet *rows = Window()->CurrentFrame()->dsData->DataSet();
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_EQ(rows->FieldByName(QStringLiteral("L_WFHS"))->AsInteger(), 0) << "only verified records counted";
}

// The contract details' lower grid keeps its hidden columns and widths over a restart, apart
// from the summary grid above it.
TEST_F(HostEndToEnd, RestartRestoresTheContractDetailsLowerGrid)
{
    constexpr int ContractCategory = 1001;
    // Looks the grid up at each call, because the restart replaces the frame and a kept pointer
    // would dangle.
    const auto details = [this] { return Window()->CurrentFrame()->findChild<TDBGridEh *>(QStringLiteral("dbgrdMX")); };
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    SelectCategory(ContractCategory);
    ASSERT_NE(details(), nullptr);
    FindColumn(details(), QStringLiteral("vc_xybh"))->SetVisible(false);
    // An unusual width, so that a match after the restart can't be a default.
    FindColumn(details(), QStringLiteral("vc_bdmc"))->SetWidth(171);
    FMain.reset();

    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(HostsBook);
    SelectCategory(ContractCategory);
    ASSERT_NE(details(), nullptr);
    EXPECT_FALSE(FindColumn(details(), QStringLiteral("vc_xybh"))->Visible());
    EXPECT_EQ(FindColumn(details(), QStringLiteral("vc_bdmc"))->Width(), 171);
    // A column of the upper grid, which the lower grid's layout must leave showing.
    EXPECT_TRUE(FindColumn(Window()->CurrentFrame()->DBGridEh1, QStringLiteral("vc_hybh"))->Visible());
}

// Add and edit as one operator, verify by another, cancel the verification and delete, through the
// window's toolbar buttons, the host and the real services.
TEST_F(HostEndToEnd, RecordIsAddedEditedVerifiedByASecondUserUnverifiedAndDeleted)
{
    const TFactoryOverride valuations(ValuationCategory, &TValuationTestFrame::Create);
    LogIn(QStringLiteral("zhangsan"));
    // The window opens without a book and set 1 is chosen explicitly, so the count of demo rows
    // belongs to that set.
    OpenBusinessWindow(NoBook);
    FMain->ChooseAccountBook(1);
    SelectCategory(ValuationCategory);
    auto *frame = dynamic_cast<TValuationTestFrame *>(Window()->CurrentFrame());
    ASSERT_NE(frame, nullptr);
    const int demoRows = frame->Data()->RecordCount();
    EXPECT_GT(demoRows, 0) << "today's demo valuations of account set 1";

    // The button holds the very action object of the frame, so the frame's own rules enable it and
    // run it.
    EXPECT_EQ(Window()->btnAdd->defaultAction(), frame->acAdd) << "the toolbar is bound to the frame";
    Click(Window()->btnAdd);
    ASSERT_EQ(frame->Data()->RecordCount(), demoRows + 1);
    EXPECT_EQ(frame->Data()->FieldByName("vc_hybh")->AsString(), frame->NewContract)
        << "stored and shown as typed";
    EXPECT_EQ(frame->Data()->FieldByName("en_qqcb")->AsString(), frame->NewCost) << "exact to the cent";
    EXPECT_EQ(frame->Data()->FieldByName("state")->AsInteger(), 0);
    // Read while the new record is current; the later steps compare with it to show that the list
    // stays on the same record after each reload.
    const QVariant key = frame->GetCurrentNodeID();

    Click(Window()->btnEdit);
    EXPECT_EQ(frame->GetCurrentNodeID(), key);
    EXPECT_EQ(frame->Data()->FieldByName("en_qqcb")->AsString(), QStringLiteral("0.30"))
        << "sent as 0.3, kept in cents";

    // Rights 15 allow it, but zhangsan modified the record: the window says why it may not.
    TAction::UpdateActions();
    EXPECT_FALSE(Window()->btnVerify->isEnabled()) << "the operator who changed it last may not verify it";
    EXPECT_EQ(Window()->btnVerify->toolTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(Window()->btnVerify->defaultAction()->statusTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(frame->Data()->FieldByName("state")->AsInteger(), 0);

    // Another operator logs in while the same window stays open, and the click below works only if
    // the rules are judged again for lisi.
    LogIn(QStringLiteral("lisi"));
    Click(Window()->btnVerify);
    EXPECT_EQ(frame->GetCurrentNodeID(), key);
    EXPECT_EQ(frame->Data()->FieldByName("state")->AsInteger(), 1);
    EXPECT_EQ(frame->Data()->FieldByName("VC_FHR")->AsString(), QStringLiteral("lisi"));
    for (TAction *action : {frame->acEdit, frame->acDel}) {
        // Each action is brought up to date directly, so its own rule is tested apart from the
        // toolbar.
        action->Update();
        EXPECT_FALSE(action->Enabled()) << action->objectName().toStdString() << " of a verified record";
    }
    // Edit skips the window's rules, so the disabled buttons can't be what stops it. The refusal
    // raises the one box counted next.
    EXPECT_LT(frame->Edit(key), 0) << "the services refuse it too";
    ASSERT_EQ(FBoxes.Count(), 1);

    Click(Window()->btnUnVerify);
    EXPECT_EQ(frame->Data()->FieldByName("state")->AsInteger(), 0);

    LogIn(QStringLiteral("zhangsan"));
    Click(Window()->btnDel);
    EXPECT_EQ(frame->Data()->RecordCount(), demoRows);
    // Still the box of the refused edit: this frame deletes without a question, and no later step
    // was refused.
    EXPECT_EQ(FBoxes.Count(), 1) << "no other refusal on the way";
}

// Books that cannot be opened give a text for the user, never a crash, and never the password.
TEST(HostStart, BooksThatCannotBeOpenedAreRefusedWithAClearText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Put into the server addresses as the password, so the loop can check that no error text
    // repeats it.
    const QString secret = QStringLiteral("Secret-7xQ");
    struct Case
    {
        QString db;
        bool createMissing;
        QString mentions;
    };
    // In order: a missing path that may not be created, a place where creation fails, a folder in
    // place of a file, a server that refuses, and an unsupported scheme. The last column is the
    // part of the error that tells the user what went wrong or what to do.
    const QVector<Case> cases = {
        {folder.filePath(QStringLiteral("typo/books.sqlite")), false, QStringLiteral("--demo")},
        {QStringLiteral("/proc/cwqq/books.sqlite"), true, QStringLiteral("/proc/cwqq/books.sqlite")},
        {folder.path(), true, folder.path()},
        // Port 1 on loopback refuses at once: no server, no wait.
        {QStringLiteral("postgresql://clerk:%1@127.0.0.1:1/books").arg(secret), true,
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("mysql://clerk:%1@127.0.0.1/books").arg(secret), true, QStringLiteral("mysql")},
    };
    for (const Case &c : cases) {
        THostSession session;
        QString error;
        EXPECT_FALSE(session.Open(c.db, error, c.createMissing)) << c.db.toStdString();
        EXPECT_TRUE(error.contains(c.mentions)) << error.toStdString();
        EXPECT_FALSE(error.contains(secret)) << error.toStdString();
    }
    // The text case with creation forbidden must not have made the folder either.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("typo"))))
        << "a mistyped path leaves nothing behind";
}

namespace {

class HostServices : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    // Only the session is needed here, so no window is opened.
    void SetUp() override { Start(GetParam(), {.Window = false}); }
};

// The host hands the plug-in a list as the UTF-8 its services wrote, and the other answers in
// UTF-8 too: read as text each is the text form's answer, and the list reads as its rowset.
TEST_P(HostServices, ThePlugInGetsTheAnswersInUtf8)
{
    // One call takes parameters and the other none, and the wide date range keeps the list from
    // being empty because of the dates.
    const std::pair<QString, QString> calls[] = {
        {QStringLiteral("CWQQ_GZLS_List"),
         QStringLiteral("<Param ztbh=\"1\" begindate=\"1900-01-01\" enddate=\"2099-12-31\" ywlx=\"GZ\"/>")},
        {QStringLiteral("CWQQ_GZLS_JYDSList"), QString()},
    };
    for (const auto &[service, params] : calls) {
        QVariant data;
        QString error;
        ASSERT_GE(BussinessMethod(service, params, data, error), 0) << error.toStdString();
        // The type is checked by itself, because a QString with the same content would pass the
        // text comparison below.
        EXPECT_EQ(data.typeId(), QMetaType::QByteArray) << service.toStdString();
        QString text;
        ASSERT_GE(FSession.Services().Call(service, params, text, error), 0) << error.toStdString();
        // QVariant decodes the bytes as UTF-8 here. Comparing inside EXPECT_TRUE keeps a failure
        // from printing two whole documents.
        EXPECT_TRUE(data.toString() == text) << service.toStdString();
        std::shared_ptr<TRecordSet> rows;
        ASSERT_TRUE(XmlToRecordSet(data, rows, &error)) << error.toStdString();
        // An empty rowset would also parse, so the rows are required as well.
        EXPECT_GT(rows->RecordCount(), 0) << service.toStdString();
    }
}

CWQQ_INSTANTIATE_E2E_BACKENDS(HostServices);

} // namespace

#include "Host_test.moc"
