/*
 * Checks when an action runs, how update requests are bundled, and which of two equal shortcuts
 * fires. Handlers count their runs, so the expectations compare totals that build up within a
 * test. The update test turns the event loop by hand, and the shortcut test needs a window that is
 * really active.
 */
#include "TAction.h"
#include "TActionList.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(ActionTest, ExecuteRunsOnlyWhenEnabledAndHandled)
{
    TAction action(QStringLiteral("acAdd"), QStringLiteral("新建"));
    EXPECT_FALSE(action.Execute()); // no handler: nothing to run
    int runs = 0;
    action.OnExecute = [&](TAction *) { ++runs; };
    EXPECT_TRUE(action.Execute());
    action.SetEnabled(false);
    EXPECT_FALSE(action.Execute());
    action.trigger(); // a disabled QAction does not fire either
    EXPECT_EQ(runs, 1);

    // The update handler decides before the action runs.
    action.OnUpdate = [](TAction *a) { a->SetEnabled(true); };
    // The action was left disabled above, so this run succeeds only because OnUpdate is called
    // before the enabled state is checked.
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(runs, 2);
    action.OnUpdate = [](TAction *a) { a->SetEnabled(false); };
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(action.Caption(), QStringLiteral("新建"));
    EXPECT_EQ(action.objectName(), QStringLiteral("acAdd"));
}

TEST(ActionTest, UpdateRequestsCoalesceIntoOnePassOverAllActions)
{
    std::vector<std::unique_ptr<TAction>> actions;
    std::vector<int> updates(100, 0);
    for (int i = 0; i < 100; ++i) {
        actions.push_back(std::make_unique<TAction>());
        actions.back()->OnUpdate = [&updates, i](TAction *) { ++updates[std::size_t(i)]; };
    }
    QCoreApplication::processEvents(); // the pass the new actions asked for
    // Zeroed after the first pass, so that only updates caused by the requests below are counted.
    std::fill(updates.begin(), updates.end(), 0);
    const int passes = TAction::UpdatePassCount();

    for (int i = 0; i < 50; ++i)
        TAction::RequestUpdate();
    // Destroys the action with index 99 while a pass is still pending; its counter must stay 0.
    actions.pop_back(); // a destroyed action is not visited
    QCoreApplication::processEvents();
    EXPECT_EQ(TAction::UpdatePassCount(), passes + 1);
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(updates[std::size_t(i)], 1) << i;
    EXPECT_EQ(updates[99], 0);

    // Runs a pass at once, without the event loop, which takes the counter from 1 to 2.
    TAction::UpdateActions();
    EXPECT_EQ(updates[0], 2);
}

// Both lists bind F5 within one window. With a window-wide context Qt would find the key ambiguous
// and trigger neither action, hence the context limited to the owner and its children.
TEST(ActionTest, ListShortcutsReachOnlyTheFocusedOwner)
{
    QWidget window;
    auto *front = new QWidget(&window);
    auto *back = new QWidget(&window);
    front->setFocusPolicy(Qt::StrongFocus);
    back->setFocusPolicy(Qt::StrongFocus);
    TActionList frontList(front);
    TActionList backList(back);
    int frontRuns = 0;
    int backRuns = 0;
    TAction *frontRefresh = frontList.Add(QStringLiteral("acRefresh"), QStringLiteral("刷新"));
    frontRefresh->SetShortCut(QKeySequence(Qt::Key_F5));
    frontRefresh->OnExecute = [&](TAction *) { ++frontRuns; };
    TAction *backRefresh = backList.Add(QStringLiteral("acRefresh"), QStringLiteral("刷新"));
    backRefresh->SetShortCut(QKeySequence(Qt::Key_F5));
    backRefresh->OnExecute = [&](TAction *) { ++backRuns; };
    EXPECT_EQ(frontRefresh->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    // Names are found regardless of case.
    EXPECT_EQ(frontList.Find(QStringLiteral("ACREFRESH")), frontRefresh);
    EXPECT_EQ(frontList.Count(), 1);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    front->setFocus();
    QTest::keyClick(front, Qt::Key_F5);
    EXPECT_EQ(frontRuns, 1);
    EXPECT_EQ(backRuns, 0);
    back->setFocus();
    QTest::keyClick(back, Qt::Key_F5);
    EXPECT_EQ(backRuns, 1);
    EXPECT_EQ(frontRuns, 1);
}

} // namespace
