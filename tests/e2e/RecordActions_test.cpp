#include "E2eFixture.h"
#include "Dllinterface.h"
#include "GzlsList.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "TRecordSet.h"
#include "TVariantList.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Which record an action takes, in cwqq-host's window on the real services: the current row
// for delete, the ticked records for verify, and no tick outlives its record's place in the
// view. On SQLite and, when a server is given, on PostgreSQL.
class RecordActionsEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override { Start(GetParam(), {.User = {}}); }

    // Logs user in, adds the two records through the services and opens the window on set 1.
    void Open(const QString &user)
    {
        ASSERT_NO_FATAL_FAILURE(LogIn(user));
        FKeyA = Add(QStringLiteral("PICK-A"));
        FKeyB = Add(QStringLiteral("PICK-B"));
        OpenBusinessWindow(1);
    }

    // A valuation-change flow of the day, entered by zhangsan on a workstation of his own.
    int Add(const QString &contract)
    {
        const std::unique_ptr<TBusinessServices> zhangsan = FBook.Workstation(QStringLiteral("zhangsan"));
        const QString document = Doc({{"ztbh", QStringLiteral("1")},
                                      {"rq", FSession.Host().AccountDate().toString(Qt::ISODate)},
                                      {"qqlx", QStringLiteral("1")},
                                      {"jyds", QStringLiteral("A001")},
                                      {"hybh", contract},
                                      {"drgzbd", QStringLiteral("1234.5")},
                                      {"ljgz", QStringLiteral("0")},
                                      {"qqcb", QStringLiteral("0")},
                                      {"qqsz", QStringLiteral("0")}});
        QString data;
        QString error;
        const int key =
            zhangsan ? zhangsan->Call(QStringLiteral("CWQQ_GZLS_Add"), document, data, error) : -1;
        EXPECT_GT(key, 0) << error.toStdString();
        return key;
    }

    TvyGzlsList *OpenValuationFlows()
    {
        auto *list = Select<TvyGzlsList>(2002);
        EXPECT_TRUE(list && list->MultiSelect()) << "verification is on in the demo books";
        return list;
    }

    // Clicks a cell of the record of key, as the user does: the current row moves there.
    static void ClickRecord(TvyGzlsList &list, int key)
    {
        ASSERT_TRUE(list.AdoQhfy->Locate(QStringLiteral("l_bh"), key, {})) << key;
        const int recNo = list.AdoQhfy->RecNo();
        list.AdoQhfy->First();
        TDBGridEh *grid = list.DBGridEh1;
        const QModelIndex cell = grid->model()->index(recNo - 1, grid->IndicatorOffset() + 3);
        static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_EQ(list.GetCurrentNodeID().toInt(), key);
    }

    // The records of the account set as the services keep them: key to state.
    QMap<int, int> Stored()
    {
        QString data;
        QString error;
        const QString document = Doc({{"ztbh", QStringLiteral("1")},
                                      {"begindate", FSession.Host().AccountDate().toString(Qt::ISODate)},
                                      {"enddate", FSession.Host().AccountDate().toString(Qt::ISODate)},
                                      {"ywlx", QStringLiteral("GZ")}});
        EXPECT_GE(FSession.Services().Call(QStringLiteral("CWQQ_GZLS_List"), document, data, error), 0)
            << error.toStdString();
        QMap<int, int> states;
        std::shared_ptr<TRecordSet> rows;
        EXPECT_TRUE(XmlToRecordSet(data, rows));
        if (!rows)
            return states;
        const int key = rows->FieldIndex(u"l_bh");
        const int state = rows->FieldIndex(u"state");
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            const int id = rows->Value(key).toInt();
            if (id == FKeyA || id == FKeyB)
                states.insert(id, rows->Value(state).toInt());
        }
        return states;
    }

    QLabel *SelectionStatus() const { return FMain->findChild<QLabel *>(QStringLiteral("lblSelection")); }

    int FKeyA = 0;
    int FKeyB = 0;
};

