/*
 * Exercises the valuation-flow dialog through its five entry functions: new, edit, view, verify
 * and cancel verification. Each test queues service answers, then calls Run(), which scripts the
 * work to be done inside the modal dialog and starts the entry function that opens it. Inside, the
 * work fills inputs, clicks OK and reads the state of the form; afterwards the test checks the
 * entry's result, the recorded service calls and the message boxes. A result of 0 after a click on
 * OK means that the save was refused and the dialog is still open.
 */
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "vyGzlsSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TestKit;

namespace {

const QString kItem = QStringLiteral("CWQQ_GZLS_ITEM");

// Values are matched to these fields by position. The account set comes before the date here, the
// other way round from the field list of the list test, so rows cannot be copied between the two.
const QVector<TFieldDef> kItemFields = {
    {QStringLiteral("l_bh"), TFieldType::ftInteger},       {QStringLiteral("l_ztbh"), TFieldType::ftInteger},
    {QStringLiteral("d_rq"), TFieldType::ftDate},          {QStringLiteral("vc_jydsf"), TFieldType::ftString, 20},
    {QStringLiteral("vc_qqlx"), TFieldType::ftString, 1},  {QStringLiteral("vc_hybh"), TFieldType::ftString, 40},
    {QStringLiteral("en_qqcb"), TFieldType::ftBCD, 0, 18, 2}, {QStringLiteral("en_ljgz"), TFieldType::ftBCD, 0, 18, 2},
    {QStringLiteral("en_gzzz"), TFieldType::ftBCD, 0, 18, 2}, {QStringLiteral("en_qqsz"), TFieldType::ftBCD, 0, 18, 2}};

// Record 7 differs from the defaults of a new record in every choice: set 3, 2024-03-15, A002 and
// type "2" against set 1, 2024-01-31, A001 and type "1". An input that was not loaded therefore
// shows. The blank in front of H-1 must survive loading.
ServiceAnswer itemAnswer()
{
    return RowsetAnswer(kItemFields, {{7, 3, QDate(2024, 3, 15), QStringLiteral("A002"), QStringLiteral("2"),
                                       QStringLiteral(" H-1"), QStringLiteral("100.00"), QStringLiteral("-20.50"),
                                       QStringLiteral("-1234.50"), QStringLiteral("79.50")}});
}

// Finds an input by object name and type. A miss is recorded as a failure with the name, but the
// null pointer is still returned, because a fatal gtest assertion cannot be used in a function
// that returns a value.
template <typename T>
T *child(QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Compound inputs such as combo boxes may pass the focus to an inner editor, so a focused
// descendant counts too. The dialog's own focusWidget() is asked because it also works when the
// window is not the active one, as on a test machine without a window manager.
bool holdsFocus(QDialog &dialog, const QWidget *control)
{
    QWidget *focus = dialog.focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// These are object names for child() to look up. Their order is not the tab order, which the Enter
// test states separately.
const char *const kInputs[] = {"cbZT", "dtpRQ", "cbbQQLX", "cbbJYDSF", "edtHYBH",
                               "edtDRGZBD", "edtQQLJGZ", "edtQQCB", "edtQQSZ"};

class GzlsSetFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two lists are registered under 1 and 0, the same numbers the mode test expects from
        // cbZT->EntryID(): 1 where the record can be changed, 0 where it is just shown. Set 2 is
        // in the second list alone.
        host.SetAccountSets(1, {{1, QStringLiteral("稳健1号")}, {3, QStringLiteral("多策略3号")}});
        host.SetAccountSets(0, {{1, QStringLiteral("稳健1号")}, {2, QStringLiteral("量化2号")}, {3, QStringLiteral("多策略3号")}});
        // A new record starts with this date. Loaded records carry a different one, so the two
        // sources cannot be confused.
        host.SetAccountDate(QDate(2024, 1, 31));
        host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"),
                    RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}},
                                 {{QStringLiteral("A001"), QStringLiteral("中信证券")},
                                  {QStringLiteral("A002"), QStringLiteral("华泰证券")}}));
    }

    // Opens the dialog of a mode through its entry function; work runs inside it and answers
    // the modal result.
    bool Run(const std::function<bool()> &entry, const std::function<int(TvyGzlsSetForm &)> &work)
    {
        // The work is queued first because entry() blocks until the dialog has closed. The
        // static_cast relies on each entry function opening this form and no other dialog.
        modals.Queue([work](QDialog &dialog) { return work(static_cast<TvyGzlsSetForm &>(dialog)); });
        return entry();
    }

    // Clicks OK as a user would and reports the result straight away: 0 while the dialog stays
    // open, otherwise the value it closed with. Returned from the work function, that value
    // becomes the modal result.
    static int ClickOk(TvyGzlsSetForm &form)
    {
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    }

    // A new record that passes every check.
    static void FillValid(TvyGzlsSetForm &form)
    {
        // The account set, the date and the cumulative amount are left alone, so those come from
        // the entry function and the form's defaults. The contract number carries a leading blank,
        // a quote and XML special characters to test how the document is written.
        form.cbbJYDSF->SetValue(QStringLiteral("A002"));
        form.cbbQQLX->SetValue(QStringLiteral("2"));
        form.edtHYBH->setText(QStringLiteral(" O'K<&>"));
        form.edtDRGZBD->SetValue(-1234567.5);
        form.edtQQCB->SetValue(0.1);
        // One cent below 100000000000, the amount that the range test expects to be refused. It
        // also shows that such a large value reaches the service without being rounded.
        form.edtQQSZ->SetValue(99999999999.99);
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
};

