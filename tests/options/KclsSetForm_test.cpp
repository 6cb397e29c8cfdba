/*
 * Opens the option position dialog in its new, edit, verify, cancel-verification and view modes
 * and checks it against a scripted service host. The tests share one fixture, which answers the
 * reference list and record services and holds the host, the message box recorder, the modal
 * script and a sample record. A test first queues service answers and a piece of work through
 * onDialog, then calls ShowKclsNew, ShowKclsEdit or ShowKclsView; the work runs on the live dialog
 * inside that call. Afterwards it looks at the return value, the recorded message boxes and the
 * parameter documents sent, whose attributes are compared in order, with their exact case and
 * quoting.
 */
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "vykclsSetFrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>

using namespace TestKit;

namespace {

// The column order is a contract with the fixture's record, which is filled by position. A field
// added in the middle shifts the indexes 1, 5, 7 and 8 that tests overwrite in that record.
const QVector<TFieldDef> kItemFields = {
    {"l_bh", TFieldType::ftInteger},          {"l_ztbh", TFieldType::ftInteger},
    {"d_rq", TFieldType::ftDate},             {"vc_jydsf", TFieldType::ftString, 20},
    {"vc_qqlx", TFieldType::ftString, 2},     {"vc_hybh", TFieldType::ftString, 40},
    {"en_bbqqcb", TFieldType::ftBCD, 0, 18, 2}, {"vc_qljszzh", TFieldType::ftString, 2},
    {"vc_zjzh", TFieldType::ftString, 20}};

// Flattens a parameter document to the root's name followed by name=value entries in document
// order, so value(0) is the element name and value(1) the first attribute. The parser has already
// resolved XML escapes, so expectations are written with plain apostrophes and percent signs.
QStringList attributes(const QString &xml)
{
    pugi::xml_document document;
    const QByteArray text = xml.toUtf8();
    EXPECT_TRUE(document.load_buffer(text.constData(), size_t(text.size()))) << xml.toStdString();
    QStringList result{QString::fromUtf8(document.document_element().name())};
    for (const pugi::xml_attribute attribute : document.document_element().attributes())
        result << QString::fromUtf8(attribute.name()) + u'=' + QString::fromUtf8(attribute.value());
    return result;
}

// A user's choice: the box's change handler runs, as it does for the mouse and the keys.
void pick(TvyComboBoxValue *box, const QString &value)
{
    // A value that is not in the list gives index -1, which clears the selection; the handler then
    // still runs, with -1.
    const int index = box->Values().indexOf(value);
    box->setCurrentIndex(index);
    // Qt sends activated for user interaction and not for setCurrentIndex, so without this line
    // the dependent controls would not react to the new premium account.
    Q_EMIT box->activated(index);
}

// Both signs must be present: a control that is read-only in the normal colour, or grey but
// editable, yields false.
bool greyedReadOnly(QWidget *control)
{
    return TBaseDialogForm::IsReadOnlyInput(control)
        && control->palette().color(QPalette::Base) == TBaseDialogForm::ReadOnlyColor();
}

// Tests may change the sample record, but the answer registered in SetUp holds the values of that
// moment. After a change the record has to be registered again with host.Always before the dialog
// opens.
class KclsSetFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set 9 appears under key 0 and not under key 1. The dialog's EntryID is 1 while records
        // can be changed and 0 in the read-only modes, so this difference shows which list the
        // account set box uses.
        host.SetAccountSets(1, {{3, "三号基金"}, {7, "七号基金"}});
        host.SetAccountSets(0, {{3, "三号基金"}, {7, "七号基金"}, {9, "九号基金"}});
        host.SetAccountDate(QDate(2024, 1, 31));
        // The code O'K carries an apostrophe so that saving it shows whether quotes are doubled in
        // the parameter document.
        host.Always("CWQQ_KCLS_GetQSList", RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 20}},
                                                        {{"A1", "甲证券"}, {"O'K", "乙证券"}}));
        host.Handle("CWQQ_KCLS_GetZJZHListByZT", [](const QString &params) {
            // value(1) is the first attribute, such as "l_ztbh=3"; dropping its seven leading
            // characters leaves "3". The accounts returned are then 622203001 and 622203002, so an
            // account number tells which set it was loaded for.
            const QString set = attributes(params).value(1).mid(7);
            return RowsetAnswer({{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 20}},
                                {{"62220" + set + "001", "托管户" + set}, {"62220" + set + "002", "保证金户" + set}});
        });
        host.Always("CWQQ_KCLS_Item", RowsetAnswer(kItemFields, {record}));
    }

    // Queues work on the live dialog; the dialog ends as the work left it.
    void onDialog(std::function<void(TvyKclsSetForm &)> work)
    {
        // The work is captured by value because it runs later, when the dialog is shown. The cast
        // relies on the next modal dialog being this form, so onDialog has to be called right
        // before the matching Show function.
        modals.Queue([work](QDialog &dialog) {
            work(static_cast<TvyKclsSetForm &>(dialog));
            // Handing back the dialog's own result keeps an accepted dialog accepted; work that
            // never gets a successful OK ends like a Cancel.
            return dialog.result();
        });
    }

    // A new record that passes every check.
    static void fillValid(TvyKclsSetForm &form)
    {
        // The date is left alone because a new form already takes it from the host's account date,
        // 2024-01-31.
        form.cbZT->SetValue("3");
        form.cbvJYDS->SetValue("A1");
        form.cbvQQLX->SetValue("1");
        form.edtHYBH->setText("HY1");
        form.cedtQQCB->SetValue(100);
        // Goes through pick so that the change handler runs. Kind "1" needs no fund account, which
        // is why none is filled in here.
        pick(form.cbvQLJSZZZ, "1");
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
    // Follows kItemFields by position: index 1 is the account set, 5 the contract number, 7 the
    // premium account kind and 8 the fund account. Kind "3" with 622207002 is a consistent pair,
    // since that account is in the list for set 7.
    QVariantList record{12, 7, QDate(2024, 1, 5), "O'K", "2", "HY-7", "-1234.5", "3", "622207002"};
};

