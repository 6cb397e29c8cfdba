/*
 * Drives TBaseDialogForm through a small derived dialog with seven inputs and checks its frame,
 * modal closing, focus walk, read-only state, filling from records, and the warnings and questions
 * it raises. A modal test queues a closure on ModalScript before it calls ShowModal, because that
 * call blocks until the dialog closes. The closure then plays the user with key and mouse events
 * and returns a result. The fixture gives the scripted host its account sets before a test builds
 * its dialog, and tests that expect message boxes create a MessageBoxRecorder first.
 */
#include "Base_dlgform.h"
#include "EDatabaseError.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using TestKit::ModalScript;
using TestKit::ScriptedHost;

// An edit dialog as the business dialogs build theirs: own controls in the client area, Enter
// to the next editable control, Ctrl+Y to close, an OK that may refuse.
class TTestDialog : public TBaseDialogForm
{
    Q_OBJECT
public:
    // The controls are created and laid out in the order a user walks them, and the Enter test
    // depends on it: a control inserted in the middle changes which one gets the focus next.
    TTestDialog()
    {
        auto *panel = new QWidget(ClientArea());
        auto *layout = new QVBoxLayout(panel);
        auto add = [&](auto *control, const char *name) {
            control->setObjectName(QString::fromLatin1(name));
            layout->addWidget(control);
            return control;
        };
        cbZT = add(new TvyComboBook(panel), "cbZT");
        dtpRQ = add(new TvyfDateTimePicker(panel), "dtpRQ");
        cbbQQLX = add(new TvyComboBoxValue(panel), "cbbQQLX");
        cbbJYDSF = add(new TvyCheckComboBox(panel), "cbbJYDSF");
        edtHYBH = add(new QLineEdit(panel), "edtHYBH");
        edtMemo = add(new QLineEdit(panel), "edtMemo");
        cedtQQCB = add(new TCurrencyEdit(panel), "cedtQQCB");
        ClientLayout()->addWidget(panel);
        // Items pair a caption with a code, and Value works on the code: a record holding "1"
        // selects 权利方.
        cbbQQLX->AddItemValue(QStringLiteral("权利方"), QStringLiteral("1"));
        cbbQQLX->AddItemValue(QStringLiteral("义务方"), QStringLiteral("2"));
        // Item order matters to the expectations: Value joins the ticked codes in this order, so a
        // record holding "B2,A1" reads back as "A1,B2".
        cbbJYDSF->AddItem(QStringLiteral("甲"), QStringLiteral("A1"));
        cbbJYDSF->AddItem(QStringLiteral("乙"), QStringLiteral("B2"));
        // Comes last, once the controls and their items exist. A virtual call in a constructor
        // reaches the override of the class being built, here the FormCreate below, and Created
        // already has its initial 0.
        FormCreate();
    }

    // Has to be extended with any control added above, since the read-only tests check just what
    // this list returns.
    QList<QWidget *> Inputs() const { return {cbZT, dtpRQ, cbbQQLX, cbbJYDSF, edtHYBH, edtMemo, cedtQQCB}; }

    // Set in the constructor and owned by the panel through Qt's parent chain, so they go with the
    // dialog and must not be deleted separately.
    TvyComboBook *cbZT;
    TvyfDateTimePicker *dtpRQ;
    TvyComboBoxValue *cbbQQLX;
    TvyCheckComboBox *cbbJYDSF;
    QLineEdit *edtHYBH;
    QLineEdit *edtMemo;
    TCurrencyEdit *cedtQQCB;
    // Counters for the two hooks below. The tests expect 1, so a hook that is skipped or run twice
    // shows up.
    int Created = 0;
    int Shown = 0;
    bool RefuseOk = false;

protected:
    void FormCreate() override
    {
        TBaseDialogForm::FormCreate();
        ++Created;
    }
    void FormShow() override
    {
        TBaseDialogForm::FormShow();
        ++Shown;
    }
    // mrNone leaves the dialog open without a result, which is how a derived dialog refuses OK;
    // mrOk closes it.
    void BtnOkClick() override { SetModalResult(RefuseOk ? mrNone : mrOk); }
    // Sees keys typed in the inputs too: the Ctrl+Y case sends its key to edtHYBH. Other keys
    // leave handled untouched, so Escape stays with the base class.
    void FormKeyPress(QKeyEvent *event, bool &handled) override
    {
        if (event->key() == Qt::Key_Return) {
            FocusNextControl();
            // Marks the key as used up; otherwise Enter could go on and press OK instead of just
            // moving the focus.
            handled = true;
        } else if (event->key() == Qt::Key_Y && (event->modifiers() & Qt::ControlModifier)) {
            SetModalResult(mrCancel);
            handled = true;
        }
    }
};

