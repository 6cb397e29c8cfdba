#include "Base_ListFrame.h"
#include "DBGridEhFooter.h"
#include "MessageBoxRecorder.h"
#include "ScriptedHost.h"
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
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    for (const int category : {1001, 2001, 2002, 2003, 3001, 3002, 3003}) {
        SCOPED_TRACE(category);
        const TFrameFactory factory = TFrameFactoryRegistry::Find(category);
        ASSERT_NE(factory, nullptr);
        QWidget parent;
        TBaseListFrame *frame = factory(&parent, category, [](QString &document) {
            document = QStringLiteral(R"(<param ZTBH="1" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        });
        ASSERT_NE(frame, nullptr);
        QWidget *holder = frame->DBGridEh1->parentWidget();
        ASSERT_EQ(frame->GridFooter->parentWidget(), holder);
        const QLayout *column = holder->layout();
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->indexOf(frame->GridFooter), column->indexOf(frame->DBGridEh1) + 1);
    }
}

} // namespace
