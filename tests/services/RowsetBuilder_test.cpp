/*
 * Feeds the same rows to TRowsetBuilder and to a TRecordSet written by WriteRowsetXml, reads both
 * documents back with ReadRowsetXml, and expects equal field types and texts. The builder takes
 * raw values, with amounts as whole hundredths, while the record set takes finished text, so the
 * loop converts each value by hand. Two bad values at the end must make the builder throw.
 */
#include "EServiceError.h"
#include "RowsetXml.h"
#include "TRecordSet.h"
#include "TRowsetBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The direct writer against the record set's own writer: the plug-in reads the same records.
TEST(RowsetBuilder, WritesWhatTheRecordSetWriterWrites)
{
    // The rows cover the limits of a 32-bit integer, markup and line breaks in text, empty and
    // null values, and amounts of 18 digits, the most that the ftBCD field declared below holds.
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
            // A null is left unset in the record set, and the builder's null must read back the
            // same way.
            if (row[f].isNull())
                continue;
            QString text = row[f].toString();
            if (f == 2)
                text += QStringLiteral("T00:00:00");
            // 123456 becomes "1234" and "56". The remainder of a negative number is negative in
            // C++, so abs keeps a second minus sign out of the decimals.
            if (f >= 3)
                text = QString::number(row[f].toLongLong() / 100) + u'.'
                    + QStringLiteral("%1").arg(std::abs(row[f].toLongLong() % 100), 2, 10, QLatin1Char('0'));
            // Between -99 and -1 the division gives 0 and the sign is lost: -5 would read 0.05
            // without this. At -100 and below the whole part carries the sign itself.
            if (f >= 3 && row[f].toLongLong() < 0 && row[f].toLongLong() > -100)
                text.prepend(u'-');
            ASSERT_TRUE(expected.SetFieldText(record, f, text.toStdString())) << text.toStdString();
        }
    }
    QString error;
    // Both documents go through the same reader, so the values are compared and not the bytes of
    // the XML.
    const auto written = ReadRowsetXml(builder.Xml(), &error);
    const auto general = ReadRowsetXml(WriteRowsetXml(expected), &error);
    ASSERT_TRUE(written) << error.toStdString();
    ASSERT_TRUE(general);
    ASSERT_EQ(written->RecordCount(), general->RecordCount());
    for (int f = 0; f < general->FieldCount(); ++f) {
        EXPECT_EQ(written->FieldDef(f).DataType, general->FieldDef(f).DataType);
        for (int position = 1; position <= general->RecordCount(); ++position)
            EXPECT_EQ(written->TextAt(position, f), general->TextAt(position, f)) << f << ":" << position;
    }

    EXPECT_THROW(builder.Append({qint64(1) << 40}), EServiceError) << "no 32-bit integer";
    // 2024-02-29 is accepted above because 2024 is a leap year; the 30th does not exist in any
    // year.
    EXPECT_THROW(builder.Append({1, QString(), QStringLiteral("2024-02-30")}), EServiceError) << "no day";
}

} // namespace