TEST_F(GzlsSetFormTest, EachEntryFunctionSetsItsModeUp)
{
    struct Case
    {
        const char *title;
        std::function<bool()> entry;
        bool okVisible;
        const char *okCaption;
        const char *cancelCaption;
        int entryId;
        bool readOnly;
    };
    QVariant key;
    // Each row gives the mode's title, its entry function, whether OK is visible, the two button
    // captions, the EntryID and whether the inputs are locked. In the view mode the OK caption is
    // still checked although the button is hidden.
    const QVector<Case> cases = {
        {"估增流水_新建", [&] { return ShowGzlsNew(QStringLiteral("1"), key); }, true, "确定", "取消", 1, false},
        {"估增流水_编辑", [] { return ShowGzlsEdit(7); }, true, "确定", "取消", 1, false},
        {"估增流水_查看", [] { return ShowGzlsView(7); }, false, "确定", "关闭", 0, true},
        {"估增流水_复核", [] { return ShowGzlsVerify(7); }, true, "复核", "关闭", 0, true},
        {"估增流水_取消复核", [] { return ShowGzlsUnVerify(7); }, true, "取消复核", "关闭", 0, true},
    };
    host.Always(kItem, itemAnswer());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The item lookups are counted per mode, so the calls of the previous case have to go
        // first.
        host.ClearCalls();
        const bool result = Run(c.entry, [&](TvyGzlsSetForm &form) {
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(form.LabelTitle()->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(form.LabelDesc()->text(), QStringLiteral("维护估增流水数据"));
            EXPECT_EQ(form.BBtnOK()->isVisible(), c.okVisible);
            EXPECT_EQ(form.BBtnOK()->text(), QString::fromUtf8(c.okCaption));
            EXPECT_EQ(form.BBtnCancel()->text(), QString::fromUtf8(c.cancelCaption));
            EXPECT_EQ(form.cbZT->EntryID(), c.entryId);
            for (const char *name : kInputs) {
                auto *input = child<QWidget>(form, name);
                EXPECT_EQ(TBaseDialogForm::IsReadOnlyInput(input), c.readOnly) << name;
                // The comparison with readOnly checks both directions: locked inputs must have the
                // grey background, and editable ones must not.
                EXPECT_EQ(input->palette().color(QPalette::Base) == QColor(0xF0, 0xF0, 0xF0), c.readOnly) << name;
            }
            if (c.readOnly) {
                // With all inputs locked, the focus has to rest on a control that still does
                // something, which is the close button.
                EXPECT_TRUE(holdsFocus(form, form.BBtnCancel()));
            }
            if (form.Mode == TFlowSetForm::dmNew) {
                EXPECT_EQ(form.cbZT->Value(), QStringLiteral("1"));
                EXPECT_EQ(form.dtpRQ->Date(), QDate(2024, 1, 31));
                EXPECT_EQ(form.cbbQQLX->Value(), QStringLiteral("1"));
                EXPECT_EQ(form.cbbJYDSF->Value(), QStringLiteral("A001"));
                // The form asks for the counterparties when it is created and once more for a new
                // record; the second load has to replace the entries, not append to them.
                EXPECT_EQ(form.cbbJYDSF->Items2(), QStringList({"中信证券", "华泰证券"})) << "loaded twice, listed once";
                EXPECT_TRUE(form.cbbJYDSF->AutoFilter());
                EXPECT_TRUE(form.edtHYBH->text().isEmpty());
            } else {
                EXPECT_EQ(form.RecordID, QVariant(7));
                EXPECT_EQ(form.cbZT->Value(), QStringLiteral("3"));
                EXPECT_EQ(form.dtpRQ->Date(), QDate(2024, 3, 15));
                EXPECT_EQ(form.cbbQQLX->Value(), QStringLiteral("2"));
                EXPECT_EQ(form.cbbJYDSF->Value(), QStringLiteral("A002"));
                EXPECT_EQ(form.edtHYBH->text(), QStringLiteral(" H-1"));
                // The stored "-1234.50" comes back as the number -1234.5, while the text adds the
                // separator and the second decimal: -1,234.50.
                EXPECT_EQ(form.edtDRGZBD->Value(), -1234.5);
                EXPECT_EQ(form.edtDRGZBD->text(), QStringLiteral("-1,234.50"));
                EXPECT_EQ(form.edtQQLJGZ->Value(), -20.5);
                EXPECT_EQ(form.edtQQCB->Value(), 100.0);
                EXPECT_EQ(form.edtQQSZ->Value(), 79.5);
            }
            return int(mrCancel);
        });
        EXPECT_FALSE(result);
        // A new record has nothing to load, so it must not call the item service; the other four
        // modes call it exactly once, with the id alone.
        const bool loads = QString::fromUtf8(c.title) != QStringLiteral("估增流水_新建");
        ASSERT_EQ(host.CallsTo(kItem).size(), loads ? 1 : 0);
        if (loads) {
            EXPECT_EQ(host.CallsTo(kItem)[0].Params, QStringLiteral(R"(<Param id="7"/>)"));
        }
    }
    EXPECT_EQ(boxes.Count(), 0);

    Run([&] { return ShowGzlsNew(QString(), key); }, [](TvyGzlsSetForm &form) {
        EXPECT_TRUE(form.cbZT->Value().isEmpty()) << "no account set handed in";
        return int(mrCancel);
    });
}

