/*
 * Opens the fund change and fund interest dialogs through their entry functions and checks what
 * they show, which document they send to the service and what the entry returns. A test first sets
 * the answers on the scripted host, then queues a look at the dialog, then calls the entry. The
 * look runs while the dialog is live, types and clicks as a user would, and its return value ends
 * the dialog. Message boxes are recorded instead of shown, so texts, captions and counts can be
 * compared afterwards. The order matters: the lists load while a dialog is constructed and the
 * entry returns only once the dialog is done, so answers and looks must be in place before the
 * call.
 */
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "vyCwqq_ZJBD_Edit.h"
#include "vyCwqq_ZJJX_Edit.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace TestKit;

namespace {

// Rows for these columns are written by position, so a column moved here must move in SetUp as
// well. The row there puts "-5.00" in EN_BZJ, "0" in EN_BFJ and "1234567.89" in EN_TGH.
const QVector<TFieldDef> kChangeFields = {
    {"l_bh", TFieldType::ftInteger},         {"l_ztbh", TFieldType::ftInteger},
    {"VC_JYDSF", TFieldType::ftString, 20},  {"D_RQ", TFieldType::ftDate},
    {"VC_ZJZH", TFieldType::ftString, 30},   {"EN_ZJLX", TFieldType::ftBCD, 0, 18, 2},
    {"EN_BZJ", TFieldType::ftBCD, 0, 18, 2}, {"EN_BFJ", TFieldType::ftBCD, 0, 18, 2},
    {"EN_TGH", TFieldType::ftBCD, 0, 18, 2}};
// VC_JSKJSZH stands before VC_ZJZH, which is why interestRecord lists the kind before the account
// and the amount last.
const QVector<TFieldDef> kInterestFields = {
    {"l_bh", TFieldType::ftInteger},         {"l_ztbh", TFieldType::ftInteger},
    {"VC_JYDSF", TFieldType::ftString, 20},  {"D_RQ", TFieldType::ftDate},
    {"VC_JSKJSZH", TFieldType::ftString, 2}, {"VC_ZJZH", TFieldType::ftString, 30},
    {"EN_JXJE", TFieldType::ftBCD, 0, 18, 2}};

// Collects the object names of the inputs that are locked at this moment, so that one list
// comparison covers both those that should be locked and those that should not.
QStringList readOnlyInputs(TFundRecordDialog &dialog)
{
    QStringList names;
    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        // findChildren walks the whole widget tree. Testing the direct parent keeps out widgets
        // nested inside an input, which would otherwise add names of their own.
        const bool input = widget->parentWidget() && widget->parentWidget()->objectName() == "Panel1";
        if (input && TBaseDialogForm::IsReadOnlyInput(widget))
            names << widget->objectName();
    }
    // Sorting makes the result independent of the order in which the widgets were created, so
    // expected lists must be written in sorted order.
    names.sort();
    return names;
}

