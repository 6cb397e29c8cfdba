/*
 * Drives the settlement flow dialog through its entry functions for new, edit, view, verify and
 * cancel verification, and checks its inputs, its messages and the documents it saves. A test
 * passes Run an entry function and a piece of work; the work is queued first and runs on the form
 * once the entry function has opened it. Much of the file is about one rule: the fund account box
 * is open and filled only for settlement kind 3, and is grey, empty and saved as an empty value
 * for the other kinds. The fund accounts depend on the account set, so changing the set or a kind
 * runs that rule again.
 */
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "vyJslsSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TestKit;

namespace {

const QString kItem = QStringLiteral("CWQQ_GZLS_ITEM");
const QString kFundAccounts = QStringLiteral("VyZJBD_Zjzh_List");
// The background that read-only inputs are expected to have; the tests compare it with the
// palette's Base colour.
const QColor kGrey(0xF0, 0xF0, 0xF0);

const QVector<TFieldDef> kItemFields = {
    {QStringLiteral("l_bh"), TFieldType::ftInteger},          {QStringLiteral("l_ztbh"), TFieldType::ftInteger},
    {QStringLiteral("d_rq"), TFieldType::ftDate},             {QStringLiteral("vc_jydsf"), TFieldType::ftString, 20},
    {QStringLiteral("vc_qqlx"), TFieldType::ftString, 1},     {QStringLiteral("vc_hybh"), TFieldType::ftString, 40},
    {QStringLiteral("en_jscb"), TFieldType::ftBCD, 0, 18, 2}, {QStringLiteral("en_jsje"), TFieldType::ftBCD, 0, 18, 2},
    {QStringLiteral("vc_jskjszh"), TFieldType::ftString, 1},  {QStringLiteral("vc_qljszzh"), TFieldType::ftString, 1},
    {QStringLiteral("vc_zjzh"), TFieldType::ftString, 30}};

// Record 5 of account set 3. Only the settlement kind and the fund account vary, as these two
// decide the state of the fund account box; a null QVariant stands for a record without a fund
// account.
ServiceAnswer itemAnswer(const char *settlementKind, const QVariant &fundAccount)
{
    return RowsetAnswer(kItemFields,
                        {{5, 3, QDate(2024, 3, 15), QStringLiteral("A002"), QStringLiteral("3"), QStringLiteral("H-9"),
                          QStringLiteral("500.00"), QStringLiteral("-80.25"), QString::fromLatin1(settlementKind),
                          QStringLiteral("5"), fundAccount}});
}

ServiceAnswer fundAccountsOf(int set)
{
    // Set 3 gives 622203001 and 622203002, so an account number shows which set it was loaded for.
    // The suffix is joined on after arg() because Qt reads up to two digits after the percent
    // sign: in "62220%1001" the marker would be %10, and the result 62220301.
    return RowsetAnswer({{"vc_zh", TFieldType::ftString, 30}, {"vc_mc", TFieldType::ftString, 40}},
                        {{QStringLiteral("62220%1").arg(set) + QStringLiteral("001"), QStringLiteral("托管户%1").arg(set)},
                         {QStringLiteral("62220%1").arg(set) + QStringLiteral("002"), QStringLiteral("备付户%1").arg(set)}});
}

// As the user picks an item: the combo reports the change.
void pick(TvyComboBoxValue *combo, const QString &value)
{
    // findData gives -1 for a value the combo does not hold, which would leave it with no item
    // chosen.
    combo->setCurrentIndex(combo->findData(value));
    // Qt does not emit activated when code sets the index, so it is emitted by hand; without it
    // the form's rules for a user's choice would not run.
    Q_EMIT combo->activated(combo->currentIndex());
}

// The focus may sit on a child inside a composite control, such as its line edit, so a focused
// descendant counts as well. A dialog without a focus widget gives false.
bool holdsFocus(QDialog &dialog, const QWidget *control)
{
    QWidget *focus = dialog.focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

class JslsSetFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetAccountSets(1, {{1, QStringLiteral("稳健1号")}, {3, QStringLiteral("多策略3号")}});
        host.SetAccountSets(0, {{1, QStringLiteral("稳健1号")}, {3, QStringLiteral("多策略3号")}});
        // A new record opens with this date.
        host.SetAccountDate(QDate(2024, 1, 31));
        host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"),
                    RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}},
                                 {{QStringLiteral("A001"), QStringLiteral("中信证券")},
                                  {QStringLiteral("A002"), QStringLiteral("华泰证券")}}));
        // Any document that does not hold "3" in quotes gets the accounts of set 1, so moving from
        // set 1 to set 3 visibly changes the list.
        host.Handle(kFundAccounts, [](const QString &params) {
            return fundAccountsOf(params.contains(QStringLiteral("\"3\"")) ? 3 : 1);
        });
    }

    // Queues the work before calling entry, because entry returns only after the dialog has ended.
    // The work's return value ends the dialog as its modal result, and Run returns what entry made
    // of it. The cast is unchecked, so entry must open a TvyJslsSetForm.
    bool Run(const std::function<bool()> &entry, const std::function<int(TvyJslsSetForm &)> &work)
    {
        modals.Queue([work](QDialog &dialog) { return work(static_cast<TvyJslsSetForm &>(dialog)); });
        return entry();
    }

    // Gives 0 while the form is still open, which is how the tests see that a check or the service
    // refused the input.
    static int ClickOk(TvyJslsSetForm &form)
    {
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    }

    // Sets just the inputs that a new record leaves empty; the combos and the date have defaults.
    // With settlement kind 1 as the default no fund account is needed, so OK passes. The negative
    // cost is accepted, as only zero counts as missing.
    static void FillValid(TvyJslsSetForm &form)
    {
        form.edtHYBH->setText(QStringLiteral("H-1"));
        form.edtJSJE->SetValue(2500.75);
        form.edtQQCB->SetValue(-300.1);
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
};

