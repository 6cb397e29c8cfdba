/*
 * Builds the lists by category number through the frame factory and checks rules that they must
 * keep in common. These concern the place of the totals row, the columns that are summed, the
 * names shown for counterparties, the title font, and the commands hidden on read-only lists. Each
 * test walks a set of categories with a fresh parent widget and a fixed filter, under a trace that
 * names the failing category. Scripted services and a message box recorder stand in for the server
 * and the user.
 */
#include "Base_ListFrame.h"
#include "DBGridEhFooter.h"
#include "MessageBoxRecorder.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TFrameFactoryRegistry.h"

#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Wherever a list puts its grid (a splitter pane beside a chart or a second grid), the totals
// row stands right under it.
TEST(ListLayout, EveryListKeepsItsTotalsRowUnderItsGrid)
{
    // Both are declared outside the loop, so they outlive the frames built in it.
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    for (const int category : {1001, 2001, 2002, 2003, 3001, 3002, 3003}) {
        SCOPED_TRACE(category);
        const TFrameFactory factory = TFrameFactoryRegistry::Find(category);
        ASSERT_NE(factory, nullptr);
        // The test never deletes the frame itself; it hands this widget to the factory as the
        // parent. A new parent on each turn keeps the categories apart.
        QWidget parent;
        TBaseListFrame *frame = factory(&parent, category, [](QString &document) {
            document = QStringLiteral(R"(<param ZTBH="1" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        });
        ASSERT_NE(frame, nullptr);
        // The holder is taken from the grid because the grid may sit inside a splitter pane and
        // not directly in the frame. The footer must share that holder, otherwise their positions
        // in one layout could not be compared.
        QWidget *holder = frame->DBGridEh1->parentWidget();
        ASSERT_EQ(frame->GridFooter->parentWidget(), holder);
        const QLayout *column = holder->layout();
        ASSERT_NE(column, nullptr);
        // Directly under means the next layout index: a grid at 1 needs its footer at 2, with
        // nothing in between.
        EXPECT_EQ(column->indexOf(frame->GridFooter), column->indexOf(frame->DBGridEh1) + 1);
    }
}

// Which amounts each list adds up in its totals row: changes, amounts settled and interest do;
// costs, cumulative values, balances and market values restate a position on each date.
TEST(ListLayout, EachListAddsUpOnlyTheAmountsThatAddUp)
{
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    // additive names the columns that must be summed and states those that must not be. A column
    // in neither list is not checked.
    struct Expected
    {
        int category;
        const char *grid;
        QStringList additive;
        QStringList states;
    };
    // Whether a field adds up depends on the list, not on its name. en_bbqqcb is summed in 2001
    // but not in 1001, and EN_BZJ, EN_BFJ and EN_ZJLX are summed in 3002 but not in 3001. A rule
    // keyed on the field name alone would break one of each pair. Category 1001 appears twice
    // because it has two grids, which differ in their columns.
    const QList<Expected> table{
        {1001, "DBGridEh1", {"en_jscb", "en_jsje"}, {"en_bbqqcb", "en_qqsz"}},
        {1001, "dbgrdMX", {"en_jscb", "en_jsje"}, {"en_hymybj", "en_jjqqcb", "en_bbqqcb", "en_qqsz"}},
        {2001, "DBGridEh1", {"en_bbqqcb"}, {}},
        {2002, "DBGridEh1", {"en_gzzz"}, {"en_qqcb", "en_ljgz", "en_qqsz"}},
        {2003, "DBGridEh1", {"en_jscb", "en_jsje"}, {}},
        {3001, "DBGridEh1", {}, {"EN_BZJ", "EN_BFJ", "EN_ZJLX"}},
        {3002, "DBGridEh1", {"EN_ZJLX", "EN_BZJ", "EN_BFJ", "EN_TGH"}, {}},
        {3003, "DBGridEh1", {"EN_JXJE"}, {}},
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(e.category).arg(QLatin1String(e.grid)).toStdString());
        QWidget parent;
        TBaseListFrame *frame = TFrameFactoryRegistry::Find(e.category)(&parent, e.category, [](QString &document) {
            document = QStringLiteral(R"(<param ZTBH="1" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        });
        // Looking the grid up by object name reaches the main grid and the second one of 1001 in
        // the same way.
        auto *grid = frame->findChild<TDBGridEh *>(QLatin1String(e.grid));
        ASSERT_NE(grid, nullptr);
        for (const QString &field : e.additive) {
            // A missing column ends the test here, before the next line would dereference null.
            ASSERT_NE(FindColumn(grid, field), nullptr) << field.toStdString();
            EXPECT_TRUE(FindColumn(grid, field)->Additive()) << field.toStdString();
        }
        for (const QString &field : e.states) {
            ASSERT_NE(FindColumn(grid, field), nullptr) << field.toStdString();
            EXPECT_FALSE(FindColumn(grid, field)->Additive()) << field.toStdString();
        }
    }
}

// Every list names the counterparty as the dialogs do, with the code in the tooltip, and titles
// its columns in the cells' font.
TEST(ListLayout, EveryListShowsCounterpartyNamesAndTitlesInTheCellsFont)
{
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    // A standing answer is used because several lists are built in this test; it is set before the
    // first of them.
    host.Always("CWQQ_GZLS_JYDSList", TestKit::RowsetAnswer({{"vc_bh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 40}},
                                                            {{"A001", "中信证券"}, {"A002", "华泰证券"}}));
    // The counterparty field is spelled differently from list to list: vc_jyds in 2001, upper case
    // in 3001. Category 1001 shows it in its second grid.
    const struct
    {
        int category;
        const char *grid;
        const char *field;
    } table[] = {{1001, "dbgrdMX", "vc_jydsf"}, {2001, "DBGridEh1", "vc_jyds"},  {2002, "DBGridEh1", "vc_jydsf"},
                 {2003, "DBGridEh1", "vc_jydsf"}, {3001, "DBGridEh1", "VC_JYDSF"}, {3002, "DBGridEh1", "vc_jydsf"},
                 {3003, "DBGridEh1", "vc_jydsf"}};
    for (const auto &e : table) {
        SCOPED_TRACE(e.category);
        QWidget parent;
        TBaseListFrame *frame = TFrameFactoryRegistry::Find(e.category)(&parent, e.category, [](QString &document) {
            document = QStringLiteral(R"(<param ZTBH="1" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        });
        auto *grid = frame->findChild<TDBGridEh *>(QLatin1String(e.grid));
        ASSERT_NE(grid, nullptr);
        const TColumnEh *column = FindColumn(grid, QLatin1String(e.field));
        ASSERT_NE(column, nullptr);
        // The two lists are parallel: the code at a position belongs to the name at the same
        // position, so A001 shows as 中信证券. Both orders are therefore checked exactly.
        EXPECT_EQ(column->KeyList(), QStringList({"A001", "A002"}));
        EXPECT_EQ(column->PickList(), QStringList({"中信证券", "华泰证券"}));
        // The main grid is checked as well because in 1001 the grid under test is the other one.
        EXPECT_EQ(frame->DBGridEh1->TitleFont(), frame->DBGridEh1->font());
        EXPECT_EQ(grid->TitleFont(), grid->font());
    }
}

// The contract details and the fund balances are only read: their pop-ups offer no record
// command, which would do nothing; 刷新 and 查找 stay.
TEST(ListLayout, ReadOnlyListsOfferNoRecordCommand)
{
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    for (const int category : {1001, 3001}) {
        SCOPED_TRACE(category);
        QWidget parent;
        TBaseListFrame *frame = TFrameFactoryRegistry::Find(category)(&parent, category, [](QString &document) {
            document = QStringLiteral(R"(<param ZTBH="1" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        });
        // The casts give the braced list a single element type, which the range loop needs to
        // deduce it.
        for (QAction *action : {static_cast<QAction *>(frame->acOpen), static_cast<QAction *>(frame->acAdd),
                                static_cast<QAction *>(frame->acEdit), static_cast<QAction *>(frame->acDel),
                                static_cast<QAction *>(frame->acVerify), static_cast<QAction *>(frame->acUnVerify),
                                static_cast<QAction *>(frame->acHistory)})
            EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
        EXPECT_TRUE(frame->acRefresh->isVisible() && frame->acFind->isVisible());
    }
}

} // namespace