// Holds the scripted surroundings of both dialogs. The default answers describe one stored record
// of each kind, and a test overrides just what it is about.
class FundDialogTest : public ::testing::Test
{
protected:
    // The stored records differ from what a new record proposes: counterparty A002 against A001,
    // and 1 March against 29 March. A check on a loaded value therefore fails if the dialog merely
    // kept its defaults.
    void SetUp() override
    {
        // The first argument is the entry ID that the account-set box uses: 0 for view and
        // verification, 1 for new and edit. Set 3 is listed under 0 alone, so a new record for it
        // is refused.
        host.SetAccountSets(0, {{1, "稳健1号"}, {2, "量化2号"}, {3, "只读3号"}});
        host.SetAccountSets(1, {{1, "稳健1号"}, {2, "量化2号"}});
        host.SetAccountDate(QDate(2024, 3, 29));
        host.SetSysParam("JCSZ_CWQQSFFH", "2"); // no verification unless a test says so
        host.Always("VyZJBD_Qsbh_List",
                    RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}},
                                 {{"A001", "中信证券"}, {"A002", "华泰证券"}}));
        // The answer is computed from the request, because the accounts must follow the chosen
        // set: set "2" yields Z21 and Z22, set "1" yields Z11 and Z12.
        host.Handle("VyZJBD_Zjzh_List", [](const QString &params) {
            // Takes the text between the first two double quotes, so it relies on ztbh being the
            // first attribute: <param ztbh="2" KMDM="100201"/> gives "2".
            const QString set = params.section(u'"', 1, 1);
            // Without a set the request still succeeds, with the same columns but no rows. This is
            // the state of a dialog that has just been constructed.
            if (set.isEmpty())
                return RowsetAnswer(
                    {{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 40}}, {});
            return RowsetAnswer({{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 40}},
                                {{"Z" + set + "1", "托管户"}, {"Z" + set + "2", "保证金户"}});
        });
        host.Always("VyZJBD_Item", RowsetAnswer(kChangeFields, {{7, 2, "A002", QDate(2024, 3, 1), "Z22",
                                                                 "0.10", "-5.00", "0", "1234567.89"}}));
        // By default the interest record is of kind "3", the one that carries a fund account.
        interestRecord("3", "Z21");
    }

    // Sets the stored interest record anew, so a test can call it again for another kind. The
    // account is a QVariant so that a null one can stand for a record without a fund account.
    void interestRecord(const QString &kind, const QVariant &account)
    {
        host.Always("VyZJJX_Item", RowsetAnswer(kInterestFields, {{8, 2, "A002", QDate(2024, 3, 1), kind,
                                                                   account, "-10.00"}}));
    }

    // Runs the entry function with one scripted look at the live dialog.
    template <typename TDialog>
    bool run(const std::function<bool()> &entry, const std::function<int(TDialog &)> &look)
    {
        // The look has to be queued before the entry is called, since the entry does not return
        // until the dialog has closed.
        modals.Queue([look](QDialog &dialog) {
            auto *fund = dynamic_cast<TDialog *>(&dialog);
            EXPECT_NE(fund, nullptr);
            // A dialog of another type fails the test and is cancelled, so the modal run still
            // ends and no null pointer is dereferenced.
            return fund ? look(*fund) : int(mrCancel);
        });
        // The result is the entry function's own answer, which need not match how the dialog
        // ended: the verify entries return true even after a cancel.
        return entry();
    }

    // The click is handled before this returns, so a caller can read ModalResult straight away:
    // mrNone means that the dialog stayed open.
    static void clickOk(TFundRecordDialog &dialog) { QTest::mouseClick(dialog.BBtnOK(), Qt::LeftButton); }

    // Replaces the content of an edit key by key, so its own input handling takes part, which
    // setting the text directly would not guarantee.
    static void type(TCurrencyEdit *edit, const QString &text)
    {
        edit->setFocus();
        // Without the selection the keys would be added to the text already there, such as the
        // loaded "0.10", instead of replacing it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The test framework builds a new fixture for each test, so nothing carries over between
    // tests. Within one test, calls and boxes add up, which is why loops that count them clear
    // them first.
    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
};

// Title, description, buttons, read-only inputs and the account-set box's entry per mode.
TEST_F(FundDialogTest, ModesSetUpTheDialogAsDocumented)
{
    // In the order readOnlyInputs returns. The sort is case-sensitive and puts capitals before
    // small letters, so "cbZT" comes before "cbbJydsf".
    const QStringList all{"cbZT",       "cbbJydsf",   "cbbZjzh",    "dtpRQ",
                          "edtBfjbdje", "edtBzjbdje", "edtTghbdje", "edtZjlxbd"};
    struct Case
    {
        std::function<bool()> entry;
        // An empty ok text stands for a hidden OK button.
        QString title, desc, ok, cancel;
        QStringList readOnly;
        int entryId;
        // What the entry returns after the dialog is cancelled: false for view, new and edit, true
        // for both verification modes.
        bool result;
    };
    QVariant id;
    const QVector<Case> cases = {
        {[] { return ShowZJBDView(7, QString()); },
         "资金变动_查看",
         "查看资金变动记录",
         {},
         "关闭",
         all,
         0,
         false},
        {[&] { return ShowZJBDNew("1", id); },
         "资金变动_新建",
         "维护资金变动记录",
         "确定",
         "取消",
         {},
         1,
         false},
        {[] { return ShowZJBDEdit(7, QString()); },
         "资金变动_编辑",
         "维护资金变动记录",
         "确定",
         "取消",
         {},
         1,
         false},
        {[] { return ShowZJBDVerify(7, QString()); }, "资金变动_复核", "复核资金变动记录", "复核", "取消",
         all, 0, true},
        {[] { return ShowZJBDUnVerify(7, QString()); }, "资金变动_取消复核", "取消资金变动记录", "取消复核",
         "取消", all, 0, true},
    };
    for (const Case &c : cases) {
        const bool result = run<TFrmZJBD_Edit>(c.entry, [&](TFrmZJBD_Edit &dialog) {
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(dialog.LabelTitle()->text(), c.title);
            EXPECT_EQ(dialog.LabelDesc()->text(), c.desc);
            // A hidden button is read as an empty text, so a single comparison checks visibility
            // and caption together.
            EXPECT_EQ(dialog.BBtnOK()->isVisible() ? dialog.BBtnOK()->text() : QString(), c.ok)
                << "hidden in view";
            EXPECT_EQ(dialog.BBtnCancel()->text(), c.cancel);
            EXPECT_EQ(readOnlyInputs(dialog), c.readOnly) << c.title.toStdString();
            EXPECT_EQ(dialog.cbZT->EntryID(), c.entryId);
            EXPECT_TRUE(dialog.Bevel2()->isVisible());
            return int(mrCancel);
        });
        EXPECT_EQ(result, c.result) << c.title.toStdString();
    }
    // The looks above all cancel, so no mode may have reached the save service.
    EXPECT_TRUE(host.CallsTo("VyZJBD_Edit_CWQQ").isEmpty());
}