TEST_F(JslsSetFormTest, NewOpensWithTheFirstKindsAndAGreyEmptyFundAccount)
{
    QVariant key;
    Run([&] { return ShowJslsNew(QStringLiteral("1"), key); }, [](TvyJslsSetForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("结算流水_新建"));
        EXPECT_EQ(form.LabelDesc()->text(), QStringLiteral("维护结算流水数据"));
        EXPECT_EQ(form.dtpRQ->Date(), QDate(2024, 1, 31));
        EXPECT_EQ(form.cbbQQLX->currentText(), QStringLiteral("权利方"));
        EXPECT_EQ(form.cbbJYDSF->Value(), QStringLiteral("A001"));
        // Both kind combos offer the same five items and start on the first, whose code is 1. That
        // is not the custody kind, so the fund account box starts grey.
        for (TvyComboBoxValue *kind : {form.cbbjskjszh, form.cbbqljszzh}) {
            EXPECT_EQ(kind->Value(), QStringLiteral("1"));
            EXPECT_EQ(kind->Items(), QStringList({"期权保证金账户", "期权备付金账户", "产品托管户", "后付挂账", "后收挂账"}));
        }
        EXPECT_TRUE(form.cbbZJZH->ReadOnly());
        EXPECT_EQ(form.cbbZJZH->count(), 0);
        EXPECT_EQ(form.cbbZJZH->palette().color(QPalette::Base), kGrey);
        return int(mrCancel);
    });
    EXPECT_TRUE(host.CallsTo(kFundAccounts).isEmpty()) << "a grey box asks for no fund accounts";
}

