/*
 * Checks the calls that client code makes to its host: services by name, system parameters,
 * dictionaries, the account date, rowset parsing, start folders and the wait notice. A
 * ScriptedHost declared in a test plays the host from that line on, so statements above it see the
 * answers given with no host. Services answer from a handler or a queued reply, and the calls are
 * recorded for later assertions. Environment variables and top-level widgets are shared by the
 * whole process, so the tests that touch them undo this in their last lines.
 */
#include "Dllinterface.h"
#include "HostSeams.h"
#include "MessageBoxRecorder.h"
#include "Psadodb.h"
#include "QtPrinters.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vypubutils.h"
#include "Vywaitform.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QLabel>

#include <gtest/gtest.h>

using TestKit::ScriptedHost;

namespace {

// Puts an XML entity and a bare apostrophe beside CJK text, so any decoding, re-escaping or
// narrowing on the way to the service changes the string and fails the comparisons.
const QString kCjkParams = QStringLiteral(R"(<param vc_jydsf="云杉证券&amp;" vc_bz="期权'保证金"/>)");

TEST(BussinessMethod, BothFormsCarryCjkTextUnchanged)
{
    ScriptedHost host;
    // The answer echoes the params, so the returned data shows what the handler received as well
    // as what came back.
    host.Handle(QStringLiteral("CWQQ_交易对手"), [](const QString &params) {
        return TestKit::ServiceAnswer{5, QStringLiteral("回显") + params, QString()};
    });
    const QByteArray name = QStringLiteral("CWQQ_交易对手").toUtf8();
    const QByteArray params = kCjkParams.toUtf8();

    QVariant data;
    // Filled beforehand, so the isEmpty check below proves that a successful call clears the
    // error.
    QString error = QStringLiteral("stale");
    EXPECT_EQ(BussinessMethod(QStringLiteral("CWQQ_交易对手"), kCjkParams, data, error), 5);
    EXPECT_EQ(data.typeId(), QMetaType::QString);
    EXPECT_EQ(data.toString(), QStringLiteral("回显") + kCjkParams);
    EXPECT_TRUE(error.isEmpty());
    // Byte forms are read as UTF-8: the same name must find the same handler, and the data must
    // equal that of the QString form.
    EXPECT_EQ(BussinessMethod(name, params, data, error), 5);
    EXPECT_EQ(data.toString(), QStringLiteral("回显") + kCjkParams);
    EXPECT_EQ(BussinessMethod(name.constData(), params.constData(), data, error), 5);
    EXPECT_EQ(BussinessMethod("CWQQ_GZLS_JYDSList", "", data, error), -1) << "unscripted";

    // The unscripted call is recorded too, hence 4. ASSERT stops here on a shorter list, since the
    // indexing below would run past its end.
    ASSERT_EQ(host.Calls().size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.Calls()[i].Name, QStringLiteral("CWQQ_交易对手"));
        EXPECT_EQ(host.Calls()[i].Params, kCjkParams);
    }
    // A null and an empty QString compare equal, so this holds for either form of the empty
    // params.
    EXPECT_EQ(host.Calls()[3].Params, QString());
    EXPECT_EQ(host.UnscriptedServices(), QStringList({"CWQQ_GZLS_JYDSList"}));
    EXPECT_EQ(error, QStringLiteral("unscripted service CWQQ_GZLS_JYDSList"));
}

TEST(BussinessMethod, FailureAndNoHost)
{
    QVariant data = QStringLiteral("old");
    QString error;
    // No ScriptedHost exists yet, so this is the answer without a host: -1 and a text fit for
    // users.
    EXPECT_EQ(BussinessMethod(QStringLiteral("CWQQ_GZLS_List"), QStringLiteral("<param/>"), data, error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("CWQQ_GZLS_List"))) << "users never read a service's name: " << error.toStdString();
    EXPECT_EQ(data.toString(), QString()) << "no stale result survives a failed call";

    ScriptedHost host;
    // The result is -3 rather than -1 to show that the service's own code and text reach the
    // caller as they are.
    host.Queue(QStringLiteral("CWQQ_GZLS_Del"), {-3, QString(), QStringLiteral("记录已复核，不能删除")});
    EXPECT_EQ(BussinessMethod("CWQQ_GZLS_Del", "<param l_bh=\"1\"/>", data, error), -3);
    EXPECT_EQ(error, QStringLiteral("记录已复核，不能删除"));
}

TEST(ServiceCall, ReadsRowsTellsFailuresOnceAndEscapesTheDocument)
{
    ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    // Names and values pair up by position and become attributes of the empty element. The
    // apostrophe stays as it is because the attributes are enclosed in double quotes.
    const QString params = ParamDocument(QStringLiteral("<Param/>"), {QStringLiteral("ztbh"), QStringLiteral("vc_bz")},
                                         {QStringLiteral("1,2"), QStringLiteral("A&\"<'")});
    EXPECT_EQ(params, QStringLiteral(R"(<Param ztbh="1,2" vc_bz="A&amp;&quot;&lt;'"/>)"));

    host.Queue(QStringLiteral("CWQQ_GZLS_List"),
               TestKit::RowsetAnswer({{"l_bh", TFieldType::ftInteger}, {"vc_name", TFieldType::ftString, 20}},
                                     {{7, QStringLiteral("甲")}, {8, QStringLiteral("乙")}}));
    const TServiceCall listed(QStringLiteral("CWQQ_GZLS_List"), params);
    EXPECT_TRUE(listed.Tell(QStringLiteral("获取估值流水")));
    const std::shared_ptr<TRecordSet> rows = listed.Rows();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->Value(0).toInt(), 7) << "first record current";
    EXPECT_EQ(host.Calls().last().Params, params);

    struct Case
    {
        TestKit::ServiceAnswer Answer;
        int Boxes;
    };
    // A negative result with a text gives one box, a negative one without gives none, and 0 with
    // plain text succeeds but still has no rowset.
    const Case cases[] = {
        {{-3, QString(), QStringLiteral("记录已复核，不能删除")}, 1},
        {{-1, QString(), QString()}, 0}, // a failure without a text was told already
        {{0, QStringLiteral("ok"), QString()}, 0},
    };
    for (const Case &c : cases) {
        // Without this the box of the first case would still be counted in the next two, which
        // expect 0.
        boxes.Clear();
        host.Queue(QStringLiteral("CWQQ_GZLS_Del"), c.Answer);
        const TServiceCall call(QStringLiteral("CWQQ_GZLS_Del"), params);
        EXPECT_EQ(call.Tell(QStringLiteral("删除估值流水"), mbWarning), c.Answer.Result >= 0);
        EXPECT_EQ(call.Result(), c.Answer.Result);
        EXPECT_FALSE(call.Rows()) << "no rowset in a failure or a plain answer";
        ASSERT_EQ(boxes.Count(), c.Boxes);
        if (c.Boxes) {
            EXPECT_EQ(boxes.Last().Text, c.Answer.Error);
            EXPECT_EQ(boxes.Last().Caption, QStringLiteral("删除估值流水"));
            // 48 is how mbWarning arrives in the flags. Such a box has only an OK button, so the
            // recorder answers it without a scripted answer.
            EXPECT_EQ(boxes.Last().Flags, 48);
        }
    }
}

// The file dialogs open where the last export went while it exists, else in the documents
// folder, else at home: a desktop without a documents folder never gets a path that is not there.
TEST(FileDialogs, StartInTheLastExportFolderThenDocumentsThenHome)
{
    // Read before the overrides below, so that the end of the test can put the real values back.
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir folder;
    const QString fakeHome = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(fakeHome));
    qputenv("HOME", fakeHome.toUtf8());
    // On Linux, Qt looks up the documents folder in user-dirs.dirs under the config folder, so
    // with HOME alone replaced the user's own setting could still decide the result.
    qputenv("XDG_CONFIG_HOME", (fakeHome + QStringLiteral("/.config")).toUtf8());
    // A folder remembered from an earlier run would win over both fallbacks.
    QSettings().remove(QStringLiteral("export/folder"));

    // Neither a remembered folder nor Documents exists yet, so home is left. Each step below adds
    // the next better choice.
    EXPECT_EQ(Seams::StartFolder(), fakeHome);
    const QString documents = fakeHome + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(Seams::StartFolder(), documents);
    const QString last = folder.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(last));
    QSettings().setValue(QStringLiteral("export/folder"), last);
    EXPECT_EQ(Seams::StartFolder(), last);
    // The setting still names this folder. Only its absence from the disk makes the answer fall
    // back to Documents.
    ASSERT_TRUE(QDir(last).removeRecursively());
    EXPECT_EQ(Seams::StartFolder(), documents) << "a folder that went is not offered";