TEST_F(GzlsSetFormTest, OkChecksInOrderAndKeepsTheDialogOpen)
{
    struct Case
    {
        const char *message;
        std::function<void(TvyGzlsSetForm &)> spoil;
        const char *focus;
    };
    // Some cases spoil two inputs to prove the order of the checks. The first clears both the
    // account set and the contract number, yet the message about the set must be the one shown.
    // The contract number case uses three blanks, which count as empty, and the last case shows
    // that a zero cost is not what is complained about.
    const QVector<Case> cases = {
        {"请选择账套！", [](TvyGzlsSetForm &f) { f.cbZT->SetValue(QString()); f.edtHYBH->clear(); }, "cbZT"},
        {"请选择期权类型！", [](TvyGzlsSetForm &f) { f.cbbQQLX->SetItemIndex(-1); f.edtHYBH->clear(); }, "cbbQQLX"},
        {"请选择交易对手方！", [](TvyGzlsSetForm &f) { f.cbbJYDSF->SetItemIndex(-1); }, "cbbJYDSF"},
        {"请输入合约编号！", [](TvyGzlsSetForm &f) { f.edtHYBH->setText(QStringLiteral("   ")); }, "edtHYBH"},
        {"请输入当日估值变动！", [](TvyGzlsSetForm &f) { f.edtDRGZBD->SetValue(0); f.edtQQCB->SetValue(0); }, "edtDRGZBD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.Clear();
        QVariant key;
        EXPECT_FALSE(Run([&] { return ShowGzlsNew(QStringLiteral("1"), key); }, [&](TvyGzlsSetForm &form) {
            // The form is made valid first and then spoiled, so the refusal can only come from the
            // inputs the case touched.
            FillValid(form);
            c.spoil(form);
            EXPECT_EQ(ClickOk(form), 0);
            EXPECT_TRUE(form.isVisible()) << "still open";
            EXPECT_TRUE(holdsFocus(form, child<QWidget>(form, c.focus)));
            // The refused click left the dialog open, so it is closed here by cancelling, which is
            // also why the entry function returns false.
            return int(mrCancel);
        }));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Last().Caption, QStringLiteral("估增流水_新建"));
        EXPECT_EQ(boxes.Last().Flags, 48);
    }
    EXPECT_TRUE(host.CallsTo(QStringLiteral("CWQQ_GZLS_Add")).isEmpty()) << "nothing is written by a refused save";
}