// The fund interest dialog names its own record in every mode and in its load failure.
TEST_F(FundDialogTest, InterestDialogShowsItsOwnTexts)
{
    struct Case
    {
        std::function<bool()> entry;
        QString title, desc;
    };
    QVariant id;
    const QVector<Case> cases = {
        {[] { return ShowZJJXView(8, QString()); }, "资金结息_查看", "查看资金结息记录"},
        {[&] { return ShowZJJXNew("1", id); }, "资金结息_新建", "维护资金结息记录"},
        {[] { return ShowZJJXEdit(8, QString()); }, "资金结息_编辑", "维护资金结息记录"},
        {[] { return ShowZJJXVerify(8, QString()); }, "资金结息_复核", "复核资金结息记录"},
        {[] { return ShowZJJXUnVerify(8, QString()); }, "资金结息_取消复核", "取消复核资金结息记录"},
    };
    for (const Case &c : cases) {
        // The entry's result is left unchecked here, since it differs between the modes and this
        // test is about the texts.
        run<TFrmZJJX_Edit>(c.entry, [&](TFrmZJJX_Edit &dialog) {
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(dialog.LabelTitle()->text(), c.title);
            EXPECT_EQ(dialog.LabelDesc()->text(), c.desc) << c.title.toStdString();
            return int(mrCancel);
        });
    }
    // A queued answer is used once and goes before the standing one from SetUp. No look is queued,
    // because a failed load shows no dialog.
    host.Queue("VyZJJX_Item", {-1, {}, "记录不存在"});
    EXPECT_FALSE(ShowZJJXEdit(9, QString()));
    // One box in total also proves that the five modes before it raised none.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, "获取资金结息记录");
}

// The record load's document follows the verification setting and the mode; the verify
// entries always send Verify 1.
TEST_F(FundDialogTest, RecordLoadSendsVerifyAndActionPerMode)
{
    struct Case
    {
        // The value of the verification setting. A null string means that the setting is removed.
        QString param;
        std::function<bool()> entry;
        QString document;
    };
    // With "1" or no setting, view and edit send Verify 1 and their Action. With "2" or the
    // non-numeric "abc" they send Verify 0 and no Action. The verification entries ignore the
    // setting: verify sends Action View, cancelling verification sends no Action.
    const QVector<Case> cases = {
        {"1", [] { return ShowZJBDView(7, QString()); },
         R"(<Params ItemID="7" Date="" Verify="1" Action="View"/>)"},
        {"1", [] { return ShowZJBDEdit(7, "2024-03-01"); },
         R"(<Params ItemID="7" Date="2024-03-01" Verify="1" Action="Edit"/>)"},
        {"1", [] { return ShowZJBDVerify(7, QString()); },
         R"(<Params ItemID="7" Date="" Verify="1" Action="View"/>)"},
        {"1", [] { return ShowZJBDUnVerify(7, QString()); }, R"(<Params ItemID="7" Date="" Verify="1"/>)"},
        {"2", [] { return ShowZJBDView(7, QString()); }, R"(<Params ItemID="7" Date="" Verify="0"/>)"},
        {"2", [] { return ShowZJBDEdit(7, QString()); }, R"(<Params ItemID="7" Date="" Verify="0"/>)"},
        {"2", [] { return ShowZJBDVerify(7, QString()); },
         R"(<Params ItemID="7" Date="" Verify="1" Action="View"/>)"},
        {"2", [] { return ShowZJBDUnVerify(7, QString()); }, R"(<Params ItemID="7" Date="" Verify="1"/>)"},
        {"abc", [] { return ShowZJBDEdit(7, QString()); }, R"(<Params ItemID="7" Date="" Verify="0"/>)"},
        // Unset, the dialog verifies as the lists do.
        {QString(), [] { return ShowZJBDEdit(7, QString()); },
         R"(<Params ItemID="7" Date="" Verify="1" Action="Edit"/>)"},
    };
    for (const Case &c : cases) {
        if (c.param.isNull())
            host.RemoveSysParam("JCSZ_CWQQSFFH");
        else
            host.SetSysParam("JCSZ_CWQQSFFH", c.param);
        // Needed for the count below: the calls of the earlier cases would otherwise be included.
        host.ClearCalls();
        run<TFrmZJBD_Edit>(c.entry, [](TFrmZJBD_Edit &dialog) {
            EXPECT_EQ(dialog.cbZT->Value(), "2");
            EXPECT_EQ(dialog.cbbZjzh->Items(), QStringList({"Z21_托管户", "Z22_保证金户"}))
                << "the record's set's accounts";
            // Z22 is the second account in the list, so this shows the record's own account and
            // not the first one chosen by default.
            EXPECT_EQ(dialog.cbbZjzh->Value(), "Z22");
            EXPECT_EQ(dialog.edtTghbdje->text(), "1,234,567.89");
            EXPECT_EQ(dialog.edtBzjbdje->text(), "-5.00");
            return int(mrCancel);
        });
        ASSERT_EQ(host.CallsTo("VyZJBD_Item").size(), 1);
        EXPECT_EQ(host.CallsTo("VyZJBD_Item")[0].Params, c.document) << c.param.toStdString();
    }
}