TEST_F(KclsSetFormTest, NewRecordFormHasItsEightInputsInTabOrder)
{
    onDialog([](TvyKclsSetForm &form) {
        EXPECT_EQ(form.windowTitle(), "开仓流水_新建");
        EXPECT_EQ(form.LabelDesc()->text(), "维护开仓流水");
        const QList<QWidget *> inputs = form.Inputs();
        QStringList names;
        for (QWidget *input : inputs)
            names << input->objectName();
        EXPECT_EQ(names, QStringList({"cbZT", "dtpRQ", "cbvJYDS", "cbvQQLX", "edtHYBH", "cbvQLJSZZZ", "cedtQQCB", "cbvZJZH"}));
        QStringList labels;
        // Looping over the inputs on the outside puts the captions in input order, whatever order
        // findChildren returns. A label without a buddy would drop out and shorten the list.
        for (QWidget *input : inputs) {
            for (const QLabel *label : form.Panel1->findChildren<QLabel *>())
                if (label->buddy() == input)
                    labels << label->text();
        }
        EXPECT_EQ(labels, QStringList({"＊账    套", "＊估值日期", "＊交易对手方", "＊期权类型", "＊合约编号",
                                       "＊权利金收支账户", "＊期权成本", "资金账户"}));
        EXPECT_EQ(form.lblZJZH->buddy(), form.cbvZJZH);
        QList<QWidget *> tabOrder;
        // The focus chain is a ring that also passes through inner widgets, so other widgets are
        // skipped. If an input were missing from it, the walk would come round to cbZT again and
        // fail the comparison instead of running on, provided cbZT is itself an input.
        for (QWidget *w = form.cbZT; tabOrder.size() < inputs.size(); w = w->nextInFocusChain()) {
            if (inputs.contains(w))
                tabOrder << w;
        }
        EXPECT_EQ(tabOrder, inputs);

        EXPECT_EQ(form.cbZT->BookType(), "用户账套");
        EXPECT_FALSE(form.cbZT->MultiSelect());
        EXPECT_EQ(form.cbZT->EntryID(), 1);
        EXPECT_EQ(form.cbZT->Value(), "3") << "the first of the filter's account sets";
        EXPECT_EQ(form.dtpRQ->Date(), QDate(2024, 1, 31));
        EXPECT_EQ(form.cbvJYDS->Values(), QStringList({"A1", "O'K"}));
        // No counterparty is preselected, unlike the account set, so the user has to make that
        // choice before saving.
        EXPECT_EQ(form.cbvJYDS->ItemIndex(), -1);
        EXPECT_TRUE(form.cbvJYDS->isEditable());
        EXPECT_EQ(form.cbvJYDS->maxVisibleItems(), 16);
        EXPECT_FALSE(form.cbvQQLX->isEditable());
        EXPECT_EQ(form.cbvQQLX->Items(), QStringList({"权利方", "义务方", "其他"}));
        EXPECT_EQ(form.cbvQLJSZZZ->Items(),
                  QStringList({"期权保证金账户", "期权备付金账户", "产品托管户", "后付挂账", "后收挂账"}));
        EXPECT_EQ(form.cedtQQCB->DisplayFormat(), ",0.00;-,0.00");
        EXPECT_TRUE(form.cedtQQCB->FormatOnEditing());
        EXPECT_EQ(form.cedtQQCB->MaxLength(), 18);
        EXPECT_EQ(form.cedtQQCB->MaxValue(), 99999999999.99);
        EXPECT_EQ(form.cedtQQCB->MinValue(), -99999999999.99);
        EXPECT_TRUE(greyedReadOnly(form.cbvZJZH));
        // The accounts of set 3 are already loaded while the box is still locked; picking a
        // premium account later only unlocks it.
        EXPECT_EQ(form.cbvZJZH->Values(), QStringList({"622203001", "622203002"}));

        // Kind "3" is the third item, 产品托管户. It unlocks the fund account and adds the ＊ of a
        // required field to its label; moving on to "4" has to undo both.
        pick(form.cbvQLJSZZZ, "3");
        EXPECT_FALSE(form.cbvZJZH->ReadOnly());
        EXPECT_EQ(form.lblZJZH->text(), "＊资金账户");
        pick(form.cbvQLJSZZZ, "4");
        EXPECT_TRUE(greyedReadOnly(form.cbvZJZH));
        EXPECT_EQ(form.lblZJZH->text(), "资金账户");
    });
    // A saved new record returns the number given by the service, so -1 is the result that stands
    // for nothing saved.
    EXPECT_EQ(ShowKclsNew("3,7"), -1) << "closed with Cancel";
    // value(0) on an empty call list gives a default entry, so a call that was not made shows up
    // as a failed comparison and not as a crash.
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_GetZJZHListByZT").value(0).Params),
              QStringList({"Param", "l_ztbh=3"}));
    EXPECT_EQ(host.CallsTo("CWQQ_KCLS_GetQSList").value(0).Params, QString());
}