TEST_F(GzlsSetFormTest, NewSavesTheAddDocumentAndHandsTheKeyBack)
{
    // The answers are used up in this order by four clicks on OK: 0, a failure with text, a
    // failure without text, then 42. For an add, 0 is not a success, as no key came back; 42 is
    // the new record's key.
    host.Queue(QStringLiteral("CWQQ_GZLS_Add"), {0, {}, {}});
    host.Queue(QStringLiteral("CWQQ_GZLS_Add"), {-1, {}, QStringLiteral("合约编号不能为空")});
    host.Queue(QStringLiteral("CWQQ_GZLS_Add"), {-1, {}, {}});
    host.Queue(QStringLiteral("CWQQ_GZLS_Add"), {42, {}, {}});
    QVariant key;
    EXPECT_TRUE(Run([&] { return ShowGzlsNew(QStringLiteral("1"), key); }, [&](TvyGzlsSetForm &form) {
        FillValid(form);
        // Typed as a user types it: thousands separators come and go.
        form.edtQQLJGZ->setFocus();
        // Selecting everything first makes the typed characters replace the old amount instead of
        // being inserted into it. The typed "-0" must be saved as plain 0, without the sign.
        form.edtQQLJGZ->selectAll();
        QTest::keyClicks(form.edtQQLJGZ, QStringLiteral("-0"));
        form.edtQQCB->setFocus();
        form.edtQQCB->selectAll();
        QTest::keyClicks(form.edtQQCB, QStringLiteral("1234567.89"));
        // Moving the focus on ends the input of the cost, and the typed 1234567.89 is then
        // expected with its separators.
        form.edtQQSZ->setFocus();
        EXPECT_EQ(form.edtQQCB->text(), QStringLiteral("1,234,567.89"));
        // Each refusal has to leave the inputs untouched, so that the user can correct and save
        // again without retyping. The fourth click, after the loop, is the one that succeeds.
        for (int refusal = 0; refusal < 3; ++refusal) {
            EXPECT_EQ(ClickOk(form), 0) << "answer " << refusal << " keeps the dialog open";
            EXPECT_EQ(form.edtHYBH->text(), QStringLiteral(" O'K<&>"));
            EXPECT_EQ(form.edtQQCB->Value(), 1234567.89);
            EXPECT_EQ(form.cbbJYDSF->Value(), QStringLiteral("A002"));
        }
        return ClickOk(form);
    }));
    EXPECT_EQ(key, QVariant(42));
    ASSERT_EQ(boxes.Count(), 1) << "0 and a failure without text say nothing";
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("合约编号不能为空"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("估增流水_新建"));
    EXPECT_EQ(boxes.Last().Flags, 48);
    const auto adds = host.CallsTo(QStringLiteral("CWQQ_GZLS_Add"));
    ASSERT_EQ(adds.size(), 4);
    // The first and the last request are identical, so three refusals changed nothing in what is
    // sent.
    EXPECT_EQ(adds[0].Params, adds[3].Params);
    // The blank in front of the contract number is kept, < and & are escaped, and the quote and >
    // stay as they are. Amounts are written without separators or trailing zeros: -1234567.5, and
    // 99999999999.99 in full.
    EXPECT_EQ(adds[3].Params.toStdString(),
              QStringLiteral(R"(<Param ztbh="1" rq="2024-01-31" qqlx="2" jyds="A002" hybh=" O'K&lt;&amp;>" )"
                             R"(drgzbd="-1234567.5" ljgz="0" qqcb="1234567.89" qqsz="99999999999.99"/>)").toStdString());
}

