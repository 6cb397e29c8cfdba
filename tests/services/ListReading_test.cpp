#include "EServiceError.h"
#include "ServicesFixture.h"
#include "TRowsetBuilder.h"
#include "TSqlRows.h"

#include <QDate>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

class ListReading : public ServicesTest
{
protected:
    // Flows of both kinds over 2031 on all four sets, stored in an order that is not the
    // list's: dates scattered against the ids, several rows on one date and set, texts that
    // need escaping or are not ASCII, some never verified.
    void StoreFlows(int count)
    {
        const auto direct = Direct();
        for (int i = 0; i < count; ++i) {
            const bool settlement = i % 5 == 0;
            const QString date = QDate(2031, 1, 1).addDays(i * 37 % 365).toString(Qt::ISODate);
            const QVariant verifier = i % 3 ? QVariant(QStringLiteral("lisi")) : QVariant(QMetaType::fromType<QString>());
            direct->Exec(QStringLiteral("INSERT INTO option_flow (vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_ljgz, en_gzzz,"
                                        " en_qqsz, en_jscb, en_jsje, vc_jskjszh, vc_qljszzh, vc_llr, d_xgsj, vc_fhr, l_clbz, state)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {settlement ? QStringLiteral("JS") : QStringLiteral("GZ"), 1 + i * 7 % 4, date, QStringLiteral("A00%1").arg(1 + i % 4),
                          QString::number(1 + i % 3), i % 4 ? QStringLiteral("HY-%1 <&\"甲\">").arg(i) : QStringLiteral("合约%1").arg(i),
                          qint64(i) * 100003 - 5000000, -i, i % 7 - 3, qint64(i) * 99991, i * 11, -i * 13, QStringLiteral("1"),
                          QStringLiteral("2"), QStringLiteral("zhangsan"), QStringLiteral("2031-06-01T08:00:00Z"), verifier, 1 + i % 2,
                          verifier.isNull() ? 0 : 1});
        }
    }

    // Each flow of 2031 stored again, times over: enough rows for a list read in pieces.
    void DoubleFlows(int times)
    {
        const auto direct = Direct();
        const QString columns = QStringLiteral("vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_ljgz, en_gzzz, en_qqsz, en_jscb,"
                                               " en_jsje, vc_jskjszh, vc_qljszzh, vc_llr, d_xgsj, vc_fhr, l_clbz, state");
        for (int time = 0; time < times; ++time)
            direct->Exec(QStringLiteral("INSERT INTO option_flow (%1) SELECT %1 FROM option_flow WHERE d_rq LIKE '2031-%'").arg(columns));
    }

    // The valuation list as the database orders it, written the way every other list reads.
    QString ValuationsOrderedByTheDatabase(const QString &sets, const QString &begin, const QString &end)
    {
        TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("d_rq"), TWireType::Date},
                             {QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_jydsf"), TWireType::Text},
                             {QStringLiteral("vc_qqlx"), TWireType::Text}, {QStringLiteral("vc_hybh"), TWireType::Text},
                             {QStringLiteral("en_qqcb"), TWireType::Amount}, {QStringLiteral("en_ljgz"), TWireType::Amount},
                             {QStringLiteral("en_gzzz"), TWireType::Amount}, {QStringLiteral("en_qqsz"), TWireType::Amount},
                             {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                             {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer},
                             {QStringLiteral("l_version"), TWireType::Integer}});
        QVariantList values;
        for (const QString &set : sets.split(QLatin1Char(',')))
            values.append(set.toInt());
        const auto direct = Direct();
        QSqlQuery query = direct->Exec(
            QStringLiteral("SELECT f.l_bh, f.d_rq, f.l_ztbh, f.vc_jydsf, f.vc_qqlx, f.vc_hybh, f.en_qqcb, f.en_ljgz, f.en_gzzz, f.en_qqsz,"
                           " f.vc_llr, f.vc_fhr, f.l_clbz, f.state, f.l_version FROM option_flow f WHERE f.vc_ywlx = 'GZ'"
                           " AND f.l_ztbh IN (%1) AND f.d_rq BETWEEN ? AND ? ORDER BY f.d_rq, f.l_ztbh, f.l_bh")
                .arg(TSqlSession::Placeholders(values.size())),
            values + QVariantList{begin, end});
        rows.AppendAll(query);
        return rows.Xml();
    }

    std::vector<qint64> SettlementIdsOrderedByTheDatabase(const QString &begin, const QString &end)
    {
        const auto direct = Direct();
        QSqlQuery query = direct->Exec(QStringLiteral("SELECT l_bh FROM option_flow WHERE vc_ywlx = 'JS' AND d_rq BETWEEN ? AND ?"
                                                      " ORDER BY d_rq, l_ztbh, l_bh"),
                                       {begin, end});
        std::vector<qint64> ids;
        while (query.next())
            ids.push_back(query.value(0).toLongLong());
        return ids;
    }

    std::vector<qint64> ListedIds(const QString &params)
    {
        const auto rs = Rows("CWQQ_GZLS_List", params);
        std::vector<qint64> ids;
        for (int position = 1; rs && position <= rs->RecordCount(); ++position)
            ids.push_back(Text(rs, position, "l_bh").toLongLong());
        return ids;
    }

    static QString ListDoc(const char *kind, const QString &sets, const QString &begin, const QString &end)
    {
        return Doc({{"ztbh", sets}, {"begindate", begin}, {"enddate", end}, {"ywlx", QString::fromLatin1(kind)}});
    }
};