// Follows a new record from its proposed values through a change of account set to the save. The
// proposals are the account date, the first counterparty and the set's first fund account.
TEST_F(FundDialogTest, NewRecordProposesTheSetAndSavesTheExactDocument)
{
    QVariant nodeId;
    host.Queue("VyZJBD_Add_CWQQ", {42, {}, {}});
    // The positive code is the new record's number, which the entry passes out through nodeId. A
    // negative code would be a failure, and for an edit 0 is success.
    const bool added = run<TFrmZJBD_Edit>([&] { return ShowZJBDNew("1", nodeId); },
                                          [&](TFrmZJBD_Edit &dialog) {
                                              EXPECT_EQ(dialog.dtpRQ->Date(), QDate(2024, 3, 29));
                                              EXPECT_EQ(dialog.cbbJydsf->Value(), "A001");
                                              EXPECT_EQ(dialog.cbbZjzh->Value(), "Z11");
                                              dialog.cbZT->SetValue("2");
                                              // The change handler is called directly after the
                                              // value is set. It loads the accounts of set 2, so
                                              // Z11 gives way to Z21.
                                              dialog.cbZTChange();
                                              EXPECT_EQ(dialog.cbbZjzh->Value(), "Z21")
                                                  << "the new set's accounts, the first chosen";
                                              // The amounts are saved with two decimals and
                                              // without grouping: "0.1" becomes "0.10",
                                              // "-1234567.5" becomes "-1234567.50", and the
                                              // reserve edit left untouched is sent as "0.00".
                                              type(dialog.edtZjlxbd, "0.1");
                                              type(dialog.edtBzjbdje, "-1234567.5");
                                              type(dialog.edtTghbdje, "999999999999.99");
                                              clickOk(dialog);
                                              return dialog.ModalResult();
                                          });
    EXPECT_TRUE(added);
    EXPECT_EQ(nodeId, QVariant(42));
    ASSERT_EQ(host.CallsTo("VyZJBD_Add_CWQQ").size(), 1);
    // The document is compared as a whole, so attribute order and number format count too. A new
    // record goes out with ItemID 0.
    EXPECT_EQ(
        host.CallsTo("VyZJBD_Add_CWQQ")[0].Params,
        R"(<Param ItemID="0" Verify="0" ywlb="ZJBD" ztbh="2" jydsf="A001" sDate="2024-03-29" zjzh="Z21" )"
        R"(zjlxbd="0.10" bzjbd="-1234567.50" bfjbd="0.00" tghbd="999999999999.99"/>)");
    EXPECT_TRUE(host.CallsTo("VyZJBD_Item").isEmpty()) << "nothing to load for a new record";
    EXPECT_EQ(boxes.Count(), 0);
}

// The refusal comes before any dialog is run. Neither "-1" nor "3" is among the sets listed for
// entry ID 1, so both count as no set to work on.
TEST_F(FundDialogTest, NoAccountSetForTheUserShowsThePermissionMessageAndNoDialog)
{
    struct Case
    {
        std::function<bool(QVariant &)> entry;
        QString caption;
    };
    for (const Case &c : {Case{[](QVariant &id) { return ShowZJBDNew("-1", id); }, "资金变动_新建"},
                          Case{[](QVariant &id) { return ShowZJJXNew("3", id); }, "资金结息_新建"}}) {
        boxes.Clear();
        QVariant id;
        EXPECT_FALSE(c.entry(id));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, "该用户没有可操作的账套权限，请联系管理员");
        EXPECT_EQ(boxes.Last().Caption, c.caption);
        EXPECT_EQ(boxes.Last().Flags, 48);
    }
    EXPECT_TRUE(modals.Titles().isEmpty());
}

