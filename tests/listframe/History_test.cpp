/*
 * Runs the record history from a list's pop-up item through the service call to the modal dialog.
 * Service answers and dialog reactions are queued beforehand, because opening the dialog blocks
 * until its script returns. The tests cover which lists offer a history and under which kind, how
 * codes, amounts and UTC stamps are shown, and how a refusal is reported. The fixture supplies the
 * dictionaries that turn codes into names.
 */
#include "Base_ListFrame.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TFrameFactoryRegistry.h"
#include "THistoryForm.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace TestKit;

namespace {

const QString kHistory = QStringLiteral("CWQQ_LSJL_List");

// The rows queued below are positional, so their values must keep this order. An answer without
// rows still carries these fields.
const QVector<TFieldDef> kHistoryFields = {
    {"l_id", TFieldType::ftInteger},        {"d_czsj", TFieldType::ftDateTime},     {"vc_czlx", TFieldType::ftWideString, 255},
    {"vc_czy", TFieldType::ftWideString, 255}, {"vc_zd", TFieldType::ftWideString, 255}, {"vc_zdmc", TFieldType::ftWideString, 255},
    {"vc_jz", TFieldType::ftWideString, 255}, {"vc_xz", TFieldType::ftWideString, 255}};

class HistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetDictionary(QStringLiteral("用户账套"), {"3", "7"}, {QStringLiteral("多策略3号"), QStringLiteral("雪球7号")});
        host.SetDictionary(QStringLiteral("用户列表"), {"zhangsan", "lisi"}, {QStringLiteral("张三"), QStringLiteral("李四")});
        host.SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("1"));
    }

    // Builds the frame through the registered factory, with a callback that supplies a fixed
    // filter. The fixture keeps ownership: the returned pointer is valid only until the next Make,
    // which deletes the previous frame.
    TBaseListFrame *Make(int category)
    {
        const TFrameFactory factory = TFrameFactoryRegistry::Find(category);
        EXPECT_NE(factory, nullptr) << category;
        list.reset(factory(&parent, category, [](QString &document) {
            document = QStringLiteral(R"(<Filter ZTBH="3,7" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        }));
        return list.get();
    }

    // Returns the text the grid would display, not the raw field value. recNo counts from 1. A
    // missing column yields a marker text, so the comparison fails readably instead of
    // dereferencing null.
    static QString Shown(const THistoryForm &form, const char *field, int recNo)
    {
        const TColumnEh *column = FindColumn(form.DBGridEh1, QLatin1String(field));
        return column ? column->DisplayText(recNo) : QStringLiteral("<no column>");
    }

    // Members are destroyed in reverse order, so the list goes before the parent widget it was
    // given and before the scripted services. With parent declared after list, a child frame would
    // be deleted by its Qt parent and then again by the unique_ptr.
    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
    QWidget parent;
    std::unique_ptr<TBaseListFrame> list;
};

TEST_F(HistoryTest, ListsWithRecordsOfTheirOwnOfferTheHistoryOfTheCurrentRecord)
{
    // Categories 2002, 2003, 3002 and 3003 share one list service but have different history
    // kinds, so the kind cannot be derived from the service name.
    const struct
    {
        int Category;
        const char *ListService;
        const char *Ywlx; // nullptr: no history
    } cases[] = {
        {2001, "CWQQ_KCLS_List", "KCLS"}, {2002, "CWQQ_GZLS_List", "GZ"},   {2003, "CWQQ_GZLS_List", "JS"},
        {3002, "CWQQ_GZLS_List", "ZJBD"}, {3003, "CWQQ_GZLS_List", "ZJJX"}, {1001, nullptr, nullptr},
        {3001, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Category);
        TBaseListFrame *frame = Make(c.Category);
        ASSERT_NE(frame, nullptr);
        if (!c.Ywlx) {
            EXPECT_FALSE(frame->NacHistory->isVisible()) << "a summary or a computed list has no records of its own";
            continue;
        }
        EXPECT_TRUE(frame->NacHistory->isVisible());
        EXPECT_EQ(frame->NacHistory->text(), QStringLiteral("历史记录"));
        EXPECT_EQ(frame->HistoryKind(), QLatin1String(c.Ywlx));
        // The enabled state is recomputed by Update, so it has to be called again after the
        // current record changes.
        frame->acHistory->Update();
        EXPECT_FALSE(frame->NacHistory->isEnabled()) << "no record is current";

        host.Queue(QLatin1String(c.ListService), RowsetAnswer({{"l_bh", TFieldType::ftInteger}, {"state", TFieldType::ftInteger}}, {{11, 0}, {12, 1}}));
        frame->RefreshCurrent();
        // Moving to the second row makes the expected id 12. Code that took the first record would
        // send 11 and fail.
        frame->DBGridEh1->DataSet()->SetRecNo(2);
        frame->acHistory->Update();
        ASSERT_TRUE(frame->NacHistory->isEnabled());
        // A successful answer with no rows still opens the dialog, whose description then says
        // that there is no history.
        host.Queue(kHistory, RowsetAnswer(kHistoryFields, {}));
        modals.Queue([](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("历史记录"));
            EXPECT_EQ(static_cast<THistoryForm &>(dialog).LabelDesc()->text(), QStringLiteral("该记录尚无历史记录"));
            return int(mrOk);
        });
        frame->NacHistory->trigger();
        ASSERT_EQ(host.CallsTo(kHistory).size(), 1);
        EXPECT_EQ(host.CallsTo(kHistory).last().Params, QStringLiteral(R"(<Param ywlx="%1" id="12"/>)").arg(QLatin1String(c.Ywlx)));
        // Nothing pending means the dialog really opened and its script ran; otherwise the
        // expectations inside the script would be skipped unnoticed.
        EXPECT_EQ(modals.Pending(), 0);
        // Without this the next category would count this one's history call too, and the size
        // check of 1 would fail.
        host.ClearCalls();
    }
}

TEST_F(HistoryTest, TheDialogShowsEachOperationAndChangedFieldInLocalTimeWithNames)
{
    // The stamps come in UTC; this process reads local time in Shanghai (UTC+8).
    qputenv("TZ", "Asia/Shanghai");
    // tzset makes the C library take up the changed TZ.
    tzset();
    // Rows with the same l_id belong to one operation: the edit with id 2 has three rows, one for
    // each changed field. Operations without field changes leave the last four values null, and
    // these must show as empty cells.
    host.Queue(kHistory, RowsetAnswer(kHistoryFields,
                                      {{1, QDateTime(QDate(2024, 1, 30), QTime(17, 2, 3)), "新增", "zhangsan", QVariant(), QVariant(), QVariant(), QVariant()},
                                       {2, QDateTime(QDate(2024, 1, 31), QTime(1, 0, 0)), "修改", "zhangsan", "vc_qqlx", "期权类型", "1", "2"},
                                       {2, QDateTime(QDate(2024, 1, 31), QTime(1, 0, 0)), "修改", "zhangsan", "en_gzzz", "当日估值变动", "1234567.50", "-7.00"},
                                       {2, QDateTime(QDate(2024, 1, 31), QTime(1, 0, 0)), "修改", "zhangsan", "l_ztbh", "账套编号", "3", "9"},
                                       {3, QDateTime(QDate(2024, 1, 31), QTime(2, 30, 0)), "复核", "lisi", QVariant(), QVariant(), QVariant(), QVariant()}}));
    modals.Queue([](QDialog &dialog) {
        // The cast to a reference throws if another kind of dialog was opened, so the checks
        // cannot run on the wrong form.
        auto &form = dynamic_cast<THistoryForm &>(dialog);
        EXPECT_EQ(form.LabelTitle()->text(), QStringLiteral("历史记录"));
        EXPECT_EQ(form.LabelDesc()->text(), QStringLiteral("记录的录入、修改、复核、取消复核和删除"));
        EXPECT_FALSE(form.BBtnCancel()->isVisible());
        EXPECT_TRUE(form.DBGridEh1->ReadOnly());
        QStringList titles;
        for (int i = 0; i < form.DBGridEh1->Columns().Count(); ++i)
            titles << form.DBGridEh1->Columns()[i]->Title().Caption();
        EXPECT_EQ(titles, QStringList({"操作时间", "操作", "操作员", "字段", "原值", "新值"}));
        const QStringList columns{"d_czsj", "vc_czlx", "vc_czy", "vc_zdmc", "vc_jz", "vc_xz"};
        // 17:02:03 UTC on the 30th becomes 01:02:03 on the 31st, so the date has to move with the
        // time. Old and new values are shown according to the field they belong to: option types 1
        // and 2 become names, the amount gets thousands separators, and account set 3 becomes its
        // name. Account set 9 is not in the dictionary and stays as its code.
        const QStringList expected[] = {
            {"2024-01-31 01:02:03", "新增", "张三", "", "", ""},
            {"2024-01-31 09:00:00", "修改", "张三", "期权类型", "权利方", "义务方"},
            {"2024-01-31 09:00:00", "修改", "张三", "当日估值变动", "1,234,567.50", "-7.00"},
            {"2024-01-31 09:00:00", "修改", "张三", "账套编号", "多策略3号", "9"},
            {"2024-01-31 10:30:00", "复核", "李四", "", "", ""},
        };
        EXPECT_EQ(form.DBGridEh1->DataSet()->RecordCount(), 5);
        for (int row = 0; row < 5; ++row) {
            QStringList shown;
            for (const QString &column : columns)
                shown << Shown(form, column.toLatin1().constData(), row + 1);
            EXPECT_EQ(shown, expected[row]) << "row " << row + 1;
        }
        // Clicking the real button closes the dialog the way a user would, and its own result is
        // handed back to the script.
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return dialog.result();
    });
    ShowRecordHistory(QStringLiteral("GZ"), 12);
    EXPECT_EQ(modals.Pending(), 0);
    EXPECT_EQ(boxes.Count(), 0);
    // The environment belongs to the whole process, so the zone is removed again and reread; later
    // tests would otherwise run in Shanghai time.
    qunsetenv("TZ");
    tzset();
}

TEST_F(HistoryTest, ARefusedHistoryIsReportedAndShowsNoDialog)
{
    // A negative code with an error text is the refusal; that text must reach the message box
    // unchanged.
    host.Queue(kHistory, {-1, QString(), QStringLiteral("估增流水不存在：编号12")});
    ShowRecordHistory(QStringLiteral("GZ"), 12);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("估增流水不存在：编号12"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("历史记录"));
    EXPECT_EQ(boxes.Last().Flags, 16);
    // No recorded title shows that the refusal was handled before any dialog was opened.
    EXPECT_TRUE(modals.Titles().isEmpty());
}

} // namespace