TEST_F(GzlsSetFormTest, EditSavesTheEditDocumentAndARefusalKeepsEverythingTyped)
{
    host.Always(kItem, itemAnswer());
    // Two refusals come before the success. Unlike an add, an edit succeeds with 0, since the key
    // is already known.
    host.Queue(QStringLiteral("CWQQ_GZLS_Edit"), {-1, {}, QStringLiteral("已复核的估增流水不能修改")});
    host.Queue(QStringLiteral("CWQQ_GZLS_Edit"), {-1, {}, {}});
    host.Queue(QStringLiteral("CWQQ_GZLS_Edit"), {0, {}, {}});
    EXPECT_TRUE(Run([] { return ShowGzlsEdit(7); }, [&](TvyGzlsSetForm &form) {
        // Three inputs are changed and the others keep what was loaded. The loop checks both kinds
        // after each refusal, with the daily change of -1234.5 standing for the untouched ones.
        form.cbZT->SetValue(QStringLiteral("1"));
        form.edtHYBH->setText(QStringLiteral("H-2"));
        form.edtQQSZ->SetValue(12.3);
        for (int refusal = 0; refusal < 2; ++refusal) {
            EXPECT_EQ(ClickOk(form), 0);
            EXPECT_EQ(form.cbZT->Value(), QStringLiteral("1"));
            EXPECT_EQ(form.edtHYBH->text(), QStringLiteral("H-2"));
            EXPECT_EQ(form.edtQQSZ->Value(), 12.3);
            EXPECT_EQ(form.edtDRGZBD->Value(), -1234.5);
        }
        return ClickOk(form);
    }));
    // This is where edit and add differ: the failure without a text still shows a box, with empty
    // text, whereas an add keeps silent.
    ASSERT_EQ(boxes.Count(), 2) << "an edit failure is told also without text";
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("已复核的估增流水不能修改"));
    EXPECT_TRUE(boxes.Boxes()[1].Text.isEmpty());
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("估增流水_编辑"));
    // The changed set, contract number and market value stand beside loaded values. The date is
    // the record's 2024-03-15, not the account date, and the loaded "100.00" and "-20.50" are
    // written as 100 and -20.5.
    EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_GZLS_Edit")).last().Params,
              QStringLiteral(R"(<Param id="7" ztbh="1" rq="2024-03-15" qqlx="2" jyds="A002" hybh="H-2" )"
                             R"(drgzbd="-1234.5" ljgz="-20.5" qqcb="100" qqsz="12.3"/>)"));
}