// Each refused check names the input, keeps the focus there and writes nothing.
TEST_F(FundDialogTest, ChecksRefuseInOrderAndKeepTheDialogOpen)
{
    struct Case
    {
        // Breaks one or two inputs and returns the one that must be named and receive the focus.
        std::function<QWidget *(TFrmZJBD_Edit &)> spoil;
        QString message;
    };
    // The first two cases also break the input that is checked next, so the message proves the
    // order: with set and counterparty both empty, the set is reported. The last two break a
    // single input.
    const QVector<Case> cases = {
        {[](TFrmZJBD_Edit &d) {
             d.cbZT->SetValue("");
             d.cbbJydsf->SetItemIndex(-1);
             return d.cbZT;
         },
         "请选择账套"},
        {[](TFrmZJBD_Edit &d) {
             d.cbbJydsf->SetItemIndex(-1);
             d.cbbZjzh->SetItemIndex(-1);
             return d.cbbJydsf;
         },
         "请选择交易对手方"},
        {[](TFrmZJBD_Edit &d) {
             // Showing the checkbox and clearing it is how this case leaves the date picker
             // without a date.
             d.dtpRQ->SetShowCheckbox(true);
             d.dtpRQ->SetChecked(false);
             return d.dtpRQ;
         },
         "请选择估值日期"},
        {[](TFrmZJBD_Edit &d) {
             d.cbbZjzh->SetItemIndex(-1);
             return d.cbbZjzh;
         },
         "请选择资金账户"},
    };
    for (const Case &c : cases) {
        boxes.Clear();
        QVariant id;
        run<TFrmZJBD_Edit>(
            [&] { return ShowZJBDNew("1", id); },
            [&](TFrmZJBD_Edit &dialog) {
                // Typing comes before the spoiling. It gives the check below a value that must
                // survive the refusal, and it puts the focus on an edit other than the one
                // expected to receive it.
                type(dialog.edtBfjbdje, "12.34");
                QWidget *input = c.spoil(dialog);
                clickOk(dialog);
                EXPECT_EQ(dialog.ModalResult(), mrNone);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(dialog.edtBfjbdje->text(), "12.34") << "what was typed stays";
                // A composite input may hand the focus to a widget inside it, so a focused
                // descendant counts as well.
                EXPECT_TRUE(input->hasFocus() || input->isAncestorOf(QApplication::focusWidget()))
                    << c.message.toStdString();
                return int(mrCancel);
            });
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, c.message);
        EXPECT_EQ(boxes.Last().Caption, "提示");
        EXPECT_EQ(boxes.Last().Flags, 48);
    }
    // Checked once after the loop. The calls are not cleared between the cases, so this covers
    // them together.
    EXPECT_TRUE(host.CallsTo("VyZJBD_Add_CWQQ").isEmpty());
}

// A refused save leaves everything as typed; the next OK goes through.
TEST_F(FundDialogTest, ServiceRefusalKeepsTheDialogOpenWithTheInput)
{
    // The two answers are used in order: the first OK is refused, the second succeeds with code 0.
    host.Queue("VyZJBD_Edit_CWQQ", {-1, {}, "记录已复核，不能修改"});
    host.Queue("VyZJBD_Edit_CWQQ", {0, {}, {}});
    const bool changed = run<TFrmZJBD_Edit>([] { return ShowZJBDEdit(7, QString()); },
                                            [&](TFrmZJBD_Edit &dialog) {
                                                type(dialog.edtZjlxbd, "0.2");
                                                clickOk(dialog);
                                                EXPECT_EQ(dialog.ModalResult(), mrNone);
                                                EXPECT_EQ(dialog.edtZjlxbd->Value(), 0.2);
                                                clickOk(dialog);
                                                return dialog.ModalResult();
                                            });
    EXPECT_TRUE(changed);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "记录已复核，不能修改");
    EXPECT_EQ(boxes.Last().Caption, "修改数据");
    const auto saves = host.CallsTo("VyZJBD_Edit_CWQQ");
    ASSERT_EQ(saves.size(), 2);
    // Equal documents prove that the refusal changed none of the inputs.
    EXPECT_EQ(saves[1].Params, saves[0].Params);
    // Only the typed amount differs from the stored record: "0.10" has become "0.20". The stored
    // "0" is written as "0.00".
    EXPECT_EQ(
        saves[0].Params,
        R"(<Param ItemID="7" Verify="0" ywlb="ZJBD" ztbh="2" jydsf="A002" sDate="2024-03-01" zjzh="Z22" )"
        R"(zjlxbd="0.20" bzjbd="-5.00" bfjbd="0.00" tghbd="1234567.89"/>)");
}

