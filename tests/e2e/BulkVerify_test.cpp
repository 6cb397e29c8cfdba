#include "DemoBook.h"
#include "GzlsList.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDataSource.h"
#include "TField.h"
#include "THostSession.h"
#include "TMainWindow.h"
#include "TVariantList.h"
#include "TYwlbNode.h"
#include "TYwlbTreeView.h"
#include "vyCwqq.h"
#include "vyCwqqywFrm.h"

#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

// A second operator verifies two records at once in cwqq-host's window, while the first
// changes one of them on another workstation; on SQLite and, when a server is given, on
// PostgreSQL.
class BulkVerifyEndToEnd : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        if (!FBook.Choose(GetParam()))
            GTEST_SKIP() << "CWQQ_TEST_PG_URL is not set";
        ASSERT_NO_FATAL_FAILURE(FBook.Seed(*FSession));
        QString error;
        ASSERT_TRUE(FSession->Login(QStringLiteral("lisi"), FBook.Password(QStringLiteral("lisi")), error))
            << error.toStdString();
        FSession->Register();
        FMain = std::make_unique<TMainWindow>(*FSession);
        ASSERT_TRUE(FMain->OpenBusinessWindow(
            [](QString &) {
                int result = -1;
                return SHOW_CWQQ(u"", 0, &result);
            },
            error))
            << error.toStdString();
        FMain->show();
        FMain->ChooseAccountBook(1);
        FZhangsan = TBusinessServices::Open(FBook.Db(), error);
        ASSERT_TRUE(FZhangsan) << error.toStdString();
        ASSERT_TRUE(
            FZhangsan->Login(QStringLiteral("zhangsan"), FBook.Password(QStringLiteral("zhangsan")), error))
            << error.toStdString();
    }

    void TearDown() override
    {
        FMain.reset();
        FSession.reset();
        FZhangsan.reset();
        FBook.Drop();
    }

    TfrmCwqqyw *Window() const { return qobject_cast<TfrmCwqqyw *>(FMain->BusinessWindow()); }

    TvyGzlsList *OpenValuationFlows()
    {
        for (QTreeWidgetItemIterator it(Window()->tvYwlb); *it; ++it) {
            if (TYwlbNode *node = TYwlbNode::Cast(*it); node && node->CategoryID == 2002)
                Window()->tvYwlb->setCurrentItem(node);
        }
        return dynamic_cast<TvyGzlsList *>(Window()->CurrentFrame());
    }

    // zhangsan's workstation: the record's save document with the day's date.
    QString Valuation(const QString &contract, const QString &change, int id = 0) const
    {
        TAttributes attributes{{"ztbh", QStringLiteral("1")},
                               {"rq", FSession->Host().AccountDate().toString(Qt::ISODate)},
                               {"qqlx", QStringLiteral("1")},
                               {"jyds", QStringLiteral("A001")},
                               {"hybh", contract},
                               {"drgzbd", change},
                               {"ljgz", QStringLiteral("0")},
                               {"qqcb", QStringLiteral("0")},
                               {"qqsz", QStringLiteral("0")}};
        if (id > 0)
            attributes.insert(attributes.begin(), {"id", QString::number(id)});
        return Doc(attributes);
    }

    int ByZhangsan(const char *service, const QString &params)
    {
        QString data;
        QString error;
        const int result = FZhangsan->Call(QString::fromLatin1(service), params, data, error);
        EXPECT_GE(result, 0) << service << ": " << error.toStdString();
        return result;
    }

    // Ticks the record of key in the list; it becomes the current record.
    static void Tick(TvyGzlsList &list, int key)
    {
        ASSERT_TRUE(list.AdoQhfy->Locate(QStringLiteral("l_bh"), key, {})) << key;
        list.Selection()->Add(list.GetCurrentNodeID());
    }

    static int State(TvyGzlsList &list, int key)
    {
        EXPECT_TRUE(list.AdoQhfy->Locate(QStringLiteral("l_bh"), key, {})) << key;
        return list.AdoQhfy->FieldByName(QStringLiteral("state"))->AsInteger();
    }

    TDemoBook FBook; // goes last: after the sessions on it
    std::unique_ptr<THostSession> FSession = std::make_unique<THostSession>();
    std::unique_ptr<TBusinessServices> FZhangsan;
    TestKit::MessageBoxRecorder FBoxes;
    TestKit::ModalScript FModals;
    std::unique_ptr<TMainWindow> FMain;
};

TEST_P(BulkVerifyEndToEnd, ARecordChangedSinceTheListLoadedIsRefusedAndTheOtherVerified)
{
    const int kept = ByZhangsan("CWQQ_GZLS_Add", Valuation(QStringLiteral("BULK-1"), QStringLiteral("1")));
    const int changed = ByZhangsan("CWQQ_GZLS_Add", Valuation(QStringLiteral("BULK-2"), QStringLiteral("2")));
    ASSERT_GT(kept, 0);
    ASSERT_GT(changed, 0);
    auto *list = OpenValuationFlows();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->MultiSelect());

    // After lisi's list loaded, zhangsan changes the second record elsewhere.
    ByZhangsan("CWQQ_GZLS_ITEM", Doc({{"id", QString::number(changed)}}));
    ByZhangsan("CWQQ_GZLS_Edit", Valuation(QStringLiteral("BULK-2"), QStringLiteral("3"), changed));

    list->Selection()->Clear();
    Tick(*list, changed);
    Tick(*list, kept);
    FBoxes.Answer(1);
    TAction::UpdateActions();
    ASSERT_TRUE(Window()->btnVerify->isEnabled());
    QTest::mouseClick(Window()->btnVerify, Qt::LeftButton);

    ASSERT_EQ(FBoxes.Count(), 2);
    EXPECT_EQ(FBoxes.Boxes()[0].Text, QStringLiteral("请确认是否复核所选的 2 条估增流水"));
    const QString summary = FBoxes.Boxes()[1].Text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("已复核 1 条，未复核 1 条：\n"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("，合约编号 BULK-2："))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("编号 %1").arg(changed))) << "no internal number";
    EXPECT_TRUE(summary.endsWith(QStringLiteral("记录已被他人修改，请刷新后重试"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("BULK-1"))) << summary.toStdString();
    EXPECT_TRUE(FModals.Titles().isEmpty());

    EXPECT_EQ(State(*list, kept), 1) << "the reloaded list shows it verified";
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("VC_FHR"))->AsString(), QStringLiteral("lisi"));
    EXPECT_EQ(State(*list, changed), 0);
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("en_gzzz"))->DisplayText(), QStringLiteral("3.00"))
        << "and zhangsan's change";
}

CWQQ_INSTANTIATE_E2E_BACKENDS(BulkVerifyEndToEnd);

} // namespace