    QSettings().remove(QStringLiteral("export/folder"));
    qputenv("HOME", home);
    // qgetenv gives an empty array for an unset variable, so it is unset again here rather than
    // left defined as empty.
    if (configHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
}

TEST(XmlToRecordSet, ReadsRowsetAndRefusesBadInput)
{
    const QString xml = TestKit::MakeRowsetXml({{"l_bh", TFieldType::ftInteger}, {"vc_name", TFieldType::ftString, 40}},
                                               {{1, QStringLiteral("一号基金")}, {2, QVariant()}});
    std::shared_ptr<TRecordSet> rs;
    ASSERT_TRUE(XmlToRecordSet(QVariant(xml), rs));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Value(rs->FieldIndex(u"vc_name")).toString(), QStringLiteral("一号基金"));

    // From no value and a wrong type through blank text to broken XML. The last entry is the first
    // half of the good document, as a cut-off transfer would leave it.
    const QVariant bad[] = {QVariant(), QVariant(42), QVariant(QString()), QVariant(QStringLiteral("  \n")),
                            QVariant(QStringLiteral("<xml")), QVariant(QStringLiteral("not xml at all")),
                            QVariant(xml.left(xml.size() / 2))};
    for (const QVariant &text : bad) {
        // Starts out holding the good record set, so the check for null proves that a refusal
        // resets it. The copy keeps rs itself for the next round.
        std::shared_ptr<TRecordSet> out = rs;
        EXPECT_FALSE(XmlToRecordSet(text, out)) << text.toString().toStdString();
        EXPECT_FALSE(out) << "a refused text leaves no record set";
    }