TEST_F(GzlsSetFormTest, VerifyAndUnVerifyCallOnlyTheirServiceWithoutChecks)
{
    struct Case
    {
        std::function<bool()> entry;
        QString service;
        const char *caption;
    };
    const QVector<Case> cases = {{[] { return ShowGzlsVerify(9); }, QStringLiteral("CWQQ_GZLS_Verify"), "估增流水_复核"},
                                 {[] { return ShowGzlsUnVerify(9); }, QStringLiteral("CWQQ_GZLS_UnVerify"), "估增流水_取消复核"}};
    // A record without a contract number would fail the checks; these modes run none.
    host.Always(kItem, RowsetAnswer(kItemFields, {}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        host.ClearCalls();
        boxes.Clear();
        // The refusal is used by the first click and the 0 by the second, so one dialog shows both
        // that a refusal keeps it open and that a success closes it with true.
        host.Queue(c.service, {-1, {}, QStringLiteral("修改人不能复核")});
        host.Queue(c.service, {0, {}, {}});
        EXPECT_TRUE(Run(c.entry, [&](TvyGzlsSetForm &form) {
            EXPECT_EQ(ClickOk(form), 0);
            return ClickOk(form);
        }));
        // The complete list of calls is compared, so any add or edit request would fail the test.
        // The counterparties are loaded once here, not twice as for a new record.
        EXPECT_EQ(host.CallNames(), QStringList({"CWQQ_GZLS_JYDSList", "CWQQ_GZLS_ITEM", c.service, c.service}));
        EXPECT_EQ(host.CallsTo(c.service)[0].Params, QStringLiteral(R"(<Param id="9"/>)"));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(boxes.Last().Text, QStringLiteral("修改人不能复核"));
    }
}

TEST_F(GzlsSetFormTest, FailedLookupsAreToldWithTheirCaptions)
{
    host.Queue(kItem, {-1, {}, QStringLiteral("估增流水不存在")});
    // Called directly and not through Run(), because no dialog may open and a queued script would
    // have nothing to run in.
    EXPECT_FALSE(ShowGzlsEdit(8)) << "not shown";
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取估增流水明细"));
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("估增流水不存在"));
    EXPECT_EQ(boxes.Last().Flags, 48);

    // Without a text the same failure is treated differently: no message, and the dialog opens
    // with empty inputs. The box count therefore stays at the 1 left from the lookup before.
    host.Queue(kItem, {-1, {}, {}});
    EXPECT_FALSE(Run([] { return ShowGzlsView(8); }, [](TvyGzlsSetForm &form) {
        EXPECT_TRUE(form.edtHYBH->text().isEmpty()) << "shown unfilled";
        return int(mrCancel);
    }));
    EXPECT_EQ(boxes.Count(), 1);

    // Set with Always because both loads of a new record have to fail. Each of them shows a box,
    // which takes the count from 1 to 3, and the choice stays empty while the dialog still opens.
    host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"), {-1, {}, QStringLiteral("交易对手方服务不可用")});
    QVariant key;
    Run([&] { return ShowGzlsNew(QStringLiteral("1"), key); }, [](TvyGzlsSetForm &form) {
        EXPECT_EQ(form.cbbJYDSF->count(), 0);
        return int(mrCancel);
    });
    ASSERT_EQ(boxes.Count(), 3) << "created, then loaded again for the new record";
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取交易对手方信息"));
    EXPECT_EQ(boxes.Last().Flags, 48);
}