// The user clicks record A, types B's contract number so only B is shown, and deletes: B goes,
// the question names it, and A stays.
TEST_P(RecordActionsEndToEnd, DeleteTakesTheRecordTheFilterLeftCurrentNotTheOneClickedBefore)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral("zhangsan")));
    TvyGzlsList *list = OpenValuationFlows();
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickRecord(*list, FKeyA));
    EXPECT_EQ(list->Selection()->Count(), 0) << "a plain click ticks nothing";

    QTest::keyClicks(Window()->edtHYBH, QStringLiteral("PICK-B"));
    ASSERT_EQ(list->AdoQhfy->RecordCount(), 1);
    ASSERT_EQ(list->GetCurrentNodeID().toInt(), FKeyB);
    TAction::UpdateActions();
    ASSERT_TRUE(Window()->btnDel->isEnabled());
    FBoxes.Answer(1);
    QTest::mouseClick(Window()->btnDel, Qt::LeftButton);

    ASSERT_EQ(FBoxes.Count(), 1);
    const QStringList question = FBoxes.Last().Text.split(u'\n');
    ASSERT_EQ(question.size(), 2);
    EXPECT_EQ(question[0], QStringLiteral("请确认是否删除所选的估增流水"));
    EXPECT_EQ(question[1], QStringLiteral("估值日期 %1，合约编号 PICK-B，当日估值变动 1,234.50")
                               .arg(FSession.Host().AccountDate().toString(Qt::ISODate)));
    EXPECT_EQ(Stored(), (QMap<int, int>{{FKeyA, 0}})) << "B deleted, A kept";

    Window()->edtHYBH->clear();
    EXPECT_TRUE(list->AdoQhfy->Locate(QStringLiteral("l_bh"), FKeyA, {}));
    EXPECT_FALSE(list->AdoQhfy->Locate(QStringLiteral("l_bh"), FKeyB, {}));
}

// The verifier ticks A with Space and moves to B with the arrow key: verify takes A (the
// tick), the status bar counts it, and a filter that hides A takes its tick away.
TEST_P(RecordActionsEndToEnd, VerifyTakesTheTickedRecordAndATickLeavesWithItsRecord)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral("lisi")));
    TvyGzlsList *list = OpenValuationFlows();
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickRecord(*list, FKeyA));
    QTest::keyClick(list->DBGridEh1, Qt::Key_Space);
    ASSERT_EQ(list->Selection()->Count(), 1);
    EXPECT_TRUE(SelectionStatus()->isVisible());
    const QString change = FindColumn(list->DBGridEh1, QStringLiteral("en_gzzz"))->DisplayText(list->SelectedRecNos().value(0));
    EXPECT_EQ(SelectionStatus()->text(), QStringLiteral("已选 1 条，当日估值变动 ") + change) << "with the sum of what adds up";

    const int direction = list->AdoQhfy->RecNo() < list->AdoQhfy->RecordCount() ? Qt::Key_Down : Qt::Key_Up;
    QTest::keyClick(list->DBGridEh1, Qt::Key(direction));
    EXPECT_NE(list->GetCurrentNodeID().toInt(), FKeyA);
    EXPECT_EQ(list->Selection()->Count(), 1) << "the arrow keys move the current row, not the tick";
    TAction::UpdateActions();
    ASSERT_TRUE(Window()->btnVerify->isEnabled()) << "judged on A, the ticked record";
    FBoxes.Answer(1);
    QTest::mouseClick(Window()->btnVerify, Qt::LeftButton);
    ASSERT_EQ(FBoxes.Count(), 2);
    EXPECT_EQ(FBoxes.Boxes()[0].Text, QStringLiteral("请确认是否复核所选的 1 条估增流水"));
    EXPECT_EQ(FBoxes.Boxes()[1].Text, QStringLiteral("已复核 1 条，未复核 0 条。"));
    EXPECT_TRUE(FModals.Titles().isEmpty());
    EXPECT_EQ(Stored(), (QMap<int, int>{{FKeyA, 1}, {FKeyB, 0}})) << "A verified, B not";

    ASSERT_EQ(list->Selection()->Count(), 1) << "the tick stays for another look";
    QTest::keyClicks(Window()->edtHYBH, QStringLiteral("PICK-B"));
    EXPECT_EQ(list->Selection()->Count(), 0) << "A left the view with its tick";
    EXPECT_FALSE(SelectionStatus()->isVisible());
    TAction::UpdateActions();
    EXPECT_TRUE(Window()->btnVerify->isEnabled()) << "without a tick: B, the current row";
    EXPECT_FALSE(Window()->btnUnVerify->isEnabled());
}

CWQQ_INSTANTIATE_BACKENDS(RecordActionsEndToEnd);

} // namespace
