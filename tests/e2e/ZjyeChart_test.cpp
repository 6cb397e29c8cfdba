#include "E2eFixture.h"
#include "TADODataSet.h"
#include "TDataSource.h"
#include "TField.h"
#include "TZjyeChart.h"
#include "vyZjyeList.h"


#include <map>
#include <ostream>

namespace {

// The balance list over the real services on fresh demo books; on PostgreSQL when
// CWQQ_TEST_PG_URL names a server, in a schema of its own.
class ZjyeChartEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override { Start(GetParam(), {.Window = false}); }
};

// The service's dates and decimals reach the chart: a point per date of the period, the last
// one holding every counterparty's last balance.
TEST_P(ZjyeChartEndToEnd, DemoBalancesAreChartedPerDate)
{
    const QDate last = QDate::currentDate();
    const QDate first = last.addMonths(-3);
    TZjyeList list(nullptr, [&](QString &document) {
        document = QStringLiteral(R"(<param ZTBH="1" StartDate="%1" EndDate="%2"/>)")
                       .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
        return true;
    });
    list.RefreshCurrent();
    list.NacChart->trigger();
    const TADODataSet *rows = list.dsData->DataSet();
    ASSERT_GT(rows->RecordCount(), 0);
    const std::vector<TZjyeBalance> &shown = list.ZjyeChart->Shown();
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].Date >= first && shown[i].Date <= last) << shown[i].Date.toString().toStdString();
        if (i > 0) {
            EXPECT_LT(shown[i - 1].Date, shown[i].Date);
        }
    }

    std::map<QString, std::pair<QDate, qint64>> lastMargin; // per counterparty, in cents
    for (int recNo = 1; recNo <= rows->RecordCount(); ++recNo) {
        const QDate day = rows->FieldByName(QStringLiteral("D_RQ"))->ValueAt(recNo).toDate();
        auto &entry = lastMargin[rows->FieldByName(QStringLiteral("VC_JYDSF"))->ValueAt(recNo).toString()];
        if (day >= entry.first)
            entry = {day, qRound64(rows->FieldByName(QStringLiteral("EN_BZJ"))->ValueAt(recNo).toDouble() * 100)};
    }
    qint64 expected = 0;
    for (const auto &entry : lastMargin)
        expected += entry.second.second;
    EXPECT_EQ(qRound64(shown.back().Margin * 100), expected);
    EXPECT_FALSE(list.ZjyeChart->Title().startsWith(QLatin1Char('1'))) << "the account set by its name";
    EXPECT_EQ(FBoxes.Count(), 0);
}

CWQQ_INSTANTIATE_E2E_BACKENDS(ZjyeChartEndToEnd);

} // namespace
