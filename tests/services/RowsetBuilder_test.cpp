/*
 * Tests TRowsetBuilder against two independent references. The first test feeds the same rows to
 * the builder and to a TRecordSet, parses both outputs with ReadRowsetXml and compares types and
 * texts, so differences in layout alone do not matter. The second builds the expected XML by hand
 * and compares it character for character, then byte for byte through the TRowsetText that
 * Utf8Text gives. Both rely on column indexes, which follow the order of the columns given to the
 * constructor.
 */
#include "EServiceError.h"
#include "RowsetXml.h"
#include "TRecordSet.h"
#include "TRowsetBuilder.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The direct writer against the record set's own writer: the plug-in reads the same records.
TEST(RowsetBuilder, WritesWhatTheRecordSetWriterWrites)
{
    // Amount and float values are whole hundredths, so 123456 stands for 1234.56. The rows cover
    // both 32-bit limits, 18-digit amounts of either sign, negatives smaller than one unit, and a
    // record with no values at all.
    const QVector<QVector<QVariant>> rows = {
        {1, QStringLiteral("中信证券 A&B <\"x\"> 'q'\n\t第二行"), QStringLiteral("2024-02-29"), 123456, -5},
        {std::numeric_limits<qint32>::max(), QString(), QVariant(), qint64(999999999999999999), qint64(-1)},
        {std::numeric_limits<qint32>::min(), QStringLiteral(""), QStringLiteral("1900-01-01"),
         qint64(-999999999999999999), 0},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    TRowsetBuilder builder({{QStringLiteral("l_bh"), TWireType::Integer},
                            {QStringLiteral("vc_mc"), TWireType::Text},
                            {QStringLiteral("d_rq"), TWireType::Date},
                            {QStringLiteral("en_je"), TWireType::Amount},
                            {QStringLiteral("en_f"), TWireType::Float}});
    // The fields must be added in the builder's column order, because the loops below use one
    // index f for the row, the record and both results.
    TRecordSet expected;
    expected.AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    expected.AddField({QStringLiteral("vc_mc"), TFieldType::ftWideString, 255});
    expected.AddField({QStringLiteral("d_rq"), TFieldType::ftDateTime});
    expected.AddField({QStringLiteral("en_je"), TFieldType::ftBCD, 0, 18, 2});
    expected.AddField({QStringLiteral("en_f"), TFieldType::ftFloat});
    for (const auto &row : rows) {
        builder.Append(row);
        const TBookmark record = expected.AppendRecord();
        for (int f = 0; f < row.size(); ++f) {
            // An absent value is never set, so the field stays as AppendRecord left it.
            if (row[f].isNull())
                continue;
            QString text = row[f].toString();
            if (f == 2)
                text += QStringLiteral("T00:00:00");
            // Division and remainder split the hundredths: 123456 gives 1234 and 56. The remainder
            // is padded to two digits, so 5 becomes 05.
            if (f >= 3)
                text = QString::number(row[f].toLongLong() / 100) + u'.'
                    + QStringLiteral("%1").arg(std::abs(row[f].toLongLong() % 100), 2, 10, QLatin1Char('0'));
            // Integer division turns -5 into 0 and loses the sign, so it is put back here to give
            // -0.05. From -100 downwards the quotient carries its own sign.
            if (f >= 3 && row[f].toLongLong() < 0 && row[f].toLongLong() > -100)
                text.prepend(u'-');
            ASSERT_TRUE(expected.SetFieldText(record, f, text.toStdString())) << text.toStdString();
        }
    }
    QString error;
    const auto written = ReadRowsetXml(builder.Xml(), &error);
    const auto general = ReadRowsetXml(WriteRowsetXml(expected), &error);
    ASSERT_TRUE(written) << error.toStdString();
    ASSERT_TRUE(general);
    // Must hold before the loop, which reads both sets at the same positions. Positions count from
    // 1, fields from 0.
    ASSERT_EQ(written->RecordCount(), general->RecordCount());
    for (int f = 0; f < general->FieldCount(); ++f) {
        EXPECT_EQ(written->FieldDef(f).DataType, general->FieldDef(f).DataType);
        for (int position = 1; position <= general->RecordCount(); ++position)
            EXPECT_EQ(written->TextAt(position, f), general->TextAt(position, f)) << f << ":" << position;
    }

    EXPECT_THROW(builder.Append({qint64(1) << 40}), EServiceError) << "no 32-bit integer";
    EXPECT_THROW(builder.Append({1, QString(), QStringLiteral("2024-02-30")}), EServiceError) << "no day";
}

// A list long enough to be written in several pieces side by side is the one text a single
// writer gives: every row once, in order, whatever its length in UTF-16 or UTF-8 (Chinese, a
// character outside the BMP, entities, absent values); its UTF-8 is that text's bytes, whole
// or each piece written apart, a chunk at a time, where its start says.
TEST(RowsetBuilder, ALongListIsWrittenAsOneTextInOrder)
{
    const auto builder = [] {
        return TRowsetBuilder({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("vc_mc"), TWireType::Text},
                               {QStringLiteral("d_rq"), TWireType::Date}});
    };
    // The closing tags are cut from an empty rowset, rows are added after its header, and the tags
    // go back on for each comparison.
    const QString tail = QStringLiteral("</rs:data>\n</xml>\n");
    QString expected = builder().Xml();
    ASSERT_TRUE(expected.endsWith(tail));
    EXPECT_EQ(builder().Utf8Text().Whole(), expected.toUtf8()) << "no rows";
    expected.chop(tail.size());
    // Must stay large enough for the text to split, since the checks below need more than one
    // piece.
    const int count = 70000;
    // Gives the raw name and its escaped form in XML. Every fourth id, from 2 on, has no name, and
    // its row must then lack the attribute altogether.
    const auto name = [](int id) {
        switch (id % 4) {
        case 0: return std::pair(QStringLiteral("合约%1 A&B").arg(id), QStringLiteral("合约%1 A&amp;B").arg(id));
        case 1: return std::pair(QStringLiteral("\U0001F600<%1>").arg(id), QStringLiteral("\U0001F600&lt;%1&gt;").arg(id));
        case 2: return std::pair(QString(), QString());
        default: return std::pair(QString::number(id), QString::number(id));
        }
    };
    // Dates repeat every 1000 ids, so each day is shared by 70 rows and the second order column
    // matters.
    const auto day = [](int id) { return QDate(2020, 1, 1).addDays(id % 1000).toString(Qt::ISODate); };
    TRowsetBuilder ordered = builder();
    ordered.OrderBy({2, 0});
    // Appended from the highest id down, so the expected order can only come from sorting.
    for (int id = count; id > 0; --id)
        ordered.Append({id, name(id).first.isNull() ? QVariant() : QVariant(name(id).first), day(id)});
    std::vector<int> ids(count);
    std::iota(ids.begin(), ids.end(), 1);
    // A stable sort of ascending ids by day equals ordering by day, then id: 1000, 2000 up to
    // 70000, then 1, 1001 and so on.
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return a % 1000 < b % 1000; });
    for (const int id : ids) {
        expected += QStringLiteral("<z:row l_bh=\"%1\"").arg(id);
        if (!name(id).second.isNull())
            expected += QStringLiteral(" vc_mc=\"%1\"").arg(name(id).second);
        expected += QStringLiteral(" d_rq=\"%1T00:00:00\"/>\n").arg(day(id));
    }
    EXPECT_EQ(ordered.Xml(), expected + tail);
    const QByteArray utf8 = (expected + tail).toUtf8();
    // Utf8Text is called on the builder as an rvalue, so Xml has to be compared first and ordered
    // is not used again.
    const TRowsetText text = std::move(ordered).Utf8Text();
    EXPECT_EQ(text.Whole(), utf8);
    ASSERT_GT(text.Pieces(), 1);
    // The start one past the last piece is the length of the whole text.
    ASSERT_EQ(text.PieceStart(text.Pieces()), utf8.size());
    constexpr qsizetype kChunk = 4096;
    QByteArray joined;
    for (int piece = 0; piece < text.Pieces(); ++piece) {
        EXPECT_EQ(joined.size(), text.PieceStart(piece));
        std::string chunk;
        // The callback copies the chunk without emptying it, so WritePiece must do that between
        // calls and must also hand over the last, partly filled chunk.
        text.WritePiece(piece, kChunk, chunk, [&] {
            EXPECT_LE(chunk.size(), std::size_t(kChunk));
            joined.append(chunk.data(), qsizetype(chunk.size()));
            return true;
        });
    }
    EXPECT_TRUE(joined == utf8);
    int handed = 0;
    std::string chunk;
    // Returns true once, then false. A count of 2 shows that piece 1 fills more than one chunk and
    // that nothing is handed over after the refusal.
    text.WritePiece(1, kChunk, chunk, [&] { return ++handed < 2; });
    EXPECT_EQ(handed, 2) << "stopped when told";

    // Rows whose order columns agree keep the order they came in, across runs sorted apart.
    TRowsetBuilder byDay = builder();
    byDay.OrderBy({2});
    for (int id = count; id > 0; --id)
        byDay.Append({id, QVariant(), day(id)});
    std::vector<int> appended(count);
    // Filling through reverse iterators gives 70000 down to 1, the order of the appends. The first
    // day must therefore run 70000, 69000 down to 1000, the opposite of the test above.
    std::iota(appended.rbegin(), appended.rend(), 1);
    std::stable_sort(appended.begin(), appended.end(), [](int a, int b) { return a % 1000 < b % 1000; });
    QString byDayExpected = builder().Xml();
    byDayExpected.chop(tail.size());
    for (const int id : appended)
        byDayExpected += QStringLiteral("<z:row l_bh=\"%1\" d_rq=\"%2T00:00:00\"/>\n").arg(id).arg(day(id));
    EXPECT_EQ(byDay.Xml(), byDayExpected + tail);
}

} // namespace