class BaseDialogTest : public ::testing::Test
{
protected:
    // The ShowData tests put 3 and 7 into cbZT, so both must be offered here: a number that is not
    // offered cannot be chosen.
    BaseDialogTest() { host.SetAccountSets(0, {{3, QStringLiteral("基金A")}, {7, QStringLiteral("基金B")}}); }

    ScriptedHost host;
};

TEST_F(BaseDialogTest, HeadClientAndFootCarryTheirNames)
{
    TTestDialog dialog;
    for (const char *name : {"PanelHead", "LabelTitle", "LabelDesc", "lblSubTitleBottomLine", "PanelFoot", "BBtnOK",
                             "BBtnCancel", "Bevel1", "Bevel2", "ClientArea"})
        EXPECT_NE(dialog.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(dialog.LabelTitle()->parentWidget(), dialog.PanelHead());
    EXPECT_EQ(dialog.BBtnOK()->parentWidget(), dialog.PanelFoot());
    EXPECT_EQ(dialog.BBtnOK()->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.BBtnCancel()->text(), QStringLiteral("取消"));
    // Asks for an ancestor, not the parent, because the test dialog's own panel sits between
    // ClientArea and the edit.
    EXPECT_TRUE(dialog.ClientArea()->isAncestorOf(dialog.edtHYBH));
    EXPECT_TRUE(dialog.font().families().contains(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
    EXPECT_EQ(dialog.Created, 1);
}

// Tries five ways of ending the dialog, with a new dialog for each so that no result or counter
// carries over. The act of a case must leave the dialog closed, which is why the refused OK is
// followed by a Cancel click.
TEST_F(BaseDialogTest, ShowModalReturnsHowTheDialogClosed)
{
    struct Case
    {
        const char *name;
        bool refuseOk;
        std::function<void(TTestDialog &)> act;
        int result;
    };
    const Case cases[] = {
        {"OK", false, [](TTestDialog &d) { QTest::mouseClick(d.BBtnOK(), Qt::LeftButton); }, mrOk},
        {"Cancel", false, [](TTestDialog &d) { QTest::mouseClick(d.BBtnCancel(), Qt::LeftButton); }, mrCancel},
        {"Escape", false, [](TTestDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, mrCancel},
        {"Ctrl+Y in an input", false,
         [](TTestDialog &d) {
             // Puts the focus in an input so that the key starts at a child control and has to
             // find its way to FormKeyPress.
             d.edtHYBH->setFocus();
             QTest::keyClick(d.edtHYBH, Qt::Key_Y, Qt::ControlModifier);
         },
         mrCancel},
        {"refused OK keeps it open", true,
         [](TTestDialog &d) {
             QTest::mouseClick(d.BBtnOK(), Qt::LeftButton);
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(d.ModalResult(), mrNone);
             QTest::mouseClick(d.BBtnCancel(), Qt::LeftButton);
         },
         mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript modal;
        TTestDialog dialog;
        dialog.RefuseOk = c.refuseOk;
        modal.Queue([&](QDialog &live) {
            EXPECT_EQ(&live, &dialog);
            c.act(dialog);
            // By now act has closed the dialog, so this hands back the result it really got
            // instead of imposing one.
            return dialog.result();
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.ModalResult(), c.result);
        EXPECT_EQ(dialog.Shown, 1);
    }
}

// Three of the seven inputs are to be skipped, which leaves cbZT, cbbJYDSF, edtHYBH, cedtQQCB. Two
// of the skipped ones, dtpRQ and cbbQQLX, are neighbours, so looking just one control ahead would
// stop on a read-only input.
TEST_F(BaseDialogTest, EnterPreviewMovesPastReadOnlyAndNonTabControls)
{
    ModalScript modal;
    TTestDialog dialog;
    dialog.edtMemo->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    TBaseDialogForm::ControlsReadOnly({dialog.dtpRQ, dialog.cbbQQLX}, true);
    modal.Queue([&](QDialog &) {
        dialog.cbZT->setFocus();
        QTest::keyClick(dialog.cbZT, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), dialog.cbbJYDSF);
        QTest::keyClick(dialog.cbbJYDSF, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), dialog.edtHYBH);
        QTest::keyClick(dialog.edtHYBH, Qt::Key_Return); // a line edit would pass Enter on to OK
        EXPECT_EQ(dialog.focusWidget(), dialog.cedtQQCB);
        EXPECT_TRUE(dialog.isVisible());
        // The dialog is still open here, so the returned value is what ends it, and ShowModal is
        // expected to report the same.
        return mrCancel;
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(BaseDialogTest, AllReadOnlyGreysEveryInputAndControlsReadOnlyRestores)
{
    TTestDialog dialog;
    dialog.AllReadOnly();
    for (QWidget *input : dialog.Inputs()) {
        EXPECT_TRUE(TBaseDialogForm::IsReadOnlyInput(input)) << input->objectName().toStdString();
        // A QColor built from an RGB number is opaque, so this means 240 in red, green and blue.
        // It checks the palette; the painted pixels have their own test below.
        EXPECT_EQ(input->palette().color(QPalette::Base), QColor(0xF0F0F0)) << input->objectName().toStdString();
    }
    EXPECT_TRUE(dialog.BBtnOK()->isEnabled());

    // Unlocks two of the seven. cedtQQCB is not in the list and has to stay read-only, which is
    // checked at the end of this group.
    TBaseDialogForm::ControlsReadOnly({dialog.edtHYBH, dialog.cbZT}, false);
    EXPECT_FALSE(dialog.edtHYBH->isReadOnly());
    EXPECT_FALSE(dialog.cbZT->ReadOnly());
    // Unlocking must bring back the dialog's own base colour, not a fixed one, or the input would
    // stand out under another palette.
    EXPECT_EQ(dialog.edtHYBH->palette().color(QPalette::Base), dialog.palette().color(QPalette::Base));
    EXPECT_TRUE(dialog.cedtQQCB->isReadOnly());

    QLabel label;
    EXPECT_THROW(TBaseDialogForm::ControlsReadOnly({&label}, true), std::invalid_argument);
}

// What the user sees: the field of every read-only input, drop-downs included, is painted
// #F0F0F0, and an editable one is not.
TEST_F(BaseDialogTest, ReadOnlyInputsArePaintedGrey)
{
    TTestDialog dialog;
    dialog.resize(400, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Beside the text, left of a drop-down's button.
    const auto field = [](QWidget *input) {
        // For an input 200 wide and 24 high this reads pixel (150, 12).
        return input->grab().toImage().pixelColor(input->width() * 3 / 4, input->height() / 2);
    };
    // Read-only comes first, so the second round also proves that the grey is taken away again
    // from the same controls.
    for (const bool readOnly : {true, false}) {
        TBaseDialogForm::ControlsReadOnly(dialog.Inputs(), readOnly);
        for (QWidget *input : dialog.Inputs()) {
            SCOPED_TRACE(input->objectName().toStdString() + (readOnly ? " read-only" : " editable"));
            // Compares two booleans, so one line demands the grey when read-only and forbids it
            // when editable.
            EXPECT_EQ(field(input) == TBaseDialogForm::ReadOnlyColor(), readOnly) << field(input).name().toStdString();
        }
    }
}

TEST_F(BaseDialogTest, ShowDataFillsEachControlKindFromTheCurrentRecord)
{
    using F = TFieldType;
    const QVector<TFieldDef> fields{{"l_ztbh", F::ftInteger}, {"d_rq", F::ftDate},     {"vc_qqlx", F::ftString, 10},
                                    {"vc_jydsf", F::ftString, 50}, {"vc_hybh", F::ftString, 50},
                                    {"en_qqcb", F::ftBCD, 0, 18, 2}};
    TADODataSet data;
    // The second record is the awkward one: null date and amount, codes against item order, and a
    // text with outer blanks and a quote mark.
    data.SetRecordset(TestKit::MakeRecordSet(
        fields, {{3, QDate(2024, 1, 2), "1", "A1", "HY-1", "1.50"},
                 {7, QVariant(), "2", "B2,A1", " O'K ", QVariant()}}));
    TTestDialog dialog;
    const QStringList names{"l_ztbh", "d_rq", "vc_qqlx", "vc_jydsf", "vc_hybh", "en_qqcb"};
    // Paired with names by index, so both lists must keep the same order and length.
    const QList<QWidget *> controls{dialog.cbZT, dialog.dtpRQ, dialog.cbbQQLX, dialog.cbbJYDSF, dialog.edtHYBH, dialog.cedtQQCB};

    ASSERT_TRUE(TBaseDialogForm::ShowData(data, controls, names));
    EXPECT_EQ(dialog.cbZT->Value(), QStringLiteral("3"));
    EXPECT_EQ(dialog.dtpRQ->Date(), QDate(2024, 1, 2));
    EXPECT_TRUE(dialog.dtpRQ->Checked());
    EXPECT_EQ(dialog.cbbQQLX->Value(), QStringLiteral("1"));
    EXPECT_EQ(dialog.cbbJYDSF->Value(), QStringLiteral("A1"));
    EXPECT_EQ(dialog.edtHYBH->text(), QStringLiteral("HY-1"));
    EXPECT_DOUBLE_EQ(dialog.cedtQQCB->Value(), 1.5);

    // Record numbers count from 1. The controls still hold the first record's values, which makes
    // anything left over visible.
    data.SetRecNo(2);
    ASSERT_TRUE(TBaseDialogForm::ShowData(data, controls, names));
    EXPECT_EQ(dialog.cbZT->Value(), QStringLiteral("7"));
    EXPECT_FALSE(dialog.dtpRQ->Checked()); // Null date: no date, not the previous one
    EXPECT_EQ(dialog.cbbJYDSF->Value(), QStringLiteral("A1,B2"));
    EXPECT_EQ(dialog.edtHYBH->text(), QStringLiteral(" O'K "));
    // A null amount shows as zero; 1.5 here would be left over from the first record.
    EXPECT_DOUBLE_EQ(dialog.cedtQQCB->Value(), 0.0);

    // A record set straight from a service shows its first record.
    ASSERT_TRUE(TBaseDialogForm::ShowData(TestKit::MakeRecordSet(fields, {{3, QDate(2024, 5, 6), "2", "", "X", "2"}}),
                                          controls, names));
    // The null date had unticked the picker, so a real date has to tick it again, and the empty
    // code list has to clear both ticks.
    EXPECT_EQ(dialog.cbZT->Value(), QStringLiteral("3"));
    EXPECT_EQ(dialog.dtpRQ->Date(), QDate(2024, 5, 6));
    EXPECT_TRUE(dialog.dtpRQ->Checked());
    EXPECT_EQ(dialog.cbbJYDSF->Value(), QString());
}

TEST_F(BaseDialogTest, ShowDataOfAListsRecordSetShowsItsCurrentRecordAndLeavesItAsItWas)
{
    using F = TFieldType;
    const auto rs = TestKit::MakeRecordSet({{"l_bh", F::ftInteger}, {"vc_hybh", F::ftString, 50}},
                                           {{1, "HY-1"}, {2, "HY-2"}, {3, "HY-3"}, {4, "HY-4"}});
    // The sort gives 4, 3, 2, 1 and the filter drops 4, leaving 3, 2, 1. Reading position 1 in
    // storage order would show HY-1.
    rs->SetSort(QStringLiteral("l_bh DESC"));
    rs->SetFilter(QStringLiteral("l_bh <> 4"));
    rs->SetAbsolutePosition(1); // HY-3: first in the view, third in storage order
    TTestDialog dialog;
    ASSERT_TRUE(TBaseDialogForm::ShowData(rs, {dialog.edtHYBH}, {"vc_hybh"}));
    EXPECT_EQ(dialog.edtHYBH->text(), QStringLiteral("HY-3"));
    // The caller goes on using the same record set, so a changed sort, filter or position would
    // disturb it. RecordCount counts the filtered view: four records less one.
    EXPECT_EQ(rs->Sort(), QStringLiteral("l_bh DESC"));
    EXPECT_EQ(rs->Filter(), QStringLiteral("l_bh <> 4"));
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_F(BaseDialogTest, ShowDataRefusesMismatchesAndShowsNothingWithoutRecord)
{
    using F = TFieldType;
    TADODataSet data;
    data.SetRecordset(TestKit::MakeRecordSet({{"vc_hybh", F::ftString, 50}}, {{"HY"}}));
    TTestDialog dialog;
    QLabel label;
    // A wrong call, such as one control for two names or a QLabel, is std::invalid_argument, while
    // a field the data lacks is EDatabaseError.
    EXPECT_THROW(TBaseDialogForm::ShowData(data, {dialog.edtHYBH}, {"vc_hybh", "vc_x"}), std::invalid_argument);
    EXPECT_THROW(TBaseDialogForm::ShowData(data, {&label}, {"vc_hybh"}), std::invalid_argument);
    EXPECT_THROW(TBaseDialogForm::ShowData(data, {dialog.edtHYBH}, {"vc_nope"}), EDatabaseError);

    // A marker: when there is no record, ShowData returns false and must leave the control as it
    // was instead of blanking it.
    dialog.edtHYBH->setText(QStringLiteral("kept"));
    data.SetRecordset(TestKit::MakeRecordSet({{"vc_hybh", F::ftString, 50}}, {}));
    EXPECT_FALSE(TBaseDialogForm::ShowData(data, {dialog.edtHYBH}, {"vc_hybh"}));
    EXPECT_FALSE(TBaseDialogForm::ShowData(std::shared_ptr<TRecordSet>(), {dialog.edtHYBH}, {"vc_hybh"}));
    EXPECT_EQ(dialog.edtHYBH->text(), QStringLiteral("kept"));
}

} // namespace

namespace {

TEST_F(BaseDialogTest, RefusedAmountsWarnWithTheDialogsCaptionAndKeepTheDialogOpen)
{
    TestKit::MessageBoxRecorder boxes;
    ModalScript modal;
    TTestDialog dialog;
    dialog.setWindowTitle(QStringLiteral("估增流水"));
    dialog.cedtQQCB->SetMinValue(-99999999999.99);
    // The amount typed below, 100000000000, lies 0.01 above this maximum.
    dialog.cedtQQCB->SetMaxValue(99999999999.99);
    dialog.cedtQQCB->SetValue(5);
    modal.Queue([&](QDialog &) {
        dialog.cedtQQCB->setFocus();
        dialog.cedtQQCB->selectAll();
        QTest::keyClicks(dialog.cedtQQCB, QStringLiteral("100000000000"));
        dialog.edtHYBH->setFocus();
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption, QStringLiteral("估增流水"));
        EXPECT_EQ(boxes.Last().Flags, 48);
        EXPECT_TRUE(boxes.Last().Text.contains(QStringLiteral("100,000,000,000.00")));
        // The message groups the digits and adds decimals, but the box keeps the text exactly as
        // typed, so the user can correct it.
        EXPECT_EQ(dialog.cedtQQCB->text(), QStringLiteral("100000000000"));

        // The amount must be checked before BtnOkClick gets its turn: RefuseOk is false, so
        // BtnOkClick would set mrOk.
        QTest::mouseClick(dialog.BBtnOK(), Qt::LeftButton);
        EXPECT_EQ(boxes.Count(), 2) << "OK tells again and does nothing";
        EXPECT_EQ(dialog.ModalResult(), mrNone);
        EXPECT_EQ(QApplication::focusWidget(), dialog.cedtQQCB);

        dialog.cedtQQCB->selectAll();
        QTest::keyClicks(dialog.cedtQQCB, QStringLiteral("12.5"));
        QTest::mouseClick(dialog.BBtnOK(), Qt::LeftButton);
        EXPECT_EQ(boxes.Count(), 2);
        return dialog.ModalResult();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.cedtQQCB->Value(), 12.5);
}

// One wording for every refusal of a typed amount, quoting it, with the dialog's caption.
TEST_F(BaseDialogTest, EveryRefusedAmountIsWordedWithWhatWasTyped)
{
    // 12.345 has 3 decimals against 2, the second text 16 whole digits against 15, the third 21
    // characters against 20. The third also has too many whole digits, so its message shows that
    // the length is judged first.
    const struct { QString Typed; QString Says; } cases[] = {
        {QStringLiteral("12.345"), QStringLiteral("“12.345”的小数超过了 2 位，请重新输入。")},
        {QStringLiteral("1234567890123456"), QStringLiteral("“1234567890123456”的整数部分超过了 15 位，请重新输入。")},
        {QStringLiteral("123456789012345678901"), QStringLiteral("“123456789012345678901”超过了该金额最多可输入的 20 个字符，请重新输入。")},
        {QStringLiteral("-"), QStringLiteral("“-”不是有效的金额，请重新输入。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TestKit::MessageBoxRecorder boxes;
        ModalScript modal;
        TTestDialog dialog;
        dialog.setWindowTitle(QStringLiteral("资金变动"));
        // The 21st character still gets into the box and is quoted: excess length is refused with
        // a message, not cut off silently.
        dialog.cedtQQCB->SetMaxLength(20);
        modal.Queue([&](QDialog &) {
            dialog.cedtQQCB->setFocus();
            dialog.cedtQQCB->selectAll();
            QTest::keyClicks(dialog.cedtQQCB, c.Typed);
            dialog.edtHYBH->setFocus();
            EXPECT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text, c.Says);
            EXPECT_EQ(boxes.Last().Caption, QStringLiteral("资金变动"));
            EXPECT_EQ(boxes.Last().Flags, 48);
            return int(mrCancel);
        });
        dialog.ShowModal();
    }
}

// Cancel, Escape and the close box ask before typed input goes; an untouched dialog, or one
// whose input was typed back as it was, closes at once.
TEST_F(BaseDialogTest, LeavingWithTypedInputAsksFirst)
{
    struct Case
    {
        const char *Name;
        std::function<void(TTestDialog &)> Type;
        std::function<void(TTestDialog &)> Leave;
        bool Asks;
    };
    const auto typeContract = [](TTestDialog &d) { QTest::keyClicks(d.edtHYBH, QStringLiteral("HY001")); };
    // Goes to edtHYBH even when another input has the focus, and has to travel up to the dialog
    // from there.
    const auto escape = [](TTestDialog &d) { QTest::keyClick(d.edtHYBH, Qt::Key_Escape); };
    const auto cancel = [](TTestDialog &d) { QTest::mouseClick(d.BBtnCancel(), Qt::LeftButton); };
    const auto closeBox = [](TTestDialog &d) { d.close(); };
    const Case cases[] = {
        {"nothing typed", [](TTestDialog &) {}, escape, false},
        {"typed, Escape", typeContract, escape, true},
        {"typed, Cancel", typeContract, cancel, true},
        {"typed, close box", typeContract, closeBox, true},
        {"amount typed", [](TTestDialog &d) { d.cedtQQCB->setFocus(); QTest::keyClicks(d.cedtQQCB, QStringLiteral("5")); }, escape, true},
        {"date changed", [](TTestDialog &d) { d.dtpRQ->setFocus(); QTest::keyClick(d.dtpRQ, Qt::Key_Up); }, cancel, true},
        {"typed and deleted again",
         [](TTestDialog &d) {
             // The content ends as it began, so the dialog has to compare with its starting state;
             // a flag set on typing would ask here.
             QTest::keyClicks(d.edtHYBH, QStringLiteral("X"));
             QTest::keyClick(d.edtHYBH, Qt::Key_Backspace);
         },
         escape, false},
        {"read-only dialog",
         [](TTestDialog &d) {
             d.AllReadOnly();
             QTest::keyClicks(d.edtHYBH, QStringLiteral("HY001"));
         },
         escape, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TestKit::MessageBoxRecorder boxes;
        ModalScript modal;
        TTestDialog dialog;
        dialog.setWindowTitle(QStringLiteral("估增流水"));
        // Set before the dialog is shown, so it belongs to the starting state: the untouched case
        // must still close without a question.
        dialog.dtpRQ->SetDate(QDate(2026, 9, 1));
        modal.Queue([&](QDialog &) {
            dialog.edtHYBH->setFocus();
            c.Type(dialog);
            // The answer has to be in place before Leave, because the question comes up and is
            // answered inside that call. Answer 2 keeps the dialog open, answer 1 further down
            // lets it go.
            if (c.Asks)
                boxes.Answer(2);
            c.Leave(dialog);
            if (!c.Asks)
                return dialog.result();
            EXPECT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text, QStringLiteral("输入的内容尚未保存，确定要放弃吗？"));
            EXPECT_EQ(boxes.Last().Flags, 289);
            EXPECT_TRUE(dialog.isVisible()) << "Cancel keeps the dialog with the input";
            EXPECT_EQ(dialog.ModalResult(), mrNone);
            boxes.Answer(1);
            c.Leave(dialog);
            return dialog.result();
        });
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
        EXPECT_EQ(boxes.Count(), c.Asks ? 2 : 0);
    }
}

} // namespace

#include "BaseDialog_test.moc"