TEST_F(KclsSetFormTest, ModesSetCaptionButtonsAndReadOnlyInputs)
{
    struct Case
    {
        int mode; // kmView through ShowKclsView
        QString caption;
        QString title;
        bool okShown;
        QString okText;
        bool readOnly;
        int entryId;
    };
    const Case cases[] = {
        {kmEdit, "开仓流水_编辑", "开仓流水_编辑", true, "确定", false, 1},
        {kmVerify, "开仓流水_复核", "开仓流水_复核", true, "复核", true, 0},
        {kmUnVerify, "开仓流水_取消复核", "开仓流水_取消复核", true, "取消复核", true, 0},
        {kmView, "开仓流水_查看", "开仓流水_查看", false, {}, true, 0},
    };
    for (const Case &c : cases) {
        // Each case reads the first recorded call with value(0), so calls left from the previous
        // mode must go first.
        host.ClearCalls();
        onDialog([&c](TvyKclsSetForm &form) {
            EXPECT_EQ(form.Mode(), c.mode);
            EXPECT_EQ(form.RecordNumber(), "12");
            EXPECT_EQ(form.windowTitle(), c.caption);
            EXPECT_EQ(form.LabelTitle()->text(), c.title);
            // isVisibleTo asks whether the button would show along with the form, so the answer
            // concerns the button's own hidden state.
            EXPECT_EQ(form.BBtnOK()->isVisibleTo(&form), c.okShown);
            if (c.okShown) {
                EXPECT_EQ(form.BBtnOK()->text(), c.okText);
            }
            EXPECT_EQ(form.BBtnCancel()->text(), "关闭");
            EXPECT_EQ(form.cbZT->EntryID(), c.entryId);
            for (QWidget *input : form.Inputs())
                EXPECT_EQ(greyedReadOnly(input), c.readOnly) << input->objectName().toStdString();
            EXPECT_EQ(form.cbZT->Value(), "7");
            EXPECT_EQ(form.dtpRQ->Date(), QDate(2024, 1, 5));
            EXPECT_EQ(form.cbvJYDS->Value(), "O'K");
            EXPECT_EQ(form.cbvQQLX->Value(), "2");
            EXPECT_EQ(form.edtHYBH->text(), "HY-7");
            // The stored "-1234.5" passes through the display format ",0.00;-,0.00": the thousands
            // separator and the second decimal are added and the minus sign stays.
            EXPECT_EQ(form.cedtQQCB->text(), "-1,234.50");
            EXPECT_EQ(form.cbvQLJSZZZ->Value(), "3");
            // In the read-only modes the loaded account stays visible although its label carries
            // no ＊ there.
            EXPECT_EQ(form.cbvZJZH->Value(), "622207002");
            // Edit follows the loaded premium account kind (custody here), as new mode does.
            EXPECT_EQ(form.lblZJZH->text(), c.mode == kmEdit ? "＊资金账户" : "资金账户");
        });
        // No work in this test presses OK, so all four modes must report that nothing was done.
        const bool result = c.mode == kmView ? ShowKclsView(12) : ShowKclsEdit(12, c.mode);
        EXPECT_FALSE(result) << c.caption.toStdString();
        EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_Item").value(0).Params), QStringList({"Param", "ID=12"}));
        EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_GetZJZHListByZT").value(0).Params),
                  QStringList({"Param", "l_ztbh=7"}));
    }

    // Viewing shows the record's account set also to a user who may not edit it.
    record[1] = 9;
    // Set 9 is missing from the list under key 1, so the value can be shown only if the view mode
    // takes the list under key 0.
    host.Always("CWQQ_KCLS_Item", RowsetAnswer(kItemFields, {record}));
    onDialog([](TvyKclsSetForm &form) { EXPECT_EQ(form.cbZT->Value(), "9"); });
    ShowKclsView(12);
    host.Always("CWQQ_KCLS_Item", {-1, {}, "记录不存在"});
    onDialog([](TvyKclsSetForm &form) { EXPECT_TRUE(form.edtHYBH->text().isEmpty()); });
    ShowKclsView(12);
    EXPECT_EQ(boxes.Count(), 0) << "a record that does not load is not reported";
}

