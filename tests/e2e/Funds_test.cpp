#include "E2eFixture.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TCurrencyEdit.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "Vyctrls.h"
#include "vyCwqq_ZJBD_Edit.h"
#include "vyCwqq_ZJBD_list.h"
#include "vyCwqq_ZJJX_Edit.h"
#include "vyCwqq_ZJJX_list.h"
#include "vyZjyeList.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <ostream>

namespace {

// A counterparty with no fund movements in account set 1 of the demo books, so its balances
// are exactly what the test enters.
const QString kCounterparty = QStringLiteral("A001");

// The plug-in in the host's process on fresh demo books, through the export as cwqq-host
// makes it; on PostgreSQL when CWQQ_TEST_PG_URL names a server, each run in its own schema.
class FundsEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override { Start(GetParam()); }

    // As the user does it: the window's rules decide whether the click runs the action.
    static void Click(QToolButton *button)
    {
        TAction::UpdateActions();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void Type(TCurrencyEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Adds a record through the toolbar and the dialog; its number.
    template <typename TDialog> QVariant Add(const std::function<void(TDialog &)> &fill)
    {
        FModals.Queue([fill](QDialog &dialog) {
            auto &fund = dynamic_cast<TDialog &>(dialog);
            fund.cbbJydsf->SetValue(kCounterparty);
            fill(fund);
            QTest::mouseClick(fund.BBtnOK(), Qt::LeftButton);
            return fund.ModalResult();
        });
        Click(Window()->btnAdd);
        return Window()->CurrentFrame()->GetCurrentNodeID();
    }

    // Verifies the records through the toolbar and the dialog; their states afterwards.
    QList<int> Verify(const QVariantList &ids)
    {
        QList<int> states;
        TADODataSet *data = Window()->CurrentFrame()->dsData->DataSet();
        for (const QVariant &id : ids) {
            EXPECT_TRUE(data->Locate(QStringLiteral("l_bh"), id, 0));
            FModals.Queue([](QDialog &dialog) {
                auto &fund = dynamic_cast<TFundRecordDialog &>(dialog);
                QTest::mouseClick(fund.BBtnOK(), Qt::LeftButton);
                return fund.ModalResult();
            });
            Click(Window()->btnVerify);
            EXPECT_EQ(Window()->CurrentFrame()->GetCurrentNodeID(), id)
                << "the verified record stays current";
            states << data->FieldByName(QStringLiteral("state"))->AsInteger();
        }
        return states;
    }
};

// Fund changes and interest entered by one operator and verified by another show at once as
// exact running balances in the balance list.
TEST_P(FundsEndToEnd, EnteredAndVerifiedRecordsShowAsExactBalances)
{
    auto *changes = Select<TFramZJBD>(3002);
    ASSERT_NE(changes, nullptr);
    const int demoChanges = changes->dsData->DataSet()->RecordCount();
    const QVariant first = Add<TFrmZJBD_Edit>([](TFrmZJBD_Edit &d) { Type(d.edtBzjbdje, "0.10"); });
    const QVariant second = Add<TFrmZJBD_Edit>([](TFrmZJBD_Edit &d) { Type(d.edtBzjbdje, "0.20"); });
    ASSERT_EQ(changes->AdoQhfy->RecordCount(), demoChanges + 2);
    EXPECT_EQ(changes->AdoQhfy->FieldByName(QStringLiteral("EN_BZJ"))->AsString(), QStringLiteral("0.20"));

    auto *interest = Select<TFramZJJX>(3003);
    ASSERT_NE(interest, nullptr);
    const QVariant settled = Add<TFrmZJJX_Edit>([](TFrmZJJX_Edit &d) {
        d.cbbJxzh->SetValue(QStringLiteral("2"));
        d.cbbJxzhChange();
        Type(d.edtJxje, "0.05");
    });
    ASSERT_TRUE(settled.isValid());
    EXPECT_EQ(interest->ADODataSet1->FieldByName(QStringLiteral("VC_JSKJSZH"))->AsString(),
              QStringLiteral("2"));
    EXPECT_EQ(FBoxes.Count(), 0);

    // zhangsan entered them: the window does not offer the verify and says why.
    ASSERT_TRUE(Window()->CurrentFrame()->dsData->DataSet()->Locate(QStringLiteral("l_bh"), settled, 0));
    TAction::UpdateActions();
    EXPECT_FALSE(Window()->btnVerify->isEnabled()) << "the operator who changed it last may not verify it";
    EXPECT_EQ(Window()->btnVerify->toolTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(Window()->btnVerify->defaultAction()->statusTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));

    LogIn(QStringLiteral("lisi"));
    EXPECT_EQ(Verify({settled}), QList<int>{1});
    Select<TFramZJBD>(3002);
    EXPECT_EQ(Verify({first, second}), QList<int>({1, 1}));
    EXPECT_EQ(FBoxes.Count(), 0) << "no refusal: the window did not offer the verify";

    auto *balances = Select<TZjyeList>(3001);
    ASSERT_NE(balances, nullptr);
    Click(Window()->btnRefresh);
    TADODataSet *rows = balances->ADOBondLend;
    const QVariantList key{1, kCounterparty};
    ASSERT_TRUE(rows->Locate(QStringLiteral("L_ZTBH;VC_JYDSF"), key, 0));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("D_RQ"))->AsDateTime().date(), FSession.Host().AccountDate());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("EN_BZJ"))->AsString(), QStringLiteral("0.30"))
        << "0.10 + 0.20, exactly";
    EXPECT_EQ(rows->FieldByName(QStringLiteral("EN_BFJ"))->AsString(), QStringLiteral("0.05"))
        << "interest to the reserve";
    EXPECT_EQ(rows->FieldByName(QStringLiteral("EN_ZJLX"))->AsString(), QStringLiteral("-0.05"));
    EXPECT_EQ(balances->FindColumn(QStringLiteral("EN_BZJ"), false)->DisplayText(rows->RecNo()),
              QStringLiteral("0.30"));
    EXPECT_EQ(balances->FindColumn(QStringLiteral("L_ZTBH"), false)->DisplayText(rows->RecNo()),
              QStringLiteral("稳健增长1号私募基金"));
    EXPECT_FALSE(Window()->btnAdd->isVisible()) << "the balances are read-only";
}

CWQQ_INSTANTIATE_E2E_BACKENDS(FundsEndToEnd);

} // namespace
