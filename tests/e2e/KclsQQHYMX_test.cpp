/*
 * Exercises the contract details frame and the list of openings in the business window, down to
 * the stored records. The first test inserts an opening by a direct service call, then changes the
 * filter bar step by step and reads the summary and detail data sets. The second enters openings
 * through the dialog, verifies one as another operator and deletes one as the first. Filter values
 * are set in code, so each change is followed by a call of the matching change method, without
 * which the data sets would not be asked to follow.
 */
#include "E2eFixture.h"
#include "Dllinterface.h"
#include "SqlLiteral.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDatabaseLocation.h"
#include "TSqlSession.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "Vyxmloperate.h"
#include "TCurrencyEdit.h"
#include "uframeKclsList.h"
#include "uframeQQHYMX.h"
#include "vykclsSetFrm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>


#include <ostream>

namespace {

// Reads one field over all rows. The walk moves the current row, which the detail data set
// follows, so the bookmark puts it back before returning. An empty data set gives an empty list.
QStringList column(TADODataSet *dataSet, const char *field)
{
    QStringList values;
    const TBookmark at = dataSet->GetBookmark();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        values << dataSet->FieldByName(QLatin1String(field))->AsString();
    dataSet->GotoBookmark(at);
    return values;
}

// A user's choice in a value box: its change handler runs.
void pick(TvyComboBoxValue *box, const QString &value)
{
    const int index = box->Values().indexOf(value);
    // A value the box does not offer gives -1 and stops here, before that index is used.
    ASSERT_GE(index, 0) << value.toStdString();
    box->setCurrentIndex(index);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so it is emitted by
    // hand.
    Q_EMIT box->activated(index);
}

// The window made through the export in the host's own process, on fresh demo books of the
// backend: SQLite always, PostgreSQL when CWQQ_TEST_PG_URL names a server.
class KclsQQHYMXEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    // No account set is chosen at the start; a test calls ChoosePeriod before it counts records.
    void SetUp() override { Start(GetParam(), {.Book = NoBook}); }

    // Account set 1 over the period, as the user sets the filter bar.
    void ChoosePeriod(const QDate &begin, const QDate &end)
    {
        FMain->ChooseAccountBook(1);
        Window()->dtpBegin->SetDate(begin);
        Window()->dtpEnd->SetDate(end);
        // Called last, so that the reload sees both new dates.
        Window()->vycbbZTChange();
    }

