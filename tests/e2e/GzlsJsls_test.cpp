/*
 * Works two lists of the host's window, categories 2002 and 2003, from adding a record to deleting
 * it, against whichever backend the test parameter names. The dialogs are modal, so a test first
 * queues the function that will work the dialog in FModals and then clicks the button that opens
 * it; message boxes are recorded, and answered, through FBoxes. State is read back from the
 * current row of the list's data set, so the cursor must stand on the right record before a check
 * or a click. The tests switch between zhangsan and lisi because the last editor of a record may
 * not verify it.
 */
#include "E2eFixture.h"

#include "Dllinterface.h"
#include "GzlsList.h"
#include "JslsList.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TCurrencyEdit.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "Vypubutils.h"
#include "vyGzlsSet.h"
#include "vyJslsSet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The flows of one operator's day on the real services, through cwqq-host's window, on
// SQLite and, when a server is given, on PostgreSQL.
class FlowsEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override { Start(GetParam()); }

    // As the user does it: the window's rules decide whether the button runs the action; the
    // dialog it opens is worked by work.
    template <typename TForm>
    void Click(QToolButton *button, const std::function<int(TForm &)> &work)
    {
        // Queued before the click, because the dialog opens and is worked while the click is still
        // running. The cast is unchecked: TForm must be the class of the dialog this button opens.
        FModals.Queue([work](QDialog &dialog) { return work(static_cast<TForm &>(dialog)); });
        Click(button);
    }

    static void Click(QToolButton *button)
    {
        // Brings the enabled states up to date with the current row and operator before they are
        // read. The ASSERT leaves only this function: the calling test goes on, and a dialog
        // function queued just before stays in the queue.
        TAction::UpdateActions();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Gives the dialog's result after OK. ExpectRefused relies on it being 0 when the save is
    // refused and the dialog stays open.
    static int ClickOk(TBaseDialogForm &form)
    {
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    }

    // A refusal of the services: told in a box with the dialog's caption, the dialog open.
    int ExpectRefused(TBaseDialogForm &form, const QString &says)
    {
        // Counted first, so boxes from earlier steps don't matter and exactly one new box is
        // demanded.
        const int before = FBoxes.Count();
        EXPECT_EQ(ClickOk(form), 0);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(FBoxes.Count(), before + 1);
        EXPECT_EQ(FBoxes.Last().Caption, form.windowTitle());
        EXPECT_TRUE(FBoxes.Last().Text.contains(says)) << FBoxes.Last().Text.toStdString();
        // The dialog is still open after the refusal, so the queued function ends it with a cancel
        // result.
        return int(mrCancel);
    }

    // Another workstation: the second operator opens the record and verifies it while the
    // first still types.
    void VerifyElsewhere(const QString &service, const QVariant &key)
    {
        // Calls the services in a second operator's session, past any window. The record is loaded
        // before the verify, and a negative result is a refusal whose text is in error.
        const auto elsewhere = FBook.Workstation(QStringLiteral("lisi"));
        ASSERT_TRUE(elsewhere);
        const QString document = QStringLiteral(R"(<Param id="%1"/>)").arg(key.toString());
        QString data;
        QString error;
        EXPECT_GE(elsewhere->Call(QStringLiteral("CWQQ_GZLS_ITEM"), document, data, error), 0) << error.toStdString();
        EXPECT_GE(elsewhere->Call(service, document, data, error), 0) << error.toStdString();
    }

    // Reads the current row: 0 is unverified, 1 verified.
    static int State(TBaseListFrame &list) { return list.dsData->DataSet()->FieldByName(QStringLiteral("state"))->AsInteger(); }

    static QColor TextColour(TBaseListFrame &list)
    {
        QFont font;
        QColor background;
        QColor text;
        // Asks the frame's own cell handler for the colours of the current record, without a
        // column, so no painting is needed. Only the text colour is used.
        list.DBGridEh1GetCellParams(nullptr, font, background, text, {0, list.dsData->DataSet()->RecNo()});
        return text;
    }
};