// Every amount takes the largest amount whole; text that does not fit is refused with the
// dialog's warning and never saved with a character dropped.
TEST_F(FundDialogTest, EveryAmountTakesTheLargestAmountAndRefusesTextThatDoesNotFit)
{
    struct Case
    {
        // A pointer to member names the edit before any dialog exists. It is applied to the live
        // dialog inside the look.
        TCurrencyEdit *TFrmZJBD_Edit::*edit;
        const char *attribute;
    };
    const Case cases[] = {{&TFrmZJBD_Edit::edtZjlxbd, "zjlxbd"},
                          {&TFrmZJBD_Edit::edtBzjbdje, "bzjbd"},
                          {&TFrmZJBD_Edit::edtBfjbdje, "bfjbd"},
                          {&TFrmZJBD_Edit::edtTghbdje, "tghbd"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attribute);
        host.ClearCalls();
        boxes.Clear();
        // One answer is enough, because the first OK must not reach the service. If it did, it
        // would use up this answer.
        host.Queue("VyZJBD_Edit_CWQQ", {0, {}, {}});
        run<TFrmZJBD_Edit>([] { return ShowZJBDEdit(7, QString()); }, [&](TFrmZJBD_Edit &dialog) {
            TCurrencyEdit *edit = dialog.*c.edit;
            EXPECT_EQ(edit->MaxLength(), 21);
            // Seventeen digits take five separators, which makes 22 characters, one more than the
            // limit of 21.
            type(edit, "11111111111111111"); // 22 characters once grouped
            clickOk(dialog);
            EXPECT_EQ(dialog.ModalResult(), mrNone);
            EXPECT_EQ(edit->text(), "11,111,111,111,111,111") << "nothing dropped";
            // The number of boxes is left open here. What counts is that the last one names the
            // limit.
            EXPECT_GE(boxes.Count(), 1);
            EXPECT_TRUE(boxes.Last().Text.contains("21 个字符")) << boxes.Last().Text.toStdString();
            EXPECT_EQ(boxes.Last().Flags, 48);
            EXPECT_TRUE(host.CallsTo("VyZJBD_Edit_CWQQ").isEmpty());
            // Grouped, this is "-999,999,999,999.99" with 19 characters, so the largest negative
            // amount fits within the limit.
            type(edit, "-999999999999.99");
            clickOk(dialog);
            return dialog.ModalResult();
        });
        ASSERT_EQ(host.CallsTo("VyZJBD_Edit_CWQQ").size(), 1);
        EXPECT_TRUE(host.CallsTo("VyZJBD_Edit_CWQQ")[0].Params.contains(
            QStringLiteral(R"(%1="-999999999999.99")").arg(c.attribute)));
    }
}

// An amount the edit refuses as out of range is never saved as the value it fell back to.
TEST_F(FundDialogTest, AnAmountOutOfRangeStopsTheSave)
{
    host.Queue("VyZJBD_Edit_CWQQ", {0, {}, {}});
    run<TFrmZJBD_Edit>([] { return ShowZJBDEdit(7, QString()); },
                       [&](TFrmZJBD_Edit &dialog) {
                           // Grouped, this takes 17 characters and fits the length limit, so it is
                           // the range that stops it: it is one cent above 999,999,999,999.99.
                           type(dialog.edtZjlxbd, "1000000000000");
                           // Return confirms from inside the edit, so the amount is tested without
                           // the focus first moving to the button.
                           QTest::keyClick(dialog.edtZjlxbd, Qt::Key_Return);
                           EXPECT_EQ(dialog.ModalResult(), mrNone);
                           EXPECT_TRUE(host.CallsTo("VyZJBD_Edit_CWQQ").isEmpty());
                           EXPECT_TRUE(dialog.edtZjlxbd->hasFocus());
                           type(dialog.edtZjlxbd, "-999999999999.99");
                           clickOk(dialog);
                           return dialog.ModalResult();
                       });
    // A single call shows that the refused amount never reached the service and that the corrected
    // one did.
    ASSERT_EQ(host.CallsTo("VyZJBD_Edit_CWQQ").size(), 1);
    EXPECT_TRUE(host.CallsTo("VyZJBD_Edit_CWQQ")[0].Params.contains(R"(zjlxbd="-999999999999.99")"));
}