    static void Click(QToolButton *button)
    {
        TAction::UpdateActions();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_P(KclsQQHYMXEndToEnd, ContractDetailsFollowTheFiltersThroughTheServices)
{
    auto *frame = qobject_cast<TframeQQHYMX *>(Window()->CurrentFrame());
    ASSERT_NE(frame, nullptr) << "the window opens on the contract details";

    // An opening whose contract number holds a quote, a percent sign, a blank and Chinese text.
    const QString odd = QStringLiteral("O'K 50%合约");
    TXMLOperator insert(QStringLiteral("<Param/>"));
    // Names and values are paired by position and must stay in step: vc_hybh is the fifth name and
    // takes the fifth value, the odd contract number.
    insert.SetElement(QString(),
                      {"l_ztbh", "d_rq", "vc_jydsf", "vc_qqlx", "vc_hybh", "en_bbqqcb", "vc_qljszzh", "vc_zjzh"},
                      {"1", QDate::currentDate().toString("yyyyMMdd"), QuotedStr("A002"), "3", QuotedStr(odd),
                       QuotedStr("1,000.00"), QuotedStr("1"), QuotedStr(QString())});
    QVariant data;
    QString error;
    ASSERT_GT(BussinessMethod(QStringLiteral("CWQQ_KCLS_Insert"), insert.XML(), data, error), 0) << error.toStdString();

    const QDate today = QDate::currentDate();
    // The period ends today, the date of the opening just inserted, so that record is among those
    // loaded.
    ChoosePeriod(today.addMonths(-3), today);
    TADODataSet *summary = frame->adsMXHZ;
    ASSERT_GT(summary->RecordCount(), 10) << "three months of the demo books of set 1";
    ASSERT_TRUE(frame->adsMX->Active());
    EXPECT_GT(frame->adsMX->RecordCount(), 0);
    summary->First();
    EXPECT_EQ(column(frame->adsMX, "vc_hybh").value(0), summary->FieldByName("vc_hybh")->AsString())
        << "the details of the first summary row";
    // Moving the summary by one row must bring the details of the new row without any reload by
    // the test.
    summary->Next();
    EXPECT_EQ(column(frame->adsMX, "vc_hybh").value(0), summary->FieldByName("vc_hybh")->AsString());
    const int all = summary->RecordCount();

    Window()->cbbJYDSF->SetValue(QStringLiteral("A002"));
    Window()->cbbJYDSFChange();
    QStringList counterparties = column(summary, "vc_jydsf");
    counterparties.removeDuplicates();
    EXPECT_EQ(counterparties, QStringList({"A002"}));
    // Kept for the later check that ticking all option types again brings back this same count.
    const int ofA002 = summary->RecordCount();
    EXPECT_LT(ofA002, all);

    Window()->cbbQQLX->SetValue(QStringLiteral("3"));
    Window()->cbbQQLXChange();
    EXPECT_EQ(column(summary, "vc_hybh"), QStringList({odd})) << "only the option type 3 opening";
    EXPECT_EQ(column(frame->adsMX, "vc_hybh"), QStringList({odd}));

    Window()->cbbQQLX->SetValue(QStringLiteral("1,2,3"));
    Window()->cbbQQLXChange();
    EXPECT_EQ(summary->RecordCount(), ofA002);
    // The full number must find its record, while its beginning O'K and a bare percent sign must
    // find none. In a LIKE pattern the percent sign would match every number, so this shows that
    // it is taken literally.
    for (const QString &number : {odd, QStringLiteral("O'K"), QStringLiteral("%")}) {
        Window()->edtHYBH->setText(number);
        Window()->edtHYBHChange();
        Window()->vycbbZTChange(); // the next reload asks the services for exactly that number
        EXPECT_EQ(column(summary, "vc_hybh"), number == odd ? QStringList({odd}) : QStringList())
            << number.toStdString();
    }
    // The last number tried was the percent sign, which left the summary empty.
    EXPECT_FALSE(frame->adsMX->Active()) << "no summary row, no details";

    Window()->edtHYBH->clear();
    Window()->edtHYBHChange();
    Window()->cbbJYDSF->SetValue(QString());
    Window()->cbbJYDSFChange();
    EXPECT_EQ(summary->RecordCount(), 0) << "no counterparty ticked: only rows without one";
    EXPECT_EQ(FBoxes.Count(), 0);
}

// Five openings are entered by one operator, the last is verified by another, and the first one,
// still unverified, is deleted. The count taken before the entries keeps the test independent of
// what the demo books hold for today.
TEST_P(KclsQQHYMXEndToEnd, OpeningFlowsAreEnteredVerifiedByASecondOperatorAndDeleted)
{
    const QDate today = QDate::currentDate();
    SelectCategory(2001);
    auto *list = qobject_cast<TvyKclsList *>(Window()->CurrentFrame());
    ASSERT_NE(list, nullptr);
    ChoosePeriod(today, today);
    const int before = list->adsKcls->RecordCount();

    const QString premiums[] = {"1", "2", "3", "4", "5"};
    for (const QString &premium : premiums) {
        FModals.Queue([&premium](QDialog &dialog) {
            // The cast is unchecked, so the next dialog to open has to be this form.
            auto &form = static_cast<TvyKclsSetForm &>(dialog);
            EXPECT_EQ(form.cbZT->Value(), "1");
            form.cbvJYDS->SetValue(QStringLiteral("A001"));
            form.cbvQQLX->SetValue(QStringLiteral("1"));
            // The blanks around the number are deliberate: " KC-1 " must be stored as "KC-1".
            form.edtHYBH->setText(QStringLiteral(" KC-%1 ").arg(premium));
            // Gives each record its own amount: premium 3 makes 1003.1, read back below as
            // 1003.10.
            form.cedtQQCB->SetValue(1000.1 + premium.toInt());
            // Chosen through pick so that the box's change handler runs before the fund account is
            // filled in. Only choice 3 gets an account, which is why the account name is expected
            // to be null for the others.
            pick(form.cbvQLJSZZZ, premium);
            if (premium == QLatin1String("3"))
                form.cbvZJZH->SetValue(QStringLiteral("622201001"));
            form.BBtnOK()->click();
            return dialog.result();
        });
        Click(Window()->btnAdd);
        EXPECT_EQ(list->adsKcls->FieldByName("vc_hybh")->AsString(), "KC-" + premium) << "the new record is current";
        EXPECT_EQ(list->adsKcls->FieldByName("vc_qljszzh")->AsString(), premium);
        EXPECT_EQ(list->adsKcls->FieldByName("en_bbqqcb")->AsString(), QString::number(1000.1 + premium.toInt(), 'f', 2));
        EXPECT_EQ(list->adsKcls->FieldByName("vc_zjzhmc")->IsNull(), premium != QLatin1String("3"));
    }
    ASSERT_EQ(list->adsKcls->RecordCount(), before + 5);
    // The key of KC-5, current after the last entry; verification must leave the list on it.
    const QVariant last = list->GetCurrentNodeID();

    // The operator who entered it may not verify it: the window says so before any dialog.
    TAction::UpdateActions();
    EXPECT_FALSE(Window()->btnVerify->isEnabled()) << "the operator who changed it last may not verify it";
    EXPECT_EQ(Window()->btnVerify->toolTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(Window()->btnVerify->defaultAction()->statusTip(), QStringLiteral("您是该记录的最后修改人，须由其他操作员复核"));
    EXPECT_EQ(list->adsKcls->FieldByName("state")->AsInteger(), 0);

    // The operator changes while the window stays open, so list remains in use and the same button
    // is judged anew.
    LogIn(QStringLiteral("lisi"));
    FModals.Queue([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "开仓流水_复核");
        static_cast<TvyKclsSetForm &>(dialog).BBtnOK()->click();
        return dialog.result();
    });
    Click(Window()->btnVerify);
    EXPECT_EQ(list->GetCurrentNodeID(), last);
    EXPECT_EQ(list->adsKcls->FieldByName("state")->AsInteger(), 1);
    EXPECT_EQ(list->adsKcls->FieldByName("vc_fhr")->AsString(), "lisi");

    LogIn(QStringLiteral("zhangsan"));
    ASSERT_TRUE(list->adsKcls->Locate("vc_hybh", "KC-1", 0));
    FBoxes.Answer(1);
    Click(Window()->btnDel);
    EXPECT_EQ(list->adsKcls->RecordCount(), before + 4);
    EXPECT_FALSE(list->adsKcls->Locate("vc_hybh", "KC-1", 0));
    // The boxes are not cleared in this test, so the count also shows that entering and verifying
    // raised none.
    EXPECT_EQ(FBoxes.Count(), 1) << "the delete question only";
}

CWQQ_INSTANTIATE_E2E_BACKENDS(KclsQQHYMXEndToEnd);

} // namespace