TEST_F(JslsSetFormTest, TheCustodyAccountKindOffersTheFundAccountsOfTheAccountSet)
{
    QVariant key;
    Run([&] { return ShowJslsNew(QStringLiteral("1"), key); }, [&](TvyJslsSetForm &form) {
        pick(form.cbbjskjszh, QStringLiteral("3"));
        EXPECT_FALSE(form.cbbZJZH->ReadOnly());
        EXPECT_NE(form.cbbZJZH->palette().color(QPalette::Base), kGrey);
        // An item shows number and name joined by an underscore, while Value() gives the number
        // alone.
        EXPECT_EQ(form.cbbZJZH->Items(), QStringList({"622201001_托管户1", "622201002_备付户1"}));
        EXPECT_EQ(form.cbbZJZH->Value(), QStringLiteral("622201001"));

        // Moves off the first account so that the reload below can be noticed: picking a premium
        // kind loads the list again and the choice falls back from 622201002 to 622201001.
        form.cbbZJZH->SetValue(QStringLiteral("622201002"));
        const int loads = int(host.CallsTo(kFundAccounts).size());
        pick(form.cbbqljszzh, QStringLiteral("2"));
        EXPECT_EQ(host.CallsTo(kFundAccounts).size(), loads + 1) << "the premium kind re-applies the rule";
        EXPECT_EQ(form.cbbZJZH->Value(), QStringLiteral("622201001"));

        // The change handler is called directly after the value is set, and the box moves to the
        // first account of set 3.
        form.cbZT->SetValue(QStringLiteral("3"));
        form.cbZTChange();
        EXPECT_EQ(form.cbbZJZH->Value(), QStringLiteral("622203001"));

        pick(form.cbbjskjszh, QStringLiteral("4"));
        EXPECT_TRUE(form.cbbZJZH->ReadOnly());
        EXPECT_EQ(form.cbbZJZH->palette().color(QPalette::Base), kGrey);
        EXPECT_EQ(form.cbbZJZH->count(), 0);
        EXPECT_TRUE(form.cbbZJZH->currentText().isEmpty());
        return int(mrCancel);
    });
}