// The list reads the table whole for a wide range and through the index for a narrow one,
// and orders the rows itself: either way its text is the one the database's ORDER BY gives.
TEST_P(ListReading, ListsAreTheDatabasesOrderedRowsWhicheverWayTheTableIsRead)
{
    StoreFlows(400);
    LoginAs("lisi");
    const struct { const char *Sets; const char *Begin; const char *End; } cases[] = {
        {"1,2,3,4", "2031-01-01", "2031-12-31"}, // everything: read whole on SQLite
        {"4,2", "2031-01-01", "2031-12-31"},
        {"3", "2031-05-01", "2031-05-07"}, // a few rows: through the index
        {"1", "2031-02-10", "2031-02-10"},
        {"1,2,3,4", "2032-01-01", "2032-12-31"}, // none
    };
    for (const auto &c : cases) {
        const QString sets = QString::fromLatin1(c.Sets), begin = QString::fromLatin1(c.Begin), end = QString::fromLatin1(c.End);
        ASSERT_EQ(Call("CWQQ_GZLS_List", ListDoc("GZ", sets, begin, end)), 0) << error_.toStdString();
        EXPECT_EQ(data_, ValuationsOrderedByTheDatabase(sets, begin, end)) << c.Sets << " " << c.Begin << " " << c.End;
    }
    EXPECT_EQ(ListedIds(ListDoc("JS", QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31"))),
              SettlementIdsOrderedByTheDatabase(QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31")));
    EXPECT_EQ(ListedIds(ListDoc("JS", QStringLiteral("1,2,3,4"), QStringLiteral("2031-03-01"), QStringLiteral("2031-03-09"))),
              SettlementIdsOrderedByTheDatabase(QStringLiteral("2031-03-01"), QStringLiteral("2031-03-09")));
}

// A long list is read in pieces side by side, each on a connection of its own, and is the
// database's ordered rows all the same; while another workstation holds SQLite's write lock it
// is read as one statement.
TEST_P(ListReading, ALongListReadInPiecesIsTheDatabasesOrderedRows)
{
    StoreFlows(300);
    DoubleFlows(8);
    LoginAs("lisi");
    for (const bool locked : {false, true}) {
        const auto writer = Direct();
        if (locked)
            writer->Begin();
        ASSERT_EQ(Call("CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31"))), 0)
            << error_.toStdString();
        EXPECT_EQ(data_, ValuationsOrderedByTheDatabase(QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31")))
            << "locked " << locked;
        if (locked)
            writer->Rollback();
    }
    // A value refused in one piece refuses the list; the session lists again at once.
    Direct()->Exec(QStringLiteral("UPDATE option_flow SET d_rq = '2031-02-30' WHERE l_bh = (SELECT max(l_bh) FROM option_flow WHERE vc_ywlx = 'GZ')"));
    ExpectRefused("CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31")),
                  QStringLiteral("2031-02-30"));
    ASSERT_EQ(Call("CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-03-01"), QStringLiteral("2031-12-31"))), 0)
        << error_.toStdString();
    EXPECT_EQ(data_, ValuationsOrderedByTheDatabase(QStringLiteral("1,2,3,4"), QStringLiteral("2031-03-01"), QStringLiteral("2031-12-31")));
}

