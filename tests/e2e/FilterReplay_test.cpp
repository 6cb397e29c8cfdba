#include "E2eFixture.h"
#include "TADODataSet.h"
#include "TDataSource.h"
#include "TYwlbNode.h"
#include "Vycalendar.h"
#include "Vycombo.h"

#include <QLineEdit>

namespace {

constexpr int kContractDetails = 1001;

// The host remembers the filter entries and puts them back on every window it makes; an
// entry the category in front does not show must not narrow its list.
class FilterReplayEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override { Start(GetParam(), {.Book = HostsBook}); }

    void Select(int categoryId)
    {
        SelectCategory(categoryId);
        ASSERT_EQ(Window()->SelectedNode()->CategoryID, categoryId);
    }

    // Ticks as the user does: the box tells the window.
    static void Tick(TvyCheckComboBox *box, const QString &value)
    {
        box->SetValue(value);
        box->OnChange();
    }
};

TEST_P(FilterReplayEndToEnd, EntriesACategoryDoesNotShowNeverNarrowItsList)
{
    struct Case
    {
        int category;       // in front when the window is made again
        bool newDate;       // made again for a new accounting date, else after a restart
        QString expression; // the local filter of its list afterwards
    };
    const QString contract = QStringLiteral("VC_HYBH like  'OTC%'"); // every demo contract
    const Case cases[] = {
        {kContractDetails, false, contract}, {2001, false, contract},    {2001, true, contract},
        {2002, false, contract},             {3001, false, QString()},   {3002, false, QString()},
        {3002, true, QString()},             {3003, false, QString()},
    };
    const QDate today = QDate::currentDate();
    // The demo books' first day: opening flows and fund changes of every set.
    const QDate firstDay = today.addMonths(-3);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + (c.newDate ? " new date" : " restart"));
        FMain->SetAccountDate(today);
        FBoxes.Clear();
        // Set 1 over the demo period; in the contract details option type 1 and every
        // counterparty of set 1 unticked, a contract number typed.
        Select(kContractDetails);
        Window()->vycbbZT->SetValue(QStringLiteral("1"));
        Window()->dtpBegin->SetDate(today.addMonths(-4));
        Window()->dtpEnd->SetDate(today);
        Window()->vycbbZTChange();
        Tick(Window()->cbbQQLX, QStringLiteral("2,3"));
        Tick(Window()->cbbJYDSF, QStringLiteral("A001"));
        Window()->edtHYBH->setText(QStringLiteral("OTC"));
        ASSERT_NO_FATAL_FAILURE(Select(c.category));

        if (c.newDate) {
            FMain->SetAccountDate(firstDay);
        } else {
            FMain.reset();
            ASSERT_NO_FATAL_FAILURE(OpenBusinessWindow(HostsBook));
        }
        ASSERT_EQ(Window()->SelectedNode()->CategoryID, c.category);
        EXPECT_EQ(FBoxes.Count(), 0) << FBoxes.Last().Text.toStdString();
        EXPECT_EQ(Window()->cbbQQLX->Value(), QStringLiteral("2,3")) << "the entries are kept";
        EXPECT_EQ(Window()->cbbJYDSF->Value(), QStringLiteral("A001"));
        EXPECT_EQ(Window()->edtHYBH->text(), QStringLiteral("OTC"));
        TADODataSet *data = Window()->CurrentFrame()->dsData->DataSet();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ((data->Filtered() ? data->Filter() : QString()).toStdString(), c.expression.toStdString());
        if (c.category == kContractDetails)
            continue; // its service reads the counterparties and option types itself
        const int shown = data->RecordCount();
        data->SetFilter(QString());
        EXPECT_GT(shown, 0) << "the demo books have records of every kind in the period";
        EXPECT_EQ(shown, data->RecordCount()) << "no row hidden";
    }
}

CWQQ_INSTANTIATE_BACKENDS(FilterReplayEndToEnd);

} // namespace