TEST_P(FlowsEndToEnd, ValuationChangeFlowFromEntryToDeletion)
{
    auto *list = Select<TvyGzlsList>(2002);
    ASSERT_NE(list, nullptr);
    const int demoRows = list->AdoQhfy->RecordCount();
    const QColor unverified = SkinSchema().UnverifiedText;

    Click<TvyGzlsSetForm>(Window()->btnAdd, [](TvyGzlsSetForm &form) {
        EXPECT_EQ(form.cbZT->Value(), QStringLiteral("1"));
        // The quote, angle brackets and ampersand mean something in SQL or XML; the same text must
        // come back in the list and in the edit dialog.
        form.edtHYBH->setText(QStringLiteral("O'K<&>"));
        form.edtDRGZBD->setFocus();
        // With the old content selected, the typed keys replace it rather than add to it.
        form.edtDRGZBD->selectAll();
        QTest::keyClicks(form.edtDRGZBD, QStringLiteral("1234567.5"));
        QTest::keyClick(form.edtDRGZBD, Qt::Key_Return);
        form.edtQQCB->SetValue(0.1);
        return ClickOk(form);
    });
    ASSERT_EQ(list->AdoQhfy->RecordCount(), demoRows + 1) << (FBoxes.Count() ? FBoxes.Last().Text.toStdString() : "");
    const QVariant key = list->GetCurrentNodeID();
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("vc_hybh"))->AsString(), QStringLiteral("O'K<&>"));
    // DisplayText is the formatted value: the typed 1234567.5 gains separators and a second
    // decimal.
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("en_gzzz"))->DisplayText(), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(State(*list), 0);
    EXPECT_EQ(TextColour(*list), unverified);

    Click<TvyGzlsSetForm>(Window()->btnEdit, [](TvyGzlsSetForm &form) {
        EXPECT_EQ(form.edtHYBH->text(), QStringLiteral("O'K<&>"));
        form.edtQQCB->SetValue(0.3);
        return ClickOk(form);
    });
    EXPECT_EQ(list->GetCurrentNodeID(), key);
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("en_qqcb"))->DisplayText(), QStringLiteral("0.30"));

    TAction::UpdateActions();
    EXPECT_FALSE(Window()->btnVerify->isEnabled()) << "the operator who changed it last may not verify it";
    EXPECT_EQ(Window()->btnVerify->toolTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(Window()->btnVerify->defaultAction()->statusTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    // The record is verified elsewhere after this dialog loaded it, so the save meets a state the
    // dialog doesn't know. Capturing by reference works because the function runs before Click
    // returns.
    Click<TvyGzlsSetForm>(Window()->btnEdit, [&](TvyGzlsSetForm &form) {
        form.edtHYBH->setText(QStringLiteral("H-EDIT"));
        VerifyElsewhere(QStringLiteral("CWQQ_GZLS_Verify"), key);
        const int result = ExpectRefused(form, QStringLiteral("已复核"));
        EXPECT_EQ(form.edtHYBH->text(), QStringLiteral("H-EDIT")) << "nothing typed is lost";
        EXPECT_EQ(form.edtQQCB->Value(), 0.3);
        return result;
    });
    // The list still holds the row as read before the other operator's verify; the refresh fetches
    // state 1 and keeps the same record current.
    Click(Window()->btnRefresh);
    EXPECT_EQ(list->GetCurrentNodeID(), key);
    EXPECT_EQ(State(*list), 1);
    EXPECT_NE(TextColour(*list), unverified);

    LogIn("lisi");
    Click<TvyGzlsSetForm>(Window()->btnUnVerify, [](TvyGzlsSetForm &form) { return ClickOk(form); });
    EXPECT_EQ(State(*list), 0);
    // This button must be enabled right after lisi's own cancellation: cancelling a verification
    // must not count as changing the record.
    Click<TvyGzlsSetForm>(Window()->btnVerify, [](TvyGzlsSetForm &form) { return ClickOk(form); });
    EXPECT_EQ(list->GetCurrentNodeID(), key);
    EXPECT_EQ(State(*list), 1);
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("VC_FHR"))->AsString(), QStringLiteral("lisi"));
    Click<TvyGzlsSetForm>(Window()->btnUnVerify, [](TvyGzlsSetForm &form) { return ClickOk(form); });
    EXPECT_EQ(State(*list), 0);
    EXPECT_EQ(TextColour(*list), unverified);

    // zhangsan only views account set 3: the window offers no verify, the services refuse it.
    LogIn("zhangsan");
    FMain->ChooseAccountBook(3);
    Click(Window()->btnRefresh);
    ASSERT_TRUE(list->AdoQhfy->Locate(QStringLiteral("state"), 0, {}));
    ASSERT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("l_ztbh"))->AsInteger(), 3);
    // VerifyNode is called directly below, since Click would stop at the disabled button.
    FModals.Queue([this](QDialog &dialog) {
        return ExpectRefused(static_cast<TBaseDialogForm &>(dialog), QStringLiteral("权限"));
    });
    EXPECT_FALSE(list->VerifyNode(list->GetCurrentNodeID()));

    FMain->ChooseAccountBook(1);
    Click(Window()->btnRefresh);
    // The delete acts on the current row, so the cursor is first put on the test's own record in
    // set 1.
    ASSERT_TRUE(list->AdoQhfy->Locate(QStringLiteral("l_bh"), key, {}));
    // Lined up before the click, because the question appears during it.
    FBoxes.Answer(1);
    Click(Window()->btnDel);
    EXPECT_EQ(list->AdoQhfy->RecordCount(), demoRows);
    EXPECT_FALSE(list->AdoQhfy->Locate(QStringLiteral("l_bh"), key, {}));
}