TEST_F(KclsSetFormTest, ChecksStopAtTheFirstFailureOnItsInput)
{
    struct Case
    {
        // Runs after fillValid, so a case states only what it breaks and the other inputs stay
        // valid.
        std::function<void(TvyKclsSetForm &)> spoil;
        QString message;
        QString input;
    };
    // The cases follow the order of the checks. Three blanks count as no contract number and a
    // cost of 0 as no cost. Picking kind "3" makes the fund account required while none is chosen,
    // so the last single check fails.
    const Case cases[] = {
        {[](TvyKclsSetForm &f) { f.cbZT->SetValue(""); }, "请选择账套！", "cbZT"},
        {[](TvyKclsSetForm &f) { f.cbvJYDS->SetItemIndex(-1); }, "请选择交易对手方！", "cbvJYDS"},
        {[](TvyKclsSetForm &f) { f.cbvQQLX->SetItemIndex(-1); }, "请选择期权类型！", "cbvQQLX"},
        {[](TvyKclsSetForm &f) { f.edtHYBH->setText("   "); }, "请输入合约编号！", "edtHYBH"},
        {[](TvyKclsSetForm &f) { f.cedtQQCB->SetValue(0); }, "请输入期权成本！", "cedtQQCB"},
        {[](TvyKclsSetForm &f) { f.cbvQLJSZZZ->SetItemIndex(-1); }, "请选择权利金账户！", "cbvQLJSZZZ"},
        {[](TvyKclsSetForm &f) { pick(f.cbvQLJSZZZ, "3"); }, "请选择资金账户！", "cbvZJZH"},
        {[](TvyKclsSetForm &f) {
             // Breaks two inputs, the later one first. The message must still be about the account
             // set, which shows that the checks follow a fixed order and stop after one message.
             f.cbvQQLX->SetItemIndex(-1);
             f.cbZT->SetValue("");
         },
         "请选择账套！", "cbZT"},
    };
    for (const Case &c : cases) {
        boxes.Clear();
        onDialog([&c, this](TvyKclsSetForm &form) {
            fillValid(form);
            c.spoil(form);
            form.BBtnOK()->click();
            EXPECT_TRUE(form.isVisible()) << "refused: the dialog stays open";
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text, c.message);
            EXPECT_EQ(boxes.Last().Caption, "开仓流水_新建");
            EXPECT_EQ(boxes.Last().Flags, 48);
            ASSERT_NE(form.focusWidget(), nullptr);
            const QWidget *focused = form.focusWidget();
            // Focus may sit in an inner editor of a compound control, so the search climbs the
            // parents until it meets one of the inputs. If none is found, the pointer ends as null
            // and the name compares as empty.
            while (focused && !form.Inputs().contains(const_cast<QWidget *>(focused)))
                focused = focused->parentWidget();
            EXPECT_EQ(focused ? focused->objectName() : QString(), c.input) << c.message.toStdString();
        });
        EXPECT_EQ(ShowKclsNew("3"), -1);
    }
    // Checked once for all cases: a refused check must stop before the service is called.
    EXPECT_TRUE(host.CallsTo("CWQQ_KCLS_Insert").isEmpty());
}

