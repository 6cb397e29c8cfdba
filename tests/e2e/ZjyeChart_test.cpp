#include "MessageBoxRecorder.h"
#include "TADODataSet.h"
#include "TBusinessServices.h"
#include "TDataSource.h"
#include "TDatabaseLocation.h"
#include "TDemoPasswords.h"
#include "TField.h"
#include "THostSession.h"
#include "TSqlSession.h"
#include "TZjyeChart.h"
#include "vyZjyeList.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

enum class TBackend { SQLite, PostgreSQL };

void PrintTo(TBackend backend, std::ostream *os)
{
    *os << (backend == TBackend::SQLite ? "SQLite" : "PostgreSQL");
}

// The balance list over the real services on fresh demo books; on PostgreSQL when
// CWQQ_TEST_PG_URL names a server, in a schema of its own.
class ZjyeChartEndToEnd : public ::testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        QString db;
        if (GetParam() == TBackend::PostgreSQL) {
            FBaseUrl = qEnvironmentVariable("CWQQ_TEST_PG_URL");
            if (FBaseUrl.isEmpty())
                GTEST_SKIP() << "CWQQ_TEST_PG_URL is not set";
            FSchema = QStringLiteral("e2e_%1").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                                   QLatin1Char('0'));
            db = FBaseUrl + QStringLiteral("?schema=") + FSchema;
        } else {
            ASSERT_TRUE(FFolder.isValid());
            db = FFolder.filePath(QStringLiteral("books.sqlite"));
        }
        QString error;
        ASSERT_TRUE(FSession.Open(db, error)) << error.toStdString();
        QMap<QString, QString> passwords;
        for (const QString &code : TBusinessServices::DemoUserCodes())
            passwords.insert(code, TDemoPasswords::Generate());
        ASSERT_TRUE(FSession.SeedDemoData(passwords, error)) << error.toStdString();
        ASSERT_TRUE(FSession.Login(QStringLiteral("zhangsan"), passwords.value(QStringLiteral("zhangsan")), error))
            << error.toStdString();
        FSession.Register();
    }

    void TearDown() override
    {
        if (FSchema.isEmpty())
            return;
        TDatabaseLocation location;
        QString error;
        ASSERT_TRUE(TDatabaseLocation::Parse(FBaseUrl, location, error));
        auto session = TSqlSession::Open(location, error);
        ASSERT_TRUE(session) << error.toStdString();
        session->Exec(QStringLiteral("SET client_min_messages TO warning"));
        session->Exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(FSchema));
    }

    QTemporaryDir FFolder;
    QString FBaseUrl;
    QString FSchema;
    THostSession FSession;
    TestKit::MessageBoxRecorder FBoxes;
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

INSTANTIATE_TEST_SUITE_P(Backends, ZjyeChartEndToEnd, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const ::testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL");
                         });

} // namespace