TEST_P(FlowsEndToEnd, SettlementFlowFromEntryToDeletion)
{
    auto *list = Select<TvyJslsList>(2003);
    ASSERT_NE(list, nullptr);
    const int demoRows = list->AdoQhfy->RecordCount();

    Click<TvyJslsSetForm>(Window()->btnAdd, [](TvyJslsSetForm &form) {
        form.edtHYBH->setText(QStringLiteral("JS-1"));
        form.edtJSJE->SetValue(2500.75);
        form.edtQQCB->SetValue(1200);
        form.cbbjskjszh->setCurrentIndex(form.cbbjskjszh->findData(QStringLiteral("3")));
        // setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice; the signal
        // is sent by hand so that the dialog fills in the matching fund account.
        Q_EMIT form.cbbjskjszh->activated(form.cbbjskjszh->currentIndex());
        EXPECT_EQ(form.cbbZJZH->Value(), QStringLiteral("622201001"));
        return ClickOk(form);
    });
    ASSERT_EQ(list->AdoQhfy->RecordCount(), demoRows + 1);
    const QVariant key = list->GetCurrentNodeID();
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("en_jscb"))->DisplayText(), QStringLiteral("1,200.00"))
        << "the typed option cost is the settled cost";
    // The field stores the code 3, while the column shows the name that belongs to it.
    EXPECT_EQ(FindColumn(list->DBGridEh1, QStringLiteral("vc_jskjszh"))->DisplayText(list->AdoQhfy->RecNo()),
              QStringLiteral("产品托管户"));
    EXPECT_FALSE(list->AdoQhfy->FieldByName(QStringLiteral("vc_zjzhmc"))->AsString().isEmpty());

    Click<TvyJslsSetForm>(Window()->btnEdit, [](TvyJslsSetForm &form) {
        EXPECT_EQ(form.cbbZJZH->Value(), QStringLiteral("622201001"));
        // A settlement amount may be negative: -10.5 is kept and shown as -10.50.
        form.edtJSJE->SetValue(-10.5);
        return ClickOk(form);
    });
    EXPECT_EQ(list->GetCurrentNodeID(), key);
    EXPECT_EQ(list->AdoQhfy->FieldByName(QStringLiteral("en_jsje"))->DisplayText(), QStringLiteral("-10.50"));

    TAction::UpdateActions();
    EXPECT_FALSE(Window()->btnVerify->isEnabled()) << "the operator who changed it last may not verify it";
    EXPECT_EQ(Window()->btnVerify->toolTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(Window()->btnVerify->defaultAction()->statusTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    LogIn("lisi");
    Click<TvyJslsSetForm>(Window()->btnVerify, [](TvyJslsSetForm &form) { return ClickOk(form); });
    EXPECT_EQ(State(*list), 1);
    Click<TvyJslsSetForm>(Window()->btnUnVerify, [](TvyJslsSetForm &form) { return ClickOk(form); });
    EXPECT_EQ(list->GetCurrentNodeID(), key);
    EXPECT_EQ(State(*list), 0);

    LogIn("zhangsan");
    FBoxes.Answer(1);
    Click(Window()->btnDel);
    EXPECT_EQ(list->AdoQhfy->RecordCount(), demoRows);
    EXPECT_EQ(FBoxes.Count(), 1) << "the question, nothing else";
}

// GoogleTest runs TEST_P cases only for the parameters a suite is instantiated with.
CWQQ_INSTANTIATE_E2E_BACKENDS(FlowsEndToEnd);

} // namespace