// A grey fund account box holds nothing, also after the user picks another account set, and
// the record saves no fund account that no one chose.
TEST_F(JslsSetFormTest, AGreyFundAccountStaysEmptyWhenTheAccountSetChanges)
{
    host.Always(kItem, itemAnswer("1", QVariant()));
    host.Always(QStringLiteral("CWQQ_JSLS_Add"), {11, {}, {}});
    host.Always(QStringLiteral("CWQQ_JSLS_Edit"), {0, {}, {}});
    // Covers each kind other than 3 for a new record, and kinds 1 and 4 for an edited one.
    const struct
    {
        bool edit;
        const char *kind;
    } cases[] = {{false, "1"}, {false, "2"}, {false, "4"}, {false, "5"}, {true, "1"}, {true, "4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit ? "edit, kind " : "new, kind ") + c.kind);
        QVariant key;
        const auto entry = [&] { return c.edit ? ShowJslsEdit(5) : ShowJslsNew(QStringLiteral("1"), key); };
        EXPECT_TRUE(Run(entry, [&](TvyJslsSetForm &form) {
            FillValid(form);
            // Kind 3 fills the box first, so the empty box checked later is the work of the rule
            // and not just the state the form opened with.
            pick(form.cbbjskjszh, QStringLiteral("3"));
            EXPECT_GT(form.cbbZJZH->count(), 0);
            pick(form.cbbjskjszh, QString::fromLatin1(c.kind));
            const QString before = form.cbZT->Value();
            // The sets are listed as 1 and 3. A new record starts on 1 and can only move down; the
            // edited record is on 3, the last one, and can only move up.
            QTest::keyClick(form.cbZT, c.edit ? Qt::Key_Up : Qt::Key_Down);
            EXPECT_NE(form.cbZT->Value(), before) << "the user chose another set";
            EXPECT_TRUE(form.cbbZJZH->ReadOnly());
            EXPECT_EQ(form.cbbZJZH->count(), 0);
            EXPECT_TRUE(form.cbbZJZH->currentText().isEmpty());
            return ClickOk(form);
        }));
        // The saved document has to name the kind picked last and an empty zjzh, although the box
        // held accounts in between.
        const QString saved =
            host.CallsTo(c.edit ? QStringLiteral("CWQQ_JSLS_Edit") : QStringLiteral("CWQQ_JSLS_Add")).last().Params;
        EXPECT_TRUE(saved.contains(QStringLiteral("jskjszh=\"%1\" zjzh=\"\"").arg(QLatin1String(c.kind))))
            << saved.toStdString();
    }
}

TEST_F(JslsSetFormTest, OkChecksTheSettlementInputsAfterTheCommonOnes)
{
    // A message, the way to spoil a valid form for it, and the object name of the input that must
    // then hold the focus.
    struct Case
    {
        const char *message;
        std::function<void(TvyJslsSetForm &)> spoil;
        const char *focus;
    };
    // The cases follow the order of the checks. Where it can, a case also spoils the input checked
    // next, so that its message proves the order: the first clears the contract number and zeroes
    // the amount, and only the contract number may be reported.
    const QVector<Case> cases = {
        {"请输入合约编号！", [](TvyJslsSetForm &f) { f.edtHYBH->clear(); f.edtJSJE->SetValue(0); }, "edtHYBH"},
        {"请输入结算金额！", [](TvyJslsSetForm &f) { f.edtJSJE->SetValue(0); f.edtQQCB->SetValue(0); }, "edtJSJE"},
        {"请输入期权成本！", [](TvyJslsSetForm &f) { f.edtQQCB->SetValue(0); f.cbbjskjszh->SetItemIndex(-1); }, "edtQQCB"},
        {"请选择结算款交收账户！", [](TvyJslsSetForm &f) { f.cbbjskjszh->SetItemIndex(-1); }, "cbbjskjszh"},
        {"请选择资金账户！", [](TvyJslsSetForm &f) {
             // The pick has to come first, since it loads the fund accounts and selects one;
             // clearing the box before it would be undone.
             pick(f.cbbjskjszh, QStringLiteral("3"));
             f.cbbZJZH->SetItemIndex(-1);
             f.cbbqljszzh->SetItemIndex(-1);
         }, "cbbZJZH"},
        {"请选择权利金收支账户！", [](TvyJslsSetForm &f) { f.cbbqljszzh->SetItemIndex(-1); }, "cbbqljszzh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.Clear();
        QVariant key;
        EXPECT_FALSE(Run([&] { return ShowJslsNew(QStringLiteral("1"), key); }, [&](TvyJslsSetForm &form) {
            FillValid(form);
            c.spoil(form);
            EXPECT_EQ(ClickOk(form), 0);
            EXPECT_TRUE(holdsFocus(form, form.findChild<QWidget *>(QLatin1String(c.focus))));
            return int(mrCancel);
        }));
        // Exactly one box, so checking stops at the first input that fails.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Last().Caption, QStringLiteral("结算流水_新建"));
        EXPECT_EQ(boxes.Last().Flags, 48);
    }
    EXPECT_TRUE(host.CallsTo(QStringLiteral("CWQQ_JSLS_Add")).isEmpty());
}

TEST_F(JslsSetFormTest, SaveDocumentsCarryTheTypedCostAsJscbAndZeroAsQqcb)
{
    // Two answers for one dialog: the first OK is refused and leaves the form open, the second
    // gets 11, which becomes the new key.
    host.Queue(QStringLiteral("CWQQ_JSLS_Add"), {-1, {}, QStringLiteral("资金账户“X”不属于账套1")});
    host.Queue(QStringLiteral("CWQQ_JSLS_Add"), {11, {}, {}});
    QVariant key;
    EXPECT_TRUE(Run([&] { return ShowJslsNew(QStringLiteral("1"), key); }, [&](TvyJslsSetForm &form) {
        FillValid(form);
        pick(form.cbbjskjszh, QStringLiteral("3"));
        form.cbbZJZH->SetValue(QStringLiteral("622201002"));
        // After the refusal the inputs must be untouched, so that the user can correct one and
        // press OK again.
        EXPECT_EQ(ClickOk(form), 0);
        EXPECT_EQ(form.cbbZJZH->Value(), QStringLiteral("622201002")) << "kept as chosen";
        EXPECT_EQ(form.edtQQCB->Value(), -300.1);
        return ClickOk(form);
    }));
    EXPECT_EQ(key, QVariant(11));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("结算流水_新建"));
    // The typed cost -300.1 is sent as jscb, while qqcb is sent as 0 whatever was typed.
    EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_JSLS_Add")).last().Params.toStdString(),
              R"(<Param ztbh="1" rq="2024-01-31" qqlx="1" jyds="A001" hybh="H-1" jsje="2500.75" qqcb="0" )"
              R"(jskjszh="3" zjzh="622201002" qljszzh="1" jscb="-300.1"/>)");

    // Here OK is clicked with nothing changed, so the document shows how a loaded record travels
    // back: 500.00 is sent as 500, and the fixed id leads the attributes.
    host.Always(kItem, itemAnswer("1", QVariant()));
    host.Queue(QStringLiteral("CWQQ_JSLS_Edit"), {0, {}, {}});
    EXPECT_TRUE(Run([] { return ShowJslsEdit(5); }, [](TvyJslsSetForm &form) { return ClickOk(form); }));
    EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_JSLS_Edit")).last().Params.toStdString(),
              R"(<Param id="5" ztbh="3" rq="2024-03-15" qqlx="3" jyds="A002" hybh="H-9" jsje="-80.25" qqcb="0" )"
              R"(jskjszh="1" zjzh="" qljszzh="5" jscb="500"/>)")
        << "no fund account is needed nor saved for another kind than custody";
}