TEST_F(KclsSetFormTest, NewRecordDocumentQuotesItsValuesForEachPremiumAccount)
{
    for (const QString premium : {"1", "2", "3", "4", "5"}) {
        host.ClearCalls();
        host.Queue("CWQQ_KCLS_Insert", {42, {}, {}});
        onDialog([&premium](TvyKclsSetForm &form) {
            fillValid(form);
            form.cbvJYDS->SetValue("O'K");
            form.cbvQQLX->SetValue("2");
            // The outer blanks are trimmed and the inner one stays, the apostrophe is doubled and
            // the percent sign is left alone, giving 'O''K 合约%'.
            form.edtHYBH->setText("  O'K 合约%  ");
            form.cedtQQCB->SetValue(-5);
            // A fund account picked before the premium account changes is not kept.
            pick(form.cbvQLJSZZZ, "3");
            form.cbvZJZH->SetValue("622203002");
            // For "3" this picks the same kind again and the account must survive; for the other
            // four the account chosen a line earlier must be sent as ''.
            pick(form.cbvQLJSZZZ, premium);
            form.BBtnOK()->click();
        });
        EXPECT_EQ(ShowKclsNew("3"), 42) << premium.toStdString();
        const QString fundAccount = premium == "3" ? "'622203002'" : "''";
        // The account set, the date and the option type go bare, the date without dashes as
        // 20240131. The other values are quoted, and the cost -5 is written with two decimals.
        EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_Insert").value(0).Params),
                  QStringList({"Param", "l_ztbh=3", "d_rq=20240131", "vc_jydsf='O''K'", "vc_qqlx=2",
                               "vc_hybh='O''K 合约%'", "en_bbqqcb='-5.00'", "vc_qljszzh='" + premium + "'",
                               "vc_zjzh=" + fundAccount}));
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(KclsSetFormTest, EditSendsTheUpdate)
{
    // Result 0 is success for an update. For an insert the result is the new record's number, and
    // 0 there counts as a refusal.
    host.Queue("CWQQ_KCLS_ItemUpdate", {0, {}, {}});
    onDialog([](TvyKclsSetForm &form) {
        EXPECT_EQ(form.cbvZJZH->Values(), QStringList({"622207001", "622207002"}));
        form.cedtQQCB->SetValue(1234567.89);
        form.BBtnOK()->click();
    });
    EXPECT_TRUE(ShowKclsEdit(12, kmEdit));
    // Filling the form from the record must load the fund accounts once, for the record's set 7,
    // and not first for some default set.
    EXPECT_EQ(host.CallsTo("CWQQ_KCLS_GetZJZHListByZT").size(), 1);
    // Unlike the insert, the update also carries l_bh, sends the premium account kind without
    // quotes, and here shows the cost with its thousands separators.
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_ItemUpdate").value(0).Params),
              QStringList({"Param", "l_bh=12", "l_ztbh=7", "d_rq=20240105", "vc_jydsf='O''K'", "vc_qqlx=2",
                           "vc_hybh='HY-7'", "en_bbqqcb='1,234,567.89'", "vc_qljszzh=3", "vc_zjzh='622207002'"}));
}