// Verify and cancel verification skip the checks, send the key document and report the
// failure under their own caption; the list is told to reload in every case.
TEST_F(FundDialogTest, VerifyAndCancelVerificationAnswerTrueWhateverHappens)
{
    struct Case
    {
        std::function<bool()> entry;
        QString service, caption;
    };
    const QVector<Case> cases = {
        {[] { return ShowZJBDVerify(7, QString()); }, "VyZJBD_Verify_CWQQ", "修改复核"},
        {[] { return ShowZJBDUnVerify(7, QString()); }, "VyZJBD_UnVerify_CWQQ", "修改复核"},
        {[] { return ShowZJJXVerify(7, QString()); }, "VyZJJX_Verify_CWQQ", "复核数据"},
        {[] { return ShowZJJXUnVerify(7, QString()); }, "VyZJJX_UnVerify_CWQQ", "取消复核数据"},
    };
    for (const Case &c : cases) {
        boxes.Clear();
        // The entry is run twice per case: the first answer refuses and that dialog is cancelled,
        // the second succeeds. The entry must return true both times.
        host.Queue(c.service, {-1, {}, "不能复核自己修改的记录"});
        host.Queue(c.service, {0, {}, {}});
        modals.Queue([](QDialog &dialog) {
            // The cases open both kinds of dialog, so the looks work on their common base. A cast
            // to a reference throws if the dialog is of another type.
            auto &fund = dynamic_cast<TFundRecordDialog &>(dialog);
            fund.cbbJydsf->SetItemIndex(-1); // checks would refuse this
            clickOk(fund);
            EXPECT_EQ(fund.ModalResult(), mrNone);
            return int(mrCancel);
        });
        EXPECT_TRUE(c.entry());
        EXPECT_TRUE(run<TFundRecordDialog>(c.entry, [](TFundRecordDialog &dialog) {
            clickOk(dialog);
            return dialog.ModalResult();
        }));
        const auto calls = host.CallsTo(c.service);
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[0].Params, R"(<Params ItemID="7" Date=""/>)");
        // The one box belongs to the refused run; the successful one shows none.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption, c.caption);
        EXPECT_EQ(boxes.Last().Flags, 48);
    }
}

// Covers two stages of loading: the record, whose failure keeps the dialog from being shown, and
// the lists, whose failures are reported while the dialog is being constructed.
TEST_F(FundDialogTest, FailedLoadsAreReportedAndShowNoDialog)
{
    host.Queue("VyZJBD_Item", {-1, {}, "记录不存在"});
    EXPECT_FALSE(ShowZJBDEdit(9, QString()));
    host.Queue("VyZJJX_Item", {-1, {}, {}});
    // Even when the record cannot be loaded, the verify entry returns true, whereas the edit entry
    // above returns false.
    EXPECT_TRUE(ShowZJJXVerify(9, QString()));
    EXPECT_TRUE(modals.Titles().isEmpty());
    ASSERT_EQ(boxes.Count(), 1) << "an empty error text shows no box";
    EXPECT_EQ(boxes.Last().Text, "记录不存在");
    EXPECT_EQ(boxes.Last().Caption, "获取资金变动记录");
    EXPECT_EQ(boxes.Last().Flags, 48);

    boxes.Clear();
    host.Queue("VyZJBD_Qsbh_List", {-1, {}, "交易对手表不可用"});
    host.Queue("VyZJBD_Zjzh_List", {-1, {}, "资金账户表不可用"});
    // Construction alone triggers both list requests, counterparties first and fund accounts
    // second. The boxes are expected in that order.
    TFrmZJJX_Edit dialog;
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].Caption, "获取交易对手信息");
    EXPECT_EQ(boxes.Boxes()[1].Caption, "获取资金账户信息");
    EXPECT_EQ(boxes.Boxes()[1].Flags, 16);
    // No calls are cleared in this test, so index 0 is its first account request. It carries an
    // empty set because none has been chosen yet.
    EXPECT_EQ(host.CallsTo("VyZJBD_Zjzh_List")[0].Params, R"(<param ztbh="" KMDM="100201"/>)");
}