TEST_F(JslsSetFormTest, ARecordFillsItsInputsThroughTheChangeRules)
{
    // The account is the second one of set 3. It can be selected only if the record's set and kind
    // are applied before its account; otherwise the box would be empty or stay on 622203001.
    host.Always(kItem, itemAnswer("3", QStringLiteral("622203002")));
    EXPECT_FALSE(Run([] { return ShowJslsView(5); }, [](TvyJslsSetForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("结算流水_查看"));
        EXPECT_FALSE(form.BBtnOK()->isVisible());
        EXPECT_EQ(form.cbZT->Value(), QStringLiteral("3"));
        EXPECT_EQ(form.edtJSJE->Value(), -80.25);
        EXPECT_EQ(form.edtQQCB->Value(), 500.0);
        EXPECT_EQ(form.cbbjskjszh->Value(), QStringLiteral("3"));
        EXPECT_EQ(form.cbbqljszzh->Value(), QStringLiteral("5"));
        EXPECT_EQ(form.cbbZJZH->currentText(), QStringLiteral("622203002_备付户3"));
        for (const char *name : {"cbZT", "dtpRQ", "cbbQQLX", "cbbJYDSF", "edtHYBH", "edtJSJE", "edtQQCB",
                                 "cbbjskjszh", "cbbZJZH", "cbbqljszzh"}) {
            auto *input = form.findChild<QWidget *>(QLatin1String(name));
            EXPECT_TRUE(TBaseDialogForm::IsReadOnlyInput(input)) << name;
            EXPECT_EQ(input->palette().color(QPalette::Base), kGrey) << name;
        }
        return int(mrCancel);
    }));
    // Even the first load asks for set 3, so no list is fetched for another set while the form is
    // being filled.
    EXPECT_EQ(host.CallsTo(kFundAccounts).value(0).Params, QStringLiteral(R"(<Param ztbh="3"/>)"));

    // Nothing is queued for a modal dialog here: when the record cannot be read, the entry
    // function reports it and returns false without opening one.
    host.Queue(kItem, {-1, {}, QStringLiteral("结算流水不存在")});
    EXPECT_FALSE(ShowJslsVerify(5));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取结算流水明细"));

    // The handler from SetUp is cleared so that the fixed failure below answers instead.
    host.Handle(kFundAccounts, {});
    host.Always(kFundAccounts, {-1, {}, QStringLiteral("资金账户服务不可用")});
    host.Queue(QStringLiteral("CWQQ_JSLS_UnVerify"), {0, {}, {}});
    // The record still has kind 3 and now has no account chosen, which OK refuses for a new
    // record. Cancelling verification goes through all the same and sends the id alone.
    EXPECT_TRUE(Run([] { return ShowJslsUnVerify(5); }, [](TvyJslsSetForm &form) {
        EXPECT_EQ(form.cbbZJZH->count(), 0);
        return ClickOk(form);
    }));
    EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_JSLS_UnVerify")).last().Params, QStringLiteral(R"(<Param id="5"/>)"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取资金账户列表"));
    EXPECT_EQ(boxes.Last().Flags, 48);
}

} // namespace
