/*
 * Builds a record set from a field list and rows of values, then turns it into rowset XML and a
 * service answer, each function resting on the one before.
 */
#include "RowsetBuilder.h"

#include "RowsetXml.h"
#include "TRecordSet.h"

#include <gtest/gtest.h>

namespace TestKit {

std::shared_ptr<TRecordSet> MakeRecordSet(const QVector<TFieldDef> &fields, const QVector<QVariantList> &rows)
{
    auto rs = std::make_shared<TRecordSet>();
    for (const TFieldDef &field : fields)
        rs->AddField(field);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList &row = rows[r];
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
        // loop below therefore stops at the shorter of row and field list.
        EXPECT_EQ(row.size(), fields.size()) << "row " << r << " of the test table";
        const TBookmark record = rs->AppendRecord();
        for (qsizetype f = 0; f < qMin(row.size(), fields.size()); ++f) {
            EXPECT_TRUE(rs->SetValue(record, int(f), row[f]))
                << "row " << r << ": field " << fields[f].Name.toStdString() << " does not take "
                << row[f].toString().toStdString();
        }
    }
    // Hands the set over standing on its first record.
    rs->MoveFirst();
    return rs;
}

QString MakeRowsetXml(const QVector<TFieldDef> &fields, const QVector<QVariantList> &rows)
{
    return WriteRowsetXml(*MakeRecordSet(fields, rows));
}

ServiceAnswer RowsetAnswer(const QVector<TFieldDef> &fields, const QVector<QVariantList> &rows)
{
    return {0, MakeRowsetXml(fields, rows), QString()};
}

} // namespace TestKit