// A stored value the wire cannot carry refuses the list at its first row, the rest unread;
// the connection is left free, and the next list is answered.
TEST_P(ListReading, AListRefusedMidwayLeavesTheConnectionUsable)
{
    StoreFlows(50);
    Direct()->Exec(QStringLiteral("UPDATE option_flow SET d_rq = '2031-02-30' WHERE l_bh = (SELECT min(l_bh) FROM option_flow WHERE vc_ywlx = 'GZ')"));
    LoginAs("lisi");
    ExpectRefused("CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31")),
                  QStringLiteral("2031-02-30"));
    ASSERT_EQ(Call("CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-03-01"), QStringLiteral("2031-12-31"))), 0)
        << error_.toStdString();
    EXPECT_EQ(data_, ValuationsOrderedByTheDatabase(QStringLiteral("1,2,3,4"), QStringLiteral("2031-03-01"), QStringLiteral("2031-12-31")));
}

// The client library's values are what Qt's driver gives: numbers, texts, nulls; a '?'
// inside quotes stays text; a failing statement is the session's error.
TEST_P(ListReading, RowsReadThroughTheClientLibraryHoldTheStoredValues)
{
    const auto direct = Direct();
    const auto rows = direct->Rows(QStringLiteral("SELECT ?, 'a?b', ?, NULL, '12', '1.5', ? FROM account_set WHERE l_ztbh = ?"),
                                   {qint64(1) << 40, QStringLiteral("合约 \"x\""), QVariant(QMetaType::fromType<QString>()), 2});
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->Integer(0), qint64(1) << 40);
    EXPECT_EQ(rows->Text(1), "a?b");
    EXPECT_EQ(rows->Text(2), QStringLiteral("合约 \"x\"").toStdString());
    EXPECT_TRUE(rows->IsNull(3));
    EXPECT_TRUE(rows->IsNull(6));
    EXPECT_FALSE(rows->IsNull(4));
    EXPECT_EQ(rows->Integer(4), 12);
    EXPECT_EQ(rows->Integer(5), std::nullopt);
    EXPECT_EQ(rows->Integer(2), std::nullopt);
    EXPECT_FALSE(rows->Next());
    EXPECT_THROW(direct->Rows(QStringLiteral("SELECT no_such_column FROM account_set")), EServiceError);
}

// Bytes a SQLite book holds as text that are no UTF-8 reach the list as Qt reads them, and
// the rest of the list is unharmed: the writer knows each row's length before it writes it.
TEST_P(ListReading, StoredBytesThatAreNoUtf8AreListedAsQtReadsThem)
{
    if (GetParam() == TBackend::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL keeps only valid UTF-8";
    StoreFlows(300);
    DoubleFlows(8);
    const auto direct = Direct();
    direct->Exec(QStringLiteral("UPDATE option_flow SET vc_hybh = CAST(x'41e4b842ffff43' AS TEXT) WHERE l_bh % 997 = 0"));
    LoginAs("lisi");
    const auto rs = Rows("CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31")));
    ASSERT_TRUE(rs) << error_.toStdString();
    EXPECT_FALSE(data_.contains(QChar(0))) << "a gap between pieces";
    EXPECT_EQ(rs->RecordCount(), direct->Scalar(QStringLiteral("SELECT count(*) FROM option_flow WHERE vc_ywlx = 'GZ' AND d_rq LIKE '2031-%'")).toInt());
    int broken = 0;
    for (int position = 1; position <= rs->RecordCount(); ++position) {
        const QString number = Text(rs, position, "vc_hybh");
        if (Text(rs, position, "l_bh").toLongLong() % 997 == 0) {
            EXPECT_EQ(number, QString::fromUtf8("A\xe4\xb8" "B\xff\xff" "C")) << position;
            ++broken;
        } else {
            EXPECT_FALSE(number.contains(QChar::ReplacementCharacter)) << position;
        }
    }
    EXPECT_GT(broken, 20);
}

