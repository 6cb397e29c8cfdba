/*
 * Adds, edits and verifies one valuation change as two operators, then opens its history from the
 * list and compares the rows shown with those steps. Confirm queues the work for each dialog
 * before clicking the button that opens it, and the history dialog is checked inside such a queued
 * function too. The steps must run in this order, since the expected rows follow it, oldest first.
 */
#include "E2eFixture.h"

#include "GzlsList.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TCurrencyEdit.h"
#include "TDBGridEh.h"
#include "THistoryForm.h"
#include "vyGzlsSet.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// A record's history as its list shows it, through cwqq-host's window on the real services.
class HistoryEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override { Start(GetParam()); }

    // The dialog the button opens, worked as the user does and confirmed.
    void Confirm(QToolButton *button, const std::function<void(TvyGzlsSetForm &)> &work)
    {
        FModals.Queue([work](QDialog &dialog) {
            auto &form = static_cast<TvyGzlsSetForm &>(dialog);
            work(form);
            QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
            return form.result();
        });
        TAction::UpdateActions();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // A refused save would show a box, so none may have appeared by now.
        EXPECT_EQ(FBoxes.Count(), 0) << (FBoxes.Count() ? FBoxes.Last().Text.toStdString() : "");
    }
};

TEST_P(HistoryEndToEnd, AValuationEnteredChangedAndVerifiedByTwoOperators)
{
    auto *list = Select<TvyGzlsList>(2002);
    ASSERT_NE(list, nullptr);
    Confirm(Window()->btnAdd, [](TvyGzlsSetForm &form) {
        form.edtHYBH->setText(QStringLiteral("H-HISTORY"));
        form.edtDRGZBD->SetValue(5);
        form.edtQQCB->SetValue(0.1);
    });
    // Only this amount changes, so the edit must give a single history row naming that field, with
    // 0.10 before and 1,234.30 after. The added and verified rows carry no field or values.
    Confirm(Window()->btnEdit, [](TvyGzlsSetForm &form) { form.edtQQCB->SetValue(1234.3); });
    LogIn("lisi");
    Confirm(Window()->btnVerify, [](TvyGzlsSetForm &) {});

    TAction::UpdateActions();
    ASSERT_TRUE(list->NacHistory->isVisible());
    ASSERT_TRUE(list->NacHistory->isEnabled());
    FModals.Queue([](QDialog &dialog) {
        auto &form = dynamic_cast<THistoryForm &>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("历史记录"));
        QList<QStringList> rows;
        // Record numbers start at 1, so the loop includes RecordCount itself.
        for (int recNo = 1; recNo <= form.DBGridEh1->DataSet()->RecordCount(); ++recNo) {
            QStringList row;
            for (const char *field : {"vc_czlx", "vc_czy", "vc_zdmc", "vc_jz", "vc_xz"})
                row << FindColumn(form.DBGridEh1, QLatin1String(field))->DisplayText(recNo);
            rows << row;
            const QString shown = FindColumn(form.DBGridEh1, QStringLiteral("d_czsj"))->DisplayText(recNo);
            const QDateTime local = QDateTime::fromString(shown, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Allows two minutes either way. Where local time differs from UTC by hours, a time
            // shown in UTC would fall outside that.
            EXPECT_LE(qAbs(local.secsTo(QDateTime::currentDateTime())), 120) << shown.toStdString() << " is not now in local time";
        }
        EXPECT_EQ(rows, QList<QStringList>({{"新增", "张三", "", "", ""},
                                            {"修改", "张三", "期权成本", "0.10", "1,234.30"},
                                            {"复核", "李四", "", "", ""}}));
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    });
    list->NacHistory->trigger();
    // Shows that the history dialog really opened; otherwise the checks in the queued function
    // would never have run and the test would still pass.
    EXPECT_EQ(FModals.Pending(), 0);
    EXPECT_EQ(FBoxes.Count(), 0);
}

CWQQ_INSTANTIATE_E2E_BACKENDS(HistoryEndToEnd);

} // namespace