    ASSERT_TRUE(XmlToRecordSet(QVariant(xml.toUtf8()), rs)) << "bytes are UTF-8";
    EXPECT_EQ(rs->Value(rs->FieldIndex(u"vc_name")).toString(), QStringLiteral("一号基金"));
    QByteArray gbk = xml.toUtf8();
    // The first two bytes would pass as one UTF-8 character, but 0xba cannot start another, so a
    // strict decoder must stop there. A lenient one would put replacement characters into the
    // name.
    gbk.replace(QStringLiteral("一号基金").toUtf8(), QByteArray("\xd2\xbb\xba\xc5"));
    QString error;
    EXPECT_FALSE(XmlToRecordSet(QVariant(gbk), rs, &error)) << "no replacement characters";
    EXPECT_FALSE(rs);
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-8"))) << error.toStdString();
}

TEST(HostRoutines, ParamsDictionariesDatesWithAndWithoutHost)
{
    // Stale entries show that a fill empties both lists even when there is no dictionary to read.
    QStringList codes = {"stale"};
    QStringList texts = {"stale"};
    EXPECT_EQ(GetSysParam(0, QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("2")), QStringLiteral("2"));
    FillDictionaryToItems(QStringLiteral("用户账套"), codes, texts);
    EXPECT_TRUE(codes.isEmpty() && texts.isEmpty());
    // Without a host the date falls back to today at midnight, the same time of day that a host's
    // date gets below.
    EXPECT_EQ(GetAccountDate(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(CurrentAccountBook(), QString());
    EXPECT_EQ(SkinSchema().UnverifiedText, DefaultSkinSchema().UnverifiedText);

    ScriptedHost host;
    host.SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("1"));
    host.SetSysParam(QStringLiteral("EMPTY"), QString());
    host.SetDictionary(QStringLiteral("用户账套"), {"1", "2"}, {"一号基金", "二号基金"});
    host.SetAccountDate(QDate(2011, 6, 30));
    host.SetCurrentAccountBook(QStringLiteral("2"));
    TSkinSchema skin;
    skin.UnverifiedText = Qt::blue;
    host.SetSkin(skin);

    EXPECT_EQ(GetSysParam(0, QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("2")), QStringLiteral("1"));
    EXPECT_EQ(GetSysParam(0, QStringLiteral("EMPTY"), QStringLiteral("2")), QString()) << "set but empty is not missing";
    EXPECT_EQ(GetSysParam(0, QStringLiteral("MISSING"), QStringLiteral("d")), QStringLiteral("d"));
    FillDictionaryToItems(QStringLiteral("用户账套"), codes, texts);
    EXPECT_EQ(codes, QStringList({"1", "2"}));
    EXPECT_EQ(texts, QStringList({"一号基金", "二号基金"}));
    // The lists still hold the two entries of the fill above, so an unknown dictionary must clear
    // them, not leave them.
    FillDictionaryToItems(QStringLiteral("没有这个字典"), codes, texts);
    EXPECT_TRUE(codes.isEmpty() && texts.isEmpty());
    EXPECT_EQ(GetAccountDate(), QDateTime(QDate(2011, 6, 30), QTime(0, 0)));
    EXPECT_EQ(CurrentAccountBook(), QStringLiteral("2"));
    EXPECT_EQ(SkinSchema().UnverifiedText, QColor(Qt::blue));
}

TEST(Psadodb, CurrentRecordValueAsVariant)
{
    auto rs = TestKit::MakeRecordSet({{"l_bh", TFieldType::ftInteger}, {"vc_name", TFieldType::ftString, 20}},
                                     {{7, QStringLiteral("甲")}, {8, QVariant()}});
    EXPECT_EQ(TpsADOData::GetFieldValue(*rs, 0), QVariant(7));
    EXPECT_EQ(TpsADOData::GetFieldValue(*rs, 1), QVariant(QStringLiteral("甲")));
    rs->MoveNext();
    EXPECT_FALSE(TpsADOData::GetFieldValue(*rs, 1).isValid()) << "Null";
    // The fields are numbered 0 and 1, so 2 is just past the last. It must throw, unlike the Null
    // above, which is an ordinary value.
    EXPECT_THROW(TpsADOData::GetFieldValue(*rs, 2), EDatabaseError);
    // Moves past the second and last record, where even a valid field index has no current record
    // to read.
    rs->MoveNext();
    ASSERT_TRUE(rs->Eof());
    EXPECT_THROW(TpsADOData::GetFieldValue(*rs, 0), EDatabaseError);
}

// Finds the notice by object name, or gives null. Hidden widgets are listed too, so a null result
// after CloseWaitForm means that the notice is gone, not merely hidden.
QWidget *waitNotice()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("WaitForm"))
            return w;
    }
    return nullptr;
}

TEST(WaitForm, DefaultNoticeShowsChangesAndCloses)
{
    ShowWaitForm(QStringLiteral("正在查询，请稍候……"));
    QWidget *notice = waitNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    ShowWaitForm(QStringLiteral("正在删除"));
    EXPECT_EQ(waitNotice(), notice) << "one notice, its text changed";
    EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("lblWait"))->text(), QStringLiteral("正在删除"));
    CloseWaitForm();
    EXPECT_FALSE(waitNotice());
    // With no notice left, a second close must do nothing, so callers need not pair their calls
    // exactly.
    CloseWaitForm();
}

} // namespace