// The lists answer in UTF-8 for the plug-in to read as they come: byte for byte the text the
// text form answers, written in pieces, with Chinese, characters outside the BMP, entities and
// stored bytes that are no UTF-8; the other answers come in UTF-8 the same way.
TEST_P(ListReading, TheUtf8AnswerIsTheTextsBytes)
{
    StoreFlows(300);
    DoubleFlows(8);
    const auto direct = Direct();
    direct->Exec(QStringLiteral("UPDATE option_flow SET vc_hybh = ? WHERE l_bh % 13 = 0"), {QStringLiteral("\U0001F600合约&<\"'>")});
    LoginAs("lisi");
    const QString item = Doc({{"id", direct->Scalar(QStringLiteral("SELECT min(l_bh) FROM option_flow WHERE l_bh % 13 = 0")).toString()}});
    const std::pair<const char *, QString> calls[] = {
        {"CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31"))},
        {"CWQQ_GZLS_List", ListDoc("JS", QStringLiteral("1,3"), QStringLiteral("2031-02-01"), QStringLiteral("2031-02-01"))},
        {"CWQQ_KCLS_List", Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-01-01")}, {"enddate", QStringLiteral("2031-12-31")}})},
        {"CWQQ_GZLS_ITEM", item},
    };
    QByteArray list;
    QString error;
    ASSERT_EQ(services_->CallUtf8(QString::fromLatin1(calls[0].first), calls[0].second, list, error), 0) << error.toStdString();
    EXPECT_TRUE(list == ValuationsOrderedByTheDatabase(QStringLiteral("1,2,3,4"), QStringLiteral("2031-01-01"), QStringLiteral("2031-12-31")).toUtf8())
        << "the UTF-16 writer's text, to the byte";
    // Qt's SQLite driver reads bytes that are no UTF-8 its own way: from here on only the
    // service's two forms are compared.
    if (GetParam() == TBackend::SQLite)
        direct->Exec(QStringLiteral("UPDATE option_flow SET vc_hybh = CAST(x'41e4b842ffff43' AS TEXT) WHERE l_bh % 997 = 0"));
    for (const auto &[service, params] : calls) {
        QByteArray utf8 = "stale";
        const int result = services_->CallUtf8(QString::fromLatin1(service), params, utf8, error);
        ASSERT_EQ(result, 0) << service << ": " << error.toStdString();
        ASSERT_EQ(Call(service, params), result) << service;
        EXPECT_FALSE(data_.isEmpty()) << service;
        EXPECT_EQ(utf8, data_.toUtf8()) << service;
        EXPECT_EQ(QString::fromUtf8(utf8), data_) << service;
    }
    ASSERT_TRUE(data_.contains(QStringLiteral("\U0001F600合约&amp;&lt;&quot;'&gt;"))) << "the item shows the stored name";
    if (GetParam() == TBackend::SQLite) {
        ASSERT_EQ(services_->CallUtf8(QString::fromLatin1(calls[0].first), calls[0].second, list, error), 0);
        EXPECT_TRUE(list.contains(QString::fromUtf8("A\xe4\xb8" "B\xff\xff" "C").toUtf8())) << "as Qt's decoder reads them";
    }

    QByteArray utf8 = "stale";
    EXPECT_LT(services_->CallUtf8(QStringLiteral("CWQQ_GZLS_List"), ListDoc("XX", QStringLiteral("1"), QStringLiteral("2031-01-01"),
                                                                             QStringLiteral("2031-12-31")),
                                  utf8, error),
              0);
    EXPECT_TRUE(utf8.isEmpty()) << "a refused list answers nothing";
    EXPECT_FALSE(error.isEmpty());
}

CWQQ_INSTANTIATE_BACKENDS(ListReading);

// Ordered rows come out as their columns sort them, nulls first, whatever the order they
// came in; the text is the unordered writer's for the rows appended in that order.
TEST(RowsetBuilderOrder, RowsComeOutInTheOrderOfTheirColumns)
{
    const QVariant null;
    const QVector<QVector<QVariant>> sorted = {
        {null, 5, QStringLiteral("第一")},
        {QStringLiteral("2024-01-31"), null, QStringLiteral("a&b")},
        {QStringLiteral("2024-01-31"), std::numeric_limits<qint32>::min(), QStringLiteral("\t")},
        {QStringLiteral("2024-01-31"), -1, null},
        {QStringLiteral("2024-01-31"), 7, QStringLiteral("x")},
        {QStringLiteral("2024-02-01"), -8, QStringLiteral("合约<1>")},
        {QStringLiteral("2025-01-01"), std::numeric_limits<qint32>::max(), QStringLiteral("y")},
    };
    const auto builder = [] {
        return TRowsetBuilder({{QStringLiteral("d_rq"), TWireType::Date}, {QStringLiteral("l_bh"), TWireType::Integer},
                               {QStringLiteral("vc_mc"), TWireType::Text}});
    };
    TRowsetBuilder expected = builder();
    for (const auto &row : sorted)
        expected.Append(row);
    QVector<QVector<QVariant>> shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
    TRowsetBuilder ordered = builder();
    ordered.OrderBy({0, 1});
    for (const auto &row : shuffled)
        ordered.Append(row);
    EXPECT_EQ(ordered.Xml(), expected.Xml());
}

} // namespace