TEST_F(GzlsSetFormTest, EnterMovesOnPassingReadOnlyInputsAndCtrlYCloses)
{
    host.Always(kItem, itemAnswer());
    // The key goes to whichever control holds the focus at that moment, so repeated presses walk
    // through the form.
    const auto pressEnter = [](TvyGzlsSetForm &form) { QTest::keyClick(form.focusWidget(), Qt::Key_Return); };
    EXPECT_FALSE(Run([] { return ShowGzlsEdit(7); }, [&](TvyGzlsSetForm &form) {
        form.cbZT->setFocus();
        QStringList path;
        // The start control is not recorded, because the focus is noted after each press. Seven
        // presses must give seven names; if the focus landed on a button or on an input outside
        // kInputs, the path would be shorter.
        for (int i = 0; i < 7; ++i) {
            pressEnter(form);
            for (const char *name : kInputs) {
                if (holdsFocus(form, child<QWidget>(form, name)))
                    path << QString::fromLatin1(name);
            }
            EXPECT_FALSE(form.IsReadOnlyControl());
        }
        // The cost comes before the cumulative amount here, although kInputs names them the other
        // way round.
        EXPECT_EQ(path, QStringList({"dtpRQ", "cbbQQLX", "cbbJYDSF", "edtDRGZBD", "edtQQCB", "edtQQLJGZ", "edtQQSZ"}))
            << "the contract number is no tab stop";
        // The cost normally follows the daily change. Once it is locked, one press of Enter has to
        // go straight to the cumulative amount.
        form.edtQQCB->SetReadOnly(true);
        form.edtDRGZBD->setFocus();
        pressEnter(form);
        EXPECT_TRUE(holdsFocus(form, form.edtQQLJGZ)) << "a read-only input is passed over";
        // Closing by this shortcut counts as a cancel: the form is hidden at once, and its result
        // makes the entry function return false.
        QTest::keyClick(form.focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_FALSE(form.isVisible());
        return form.result();
    }));

    EXPECT_FALSE(Run([] { return ShowGzlsView(7); }, [&](TvyGzlsSetForm &form) {
        // There is no other control to go to in the view mode, so Enter must leave the focus on
        // the close button and not get lost or loop.
        pressEnter(form);
        EXPECT_TRUE(holdsFocus(form, form.BBtnCancel())) << "every input is read-only, OK hidden";
        return int(mrCancel);
    }));
}

// The refusal of an amount out of range comes while the dialog already carries its mode's
// title, and the amount typed before stays.
TEST_F(GzlsSetFormTest, AnAmountOutOfRangeIsRefusedUnderTheModesTitle)
{
    QVariant key;
    Run([&] { return ShowGzlsNew(QStringLiteral("1"), key); }, [&](TvyGzlsSetForm &form) {
        FillValid(form);
        QString captionAtRefusal;
        // The title is read at the moment of the signal. Reading it after the key presses would
        // not show whether it was already set when the refusal came.
        QObject::connect(form.edtDRGZBD, &TCurrencyEdit::rangeError, &form,
                         [&] { captionAtRefusal = form.windowTitle(); });
        form.edtDRGZBD->setFocus();
        form.edtDRGZBD->selectAll();
        // 100000000000 is the first whole amount above the 99999999999.99 that FillValid() enters
        // and the add test saves. Enter then tries to leave the input, which brings the refusal.
        QTest::keyClicks(form.edtDRGZBD, QStringLiteral("100000000000"));
        QTest::keyClick(form.edtDRGZBD, Qt::Key_Return);
        EXPECT_EQ(captionAtRefusal, QStringLiteral("估增流水_新建"));
        EXPECT_EQ(form.edtDRGZBD->Value(), -1234567.5);
        EXPECT_EQ(boxes.Count(), 1);
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        // Value() still holds the valid -1234567.5 and all other inputs pass their checks, yet OK
        // has to refuse, or the old amount would be saved while the user believes the new one was.
        EXPECT_EQ(boxes.Count(), 2) << "OK says it again and saves nothing";
        return int(mrCancel);
    });
    EXPECT_TRUE(host.CallsTo(QStringLiteral("CWQQ_GZLS_Add")).isEmpty());
    // Both boxes, the one from leaving the input and the one from OK, must carry the mode's title,
    // so the whole record is checked and not just the last box.
    for (const MessageBoxCall &box : boxes.Boxes())
        EXPECT_EQ(box.Caption, QStringLiteral("估增流水_新建"));
}

} // namespace