// The service takes only a fund account of the record's set: the list follows the set the user
// picks, and the chosen account stays only when the new set has it too.
TEST_F(KclsSetFormTest, FundAccountsFollowTheAccountSetTheUserPicks)
{
    // Replaces the fixture's answer with one account that depends on the set and one, 622200000,
    // that all sets share. The shared one can survive a change of set; 622203001 and 622207001
    // cannot.
    host.Handle("CWQQ_KCLS_GetZJZHListByZT", [](const QString &params) {
        const QString set = attributes(params).value(1).mid(7);
        return RowsetAnswer({{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 20}},
                            {{"62220" + set + "001", "托管户" + set}, {"622200000", "共用户"}});
    });
    const struct
    {
        bool edit;
        const char *chosen;
        const char *kept; // "" when the new set lacks it
    } cases[] = {{false, "622203001", ""}, {false, "622200000", "622200000"},
                 {true, "622207001", ""}, {true, "622200000", "622200000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit ? "edit, " : "new, ") + c.chosen);
        host.ClearCalls();
        boxes.Clear();
        // Matters for the edit cases, where the chosen account comes from the loaded record; the
        // new cases set it on the form.
        record[8] = QString::fromLatin1(c.chosen);
        host.Always("CWQQ_KCLS_Item", RowsetAnswer(kItemFields, {record}));
        // Both answers are queued in every round with the same content, so one that is not used
        // makes no difference to a later round.
        host.Queue("CWQQ_KCLS_Insert", {42, {}, {}});
        host.Queue("CWQQ_KCLS_ItemUpdate", {0, {}, {}});
        const QString newSet = c.edit ? "3" : "7";
        onDialog([&](TvyKclsSetForm &form) {
            if (!c.edit) {
                fillValid(form);
                pick(form.cbvQLJSZZZ, "3");
                form.cbvZJZH->SetValue(QString::fromLatin1(c.chosen));
            }
            // A real key press takes the path a user's change takes. The list holds 3 and 7, so
            // Down moves a new record from 3 to 7 and Up moves the edited one from 7 to 3.
            QTest::keyClick(form.cbZT, c.edit ? Qt::Key_Up : Qt::Key_Down);
            ASSERT_EQ(form.cbZT->Value(), newSet);
            EXPECT_EQ(form.cbvZJZH->Values(), QStringList({"62220" + newSet + "001", "622200000"}));
            EXPECT_EQ(form.cbvZJZH->Value(), QString::fromLatin1(c.kept));
            form.BBtnOK()->click();
        });
        const bool saved = c.edit ? ShowKclsEdit(12, kmEdit) : ShowKclsNew("3") == 42;
        // The first character of kept is zero for the empty string, so saving is expected just
        // where an account remains.
        EXPECT_EQ(saved, *c.kept != 0);
        const QString service = c.edit ? "CWQQ_KCLS_ItemUpdate" : "CWQQ_KCLS_Insert";
        if (*c.kept) {
            const QStringList sent = attributes(host.CallsTo(service).value(0).Params);
            EXPECT_TRUE(sent.contains("l_ztbh=" + newSet)) << sent.join(' ').toStdString();
            EXPECT_TRUE(sent.contains("vc_zjzh='622200000'")) << sent.join(' ').toStdString();
        } else {
            EXPECT_EQ(boxes.Last().Text, "请选择资金账户！");
            EXPECT_TRUE(host.CallsTo(service).isEmpty());
        }
    }
}

// In edit mode the fund account follows the loaded premium account kind, as in new mode: only
// the custody account keeps and saves one.
TEST_F(KclsSetFormTest, EditFundAccountFollowsThePremiumAccountKind)
{
    for (const QString premium : {"1", "3", "5"}) {
        SCOPED_TRACE(premium.toStdString());
        const bool custody = premium == "3";
        record[7] = premium;
        host.Always("CWQQ_KCLS_Item", RowsetAnswer(kItemFields, {record}));
        host.ClearCalls();
        host.Queue("CWQQ_KCLS_ItemUpdate", {0, {}, {}});
        onDialog([&](TvyKclsSetForm &form) {
            EXPECT_EQ(greyedReadOnly(form.cbvZJZH), !custody);
            EXPECT_EQ(form.lblZJZH->text(), custody ? "＊资金账户" : "资金账户");
            // The record still holds 622207002 in all three rounds; for "1" and "5" the form must
            // drop it on loading, and the update then sends ''.
            EXPECT_EQ(form.cbvZJZH->Value(), custody ? "622207002" : "");
            form.BBtnOK()->click();
        });
        EXPECT_TRUE(ShowKclsEdit(12, kmEdit));
        EXPECT_TRUE(attributes(host.CallsTo("CWQQ_KCLS_ItemUpdate").value(0).Params)
                        .contains(custody ? "vc_zjzh='622207002'" : "vc_zjzh=''"));
    }
}

TEST_F(KclsSetFormTest, VerifyChecksTheRecordCancellingItDoesNot)
{
    // Empties the contract number. Verification runs the same check as saving and stops before its
    // service, so no answer is queued for it.
    record[5] = QString();
    host.Always("CWQQ_KCLS_Item", RowsetAnswer(kItemFields, {record}));
    onDialog([](TvyKclsSetForm &form) { form.BBtnOK()->click(); });
    EXPECT_FALSE(ShowKclsEdit(12, kmVerify));
    EXPECT_EQ(boxes.Last().Text, "请输入合约编号！");
    EXPECT_EQ(boxes.Last().Caption, "开仓流水_复核");
    EXPECT_TRUE(host.CallsTo("CWQQ_KCLS_Verify").isEmpty());

    // The record is still incomplete here; cancelling a verification must go through all the same.
    host.Queue("CWQQ_KCLS_UnVerify", {0, {}, {}});
    onDialog([](TvyKclsSetForm &form) { form.BBtnOK()->click(); });
    EXPECT_TRUE(ShowKclsEdit(12, kmUnVerify));
    // The verification services get a lower-case param element with id, whereas the record query
    // uses Param and ID; XML names are case-sensitive.
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_UnVerify").value(0).Params), QStringList({"param", "id=12"}));

    record[5] = "HY-7";
    host.Always("CWQQ_KCLS_Item", RowsetAnswer(kItemFields, {record}));
    host.Queue("CWQQ_KCLS_Verify", {0, {}, {}});
    onDialog([](TvyKclsSetForm &form) { form.BBtnOK()->click(); });
    EXPECT_TRUE(ShowKclsEdit(12, kmVerify));
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_Verify").value(0).Params), QStringList({"param", "id=12"}));
}

TEST_F(KclsSetFormTest, ARefusedSaveKeepsTheDialogOpenWithWhatWasTyped)
{
    struct Case
    {
        int mode;
        const char *service;
        ServiceAnswer answer;
        QString caption; // empty: no message
        int flags;
    };
    // Covers refusals with and without a text. The second insert has a negative result but no
    // text, and the third has result 0; both keep the dialog open in silence. The verification
    // refusals use captions of their own, not the window title.
    const Case cases[] = {
        {kmNew, "CWQQ_KCLS_Insert", {-3, {}, "合约已存在"}, "开仓流水_新建", 48},
        {kmNew, "CWQQ_KCLS_Insert", {-3, {}, {}}, {}, 0},
        {kmNew, "CWQQ_KCLS_Insert", {0, {}, {}}, {}, 0},
        {kmEdit, "CWQQ_KCLS_ItemUpdate", {-1, {}, "已复核"}, "开仓流水_编辑", 16},
        {kmVerify, "CWQQ_KCLS_Verify", {-1, {}, "不能复核自己修改的记录"}, "复核开仓流水", 48},
        {kmUnVerify, "CWQQ_KCLS_UnVerify", {-1, {}, "未复核"}, "取消开仓流水复核", 48},
    };
    for (const Case &c : cases) {
        boxes.Clear();
        host.Queue(c.service, c.answer);
        onDialog([&c, this](TvyKclsSetForm &form) {
            if (c.mode == kmNew)
                fillValid(form);
            const QString typed = form.edtHYBH->text();
            form.BBtnOK()->click();
            EXPECT_TRUE(form.isVisible()) << c.service;
            EXPECT_EQ(form.edtHYBH->text(), typed);
            // The form takes over the insert's result as its record number even when it is a
            // refusal, so -3 or 0 can be read back here.
            if (c.mode == kmNew) {
                EXPECT_EQ(form.RecordNumber(), QString::number(c.answer.Result));
            }
            ASSERT_EQ(boxes.Count(), c.caption.isEmpty() ? 0 : 1) << c.service;
            if (!c.caption.isEmpty()) {
                EXPECT_EQ(boxes.Last().Text, c.answer.Error);
                EXPECT_EQ(boxes.Last().Caption, c.caption);
                EXPECT_EQ(boxes.Last().Flags, c.flags);
            }
        });
        if (c.mode == kmNew)
            EXPECT_EQ(ShowKclsNew("3"), -1);
        else
            EXPECT_FALSE(ShowKclsEdit(12, c.mode));
        // An answer still waiting would mean the click never reached the service, and the dialog
        // would have stayed open for some other reason.
        EXPECT_EQ(host.PendingAnswers(c.service), 0) << c.service;
    }
}

TEST_F(KclsSetFormTest, FailedReferenceListsAreReportedWhenTheyGiveAText)
{
    host.Always("CWQQ_KCLS_GetQSList", {-1, {}, "券商表不可用"});
    host.Handle("CWQQ_KCLS_GetZJZHListByZT", [](const QString &) { return ServiceAnswer{-1, {}, "账户表不可用"}; });
    onDialog([](TvyKclsSetForm &form) {
        EXPECT_EQ(form.cbvJYDS->count(), 0);
        EXPECT_EQ(form.cbvZJZH->count(), 0);
    });
    ShowKclsNew("3");
    // The order is fixed as well: the counterparty list is loaded and reported before the fund
    // accounts. A failed list does not keep the dialog from opening.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].Caption, "获取券商编号");
    EXPECT_EQ(boxes.Boxes()[0].Flags, 16);
    EXPECT_EQ(boxes.Boxes()[1].Caption, "获取资金帐户");
    EXPECT_EQ(boxes.Boxes()[1].Text, "账户表不可用");
    EXPECT_EQ(boxes.Boxes()[1].Flags, 16);

    // The recorder is not cleared, so the count staying at 2 shows that the second opening added
    // no message.
    host.Always("CWQQ_KCLS_GetQSList", {-1, {}, {}});
    host.Handle("CWQQ_KCLS_GetZJZHListByZT", [](const QString &) { return ServiceAnswer{-1, {}, {}}; });
    onDialog([](TvyKclsSetForm &) {});
    ShowKclsNew("3");
    EXPECT_EQ(boxes.Count(), 2) << "no text, no message";
}

} // namespace
