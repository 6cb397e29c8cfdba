/*
 * Drives a bulk verification in which one of the two ticked records is stale, and checks that only
 * that one is refused. The window runs as lisi, while a second service object logged in as
 * zhangsan writes to the same book behind it. The order carries the test: both records are added,
 * the list loads them, one is edited through zhangsan, and only then are both ticked and the
 * verify button clicked. The recorded message boxes and the reloaded list give the outcome.
 */
#include "E2eFixture.h"
#include "GzlsList.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDataSource.h"
#include "TField.h"
#include "TVariantList.h"

#include <QTest>
#include <QToolButton>

namespace {

// A second operator verifies two records at once in cwqq-host's window, while the first
// changes one of them on another workstation; on SQLite and, when a server is given, on
// PostgreSQL.
class BulkVerifyEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override
    {
        // Start gives false after a skip or a fatal failure, when there may be no seeded book to
        // open a workstation on.
        if (!Start(GetParam(), {.User = QStringLiteral("lisi")}))
            return;
        // Needs the passwords that seeding generates inside Start.
        FZhangsan = FBook.Workstation(QStringLiteral("zhangsan"));
        ASSERT_TRUE(FZhangsan);
    }

    // zhangsan's workstation: the record's save document with the day's date.
    QString Valuation(const QString &contract, const QString &change, int id = 0)
    {
        TAttributes attributes{{"ztbh", QStringLiteral("1")},
                               {"rq", FSession.Host().AccountDate().toString(Qt::ISODate)},
                               {"qqlx", QStringLiteral("1")},
                               {"jyds", QStringLiteral("A001")},
                               {"hybh", contract},
                               {"drgzbd", change},
                               {"ljgz", QStringLiteral("0")},
                               {"qqcb", QStringLiteral("0")},
                               {"qqsz", QStringLiteral("0")}};
        // An add sends no id; its key comes back as the service's result.
        if (id > 0)
            attributes.insert(attributes.begin(), {"id", QString::number(id)});
        return Doc(attributes);
    }

    int ByZhangsan(const char *service, const QString &params)
    {
        QString data;
        QString error;
        const int result = FZhangsan->Call(QString::fromLatin1(service), params, data, error);
        // A fatal ASSERT cannot stand in a function that returns a value, so callers that need a
        // key check it themselves.
        EXPECT_GE(result, 0) << service << ": " << error.toStdString();
        return result;
    }

    // Ticks the record of key in the list; it becomes the current record.
    static void Tick(TvyGzlsList &list, int key)
    {
        // Locate moves the dataset to the record, and GetCurrentNodeID then reads from there. A
        // failed ASSERT leaves only this helper, not the test.
        ASSERT_TRUE(list.AdoQhfy->Locate(QStringLiteral("l_bh"), key, {})) << key;
        list.Selection()->Add(list.GetCurrentNodeID());
    }

    // Leaves the dataset on the record of key, so the caller can read its other fields next.
    static int State(TvyGzlsList &list, int key)
    {
        EXPECT_TRUE(list.AdoQhfy->Locate(QStringLiteral("l_bh"), key, {})) << key;
        return list.AdoQhfy->FieldByName(QStringLiteral("state"))->AsInteger();
    }

    // A member of the derived class is destroyed before those of the base, so this session closes
    // before FBook drops its schema.
    std::unique_ptr<TBusinessServices> FZhangsan;
};

TEST_P(BulkVerifyEndToEnd, ARecordChangedSinceTheListLoadedIsRefusedAndTheOtherVerified)
{
    const int kept = ByZhangsan("CWQQ_GZLS_Add", Valuation(QStringLiteral("BULK-1"), QStringLiteral("1")));
    const int changed = ByZhangsan("CWQQ_GZLS_Add", Valuation(QStringLiteral("BULK-2"), QStringLiteral("2")));
    ASSERT_GT(kept, 0);
    ASSERT_GT(changed, 0);
    // Loaded after both adds and before the edit, so the list still holds the change of 2 for the
    // second record.
    auto *list = Select<TvyGzlsList>(2002);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->MultiSelect());

    // After lisi's list loaded, zhangsan changes the second record elsewhere.
    ByZhangsan("CWQQ_GZLS_ITEM", Doc({{"id", QString::number(changed)}}));
    ByZhangsan("CWQQ_GZLS_Edit", Valuation(QStringLiteral("BULK-2"), QStringLiteral("3"), changed));

    list->Selection()->Clear();
    Tick(*list, changed);
    Tick(*list, kept);
    // Set before the click, because the confirmation comes up while the click is being handled.
    FBoxes.Answer(1);
    TAction::UpdateActions();
    // A click on a disabled button would do nothing.
    ASSERT_TRUE(Window()->btnVerify->isEnabled());
    QTest::mouseClick(Window()->btnVerify, Qt::LeftButton);

    // Fatal, since both boxes are indexed below: the question, then the summary.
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
    // Reads the record State has just located, so it must directly follow that call.
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("VC_FHR"))->AsString(), QStringLiteral("lisi"));
    EXPECT_EQ(State(*list, changed), 0);
    // Added with 2 and edited to 3: showing 3.00 proves the list was reloaded.
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("en_gzzz"))->DisplayText(), QStringLiteral("3.00"))
        << "and zhangsan's change";
}

CWQQ_INSTANTIATE_E2E_BACKENDS(BulkVerifyEndToEnd);

} // namespace