// Kind "3" unlocks the fund account and makes it required; "1" and "2" empty and lock it. The
// checks run in the order amount, interest account, fund account.
TEST_F(FundDialogTest, InterestAccountDecidesWhetherAFundAccountIsRequired)
{
    QVariant nodeId;
    host.Queue("VyZJJX_Add_CWQQ", {11, {}, {}});
    host.Queue("VyZJJX_Add_CWQQ", {12, {}, {}});
    // The handler that locks or unlocks the fund account is called explicitly after the value is
    // set.
    const auto choose = [](TFrmZJJX_Edit &dialog, const QString &kind) {
        dialog.cbbJxzh->SetValue(kind);
        dialog.cbbJxzhChange();
    };
    EXPECT_TRUE(run<TFrmZJJX_Edit>([&] { return ShowZJJXNew("1", nodeId); },
                                   [&](TFrmZJJX_Edit &dialog) {
                                       EXPECT_EQ(dialog.LabelTitle()->text(), "资金结息_新建");
                                       EXPECT_TRUE(dialog.cbbZjzh->ReadOnly());
                                       EXPECT_EQ(dialog.cbbZjzh->Value(), "");
                                       EXPECT_EQ(dialog.Label18->text(), "资金账户");
                                       clickOk(dialog);
                                       EXPECT_EQ(boxes.Last().Text, "请输入结息金额") << "empty amount";
                                       // A typed zero is refused just like an empty amount, while
                                       // the negative amount further down is accepted.
                                       type(dialog.edtJxje, "0");
                                       clickOk(dialog);
                                       EXPECT_EQ(boxes.Last().Text, "请输入结息金额") << "zero";
                                       type(dialog.edtJxje, "-10");
                                       clickOk(dialog);
                                       EXPECT_EQ(boxes.Last().Text, "请选择结息账户")
                                           << "negative interest passes";
                                       choose(dialog, "3");
                                       EXPECT_FALSE(dialog.cbbZjzh->ReadOnly());
                                       EXPECT_EQ(dialog.Label18->text(), "＊资金账户");
                                       clickOk(dialog);
                                       EXPECT_EQ(boxes.Last().Text, "请选择资金账户");
                                       EXPECT_TRUE(dialog.cbbZjzh->hasFocus());
                                       dialog.cbbZjzh->SetValue("Z12");
                                       // Leaving kind "3" drops the chosen Z12. Going back does
                                       // not restore it, so it has to be chosen again before the
                                       // save.
                                       choose(dialog, "2");
                                       EXPECT_TRUE(dialog.cbbZjzh->ReadOnly());
                                       EXPECT_EQ(dialog.cbbZjzh->Value(), "") << "cleared and locked again";
                                       choose(dialog, "3");
                                       dialog.cbbZjzh->SetValue("Z12");
                                       clickOk(dialog);
                                       return dialog.ModalResult();
                                   }));
    // Must be checked before the second run, which passes its own number out through the same
    // variable.
    EXPECT_EQ(nodeId, QVariant(11));
    // One box for each refused OK: empty amount, zero amount, no interest account and no fund
    // account.
    EXPECT_EQ(boxes.Count(), 4);
    EXPECT_TRUE(run<TFrmZJJX_Edit>([&] { return ShowZJJXNew("1", nodeId); },
                                   [&](TFrmZJJX_Edit &dialog) {
                                       type(dialog.edtJxje, "5.5");
                                       choose(dialog, "1");
                                       clickOk(dialog);
                                       return dialog.ModalResult();
                                   }));
    const auto saves = host.CallsTo("VyZJJX_Add_CWQQ");
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0].Params,
              R"(<Param ItemID="0" Verify="0" ywlb="ZJJX" ztbh="1" jydsf="A001" sDate="2024-03-29" )"
              R"(zjzh="Z12" jskjszh="3" jxje="-10.00"/>)");
    // Kind "1" is saved with an empty zjzh, since no fund account belongs to it.
    EXPECT_EQ(saves[1].Params,
              R"(<Param ItemID="0" Verify="0" ywlb="ZJJX" ztbh="1" jydsf="A001" sDate="2024-03-29" )"
              R"(zjzh="" jskjszh="1" jxje="5.50"/>)");
}

// A loaded custody record keeps its fund account in every mode, editable only in edit; a
// margin or reserve record shows none.
TEST_F(FundDialogTest, LoadedInterestRecordShowsItsFundAccountOnlyForTheCustodyAccount)
{
    struct Case
    {
        QString kind;
        std::function<bool()> entry;
        QString account;
        bool readOnly;
        QString label;
    };
    // The label's mark depends on the kind alone and stays in the read-only modes. The lock
    // depends on both: only kind "3" opened for editing leaves the account open.
    const QVector<Case> cases = {
        {"3", [] { return ShowZJJXView(8, QString()); }, "Z21", true, "＊资金账户"},
        {"3", [] { return ShowZJJXVerify(8, QString()); }, "Z21", true, "＊资金账户"},
        {"3", [] { return ShowZJJXUnVerify(8, QString()); }, "Z21", true, "＊资金账户"},
        {"3", [] { return ShowZJJXEdit(8, QString()); }, "Z21", false, "＊资金账户"},
        {"1", [] { return ShowZJJXView(8, QString()); }, "", true, "资金账户"},
        {"2", [] { return ShowZJJXEdit(8, QString()); }, "", true, "资金账户"},
    };
    for (const Case &c : cases) {
        // Stores the record for this case before the dialog loads it. Kinds other than "3" get a
        // null account, which must appear as an empty value.
        interestRecord(c.kind, c.kind == "3" ? QVariant("Z21") : QVariant());
        run<TFrmZJJX_Edit>(c.entry, [&](TFrmZJJX_Edit &dialog) {
            EXPECT_EQ(dialog.cbbJxzh->Value(), c.kind);
            EXPECT_EQ(dialog.cbbZjzh->Value(), c.account) << dialog.windowTitle().toStdString();
            EXPECT_EQ(dialog.cbbZjzh->ReadOnly(), c.readOnly) << dialog.windowTitle().toStdString();
            EXPECT_EQ(dialog.Label18->text(), c.label);
            EXPECT_EQ(dialog.edtJxje->text(), "-10.00");
            return int(mrCancel);
        });
    }
    // The last case is an edit with verification switched off in SetUp, so the request has Verify
    // 0 and no Action.
    EXPECT_EQ(host.CallsTo("VyZJJX_Item").last().Params, R"(<Params ItemID="8" Date="" Verify="0"/>)");
}

} // namespace
