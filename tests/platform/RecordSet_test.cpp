/*
 * Checks the in-memory record set and its parts: typed columns filled from text, the filtered and
 * sorted view, the cursor, locating, deleting and clones that share records. Most tests build
 * records through makeRecordSet, change the view or the cursor, and compare the names in view
 * order with a short string. Positions count from 1 in the view, whereas a bookmark or row id
 * names a stored record whatever the sort. Where a fast path exists, as for sorting and locating,
 * the test runs a plain method over the same data and expects the same result.
 */
#include "DecimalText.h"
#include "SortRows.h"
#include "TRecordSet.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <numeric>

#include <string>
#include <vector>

namespace {

// The value is unscaled / 10^scale: bcd(1250, 2) is 12.50.
QVariant bcd(qint64 unscaled, int scale)
{
    return QVariant::fromValue(TBcd{unscaled, scale});
}

// Precision and scale matter for the decimal fields; the other types here leave them at 0.
TFieldDef field(const char *name, TFieldType type, int precision = 0, int scale = 0)
{
    TFieldDef d;
    d.Name = QString::fromUtf8(name);
    d.DataType = type;
    d.Precision = precision;
    d.NumericScale = scale;
    return d;
}

// name, n (integer), amt (BCD 18,2), f (float); nullptr is Null.
std::shared_ptr<TRecordSet> makeRecordSet(const std::vector<std::vector<const char *>> &rows)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField(field("name", TFieldType::ftString));
    rs->AddField(field("n", TFieldType::ftInteger));
    rs->AddField(field("amt", TFieldType::ftBCD, 18, 2));
    rs->AddField(field("f", TFieldType::ftFloat));
    for (const auto &values : rows) {
        const TBookmark row = rs->AppendRecord();
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            // A nullptr skips the write, so the cell keeps the Null it was appended with; "" is
            // written and gives an empty text, which is not Null.
            if (values[i]) {
                EXPECT_TRUE(rs->SetFieldText(row, i, values[i])) << values[i];
            }
        }
    }
    // Appending is finished, so the cursor goes to the first record, where the tests expect to
    // start.
    rs->MoveFirst();
    return rs;
}

// The name column of the view, "-" for Null.
std::string names(const TRecordSet &rs)
{
    std::string out;
    for (int p = 1; p <= rs.RecordCount(); ++p) {
        out += out.empty() ? "" : " ";
        out += rs.IsNullAt(p, 0) ? "-" : rs.TextAt(p, 0).toStdString();
    }
    return out;
}

// Gives "" for a Null name as well, which the Locate test uses to recognise the record without a
// name.
std::string current(const TRecordSet &rs)
{
    return rs.Value(0).toString().toStdString();
}

// Parts loaded apart and joined read as the records loaded in one go: Null bits of parts whose
// sizes are no multiple of 64, texts at their new offsets, the view and the row ids.
TEST(RecordSet, JoinedPartsReadAsTheRecordsLoadedInOneGo)
{
    // The lists have 5, 7, 3 and 4 entries. These lengths share no factor, so a combination
    // returns after 420 rows at the earliest, more than the 325 built here, and a row joined in
    // the wrong place shows up as a difference.
    const auto rowAt = [](int n) -> std::vector<const char *> {
        static const char *texts[] = {"甲", nullptr, "", "基金𠀀", "b"};
        static const char *numbers[] = {"1", "-2", nullptr, "40000", "7", nullptr, "0"};
        static const char *amounts[] = {nullptr, "12.50", "-0.01"};
        static const char *floats[] = {"0.1", nullptr, "-2.5e-7", "3"};
        return {texts[n % 5], numbers[n % 7], amounts[n % 3], floats[n % 4]};
    };
    std::vector<std::vector<const char *>> all;
    std::vector<std::shared_ptr<TRecordSet>> parts;
    // The parts start at rows 0, 1, 64, 128, 128, 193 and 323: on a multiple of 64, beside one,
    // and once with an empty part in between.
    for (const int size : {1, 63, 64, 0, 65, 130, 2}) {
        std::vector<std::vector<const char *>> rows;
        for (int i = 0; i < size; ++i) {
            // rowAt gets the running number over all parts, so the pattern goes on across the
            // borders exactly as in the single load.
            rows.push_back(rowAt(int(all.size())));
            all.push_back(rows.back());
        }
        parts.push_back(makeRecordSet(rows));
    }
    const auto oneGo = makeRecordSet(all);
    // The first part is itself the target, so the rest is appended behind records that are already
    // there.
    const auto joined = parts.front();
    joined->AppendRecordsOf({parts.begin() + 1, parts.end()});
    ASSERT_EQ(joined->RecordCount(), oneGo->RecordCount());
    for (int p = 1; p <= oneGo->RecordCount(); ++p) {
        EXPECT_EQ(joined->RowAt(p), oneGo->RowAt(p));
        for (int f = 0; f < oneGo->FieldCount(); ++f) {
            ASSERT_EQ(joined->IsNullAt(p, f), oneGo->IsNullAt(p, f)) << p << " " << f;
            EXPECT_EQ(joined->TextAt(p, f), oneGo->TextAt(p, f)) << p << " " << f;
        }
    }
    EXPECT_EQ(parts.back()->RecordCount(), 0) << "a part keeps no records";
    // Sorting needs the joined texts and Null marks to be right together; equal keys also show
    // whether the storage order is the same.
    joined->SetSort(QStringLiteral("name DESC, n"));
    oneGo->SetSort(QStringLiteral("name DESC, n"));
    EXPECT_EQ(names(*joined), names(*oneGo));
    // Both must give out the same next row id, so the join has to advance the count of stored rows
    // too.
    EXPECT_EQ(joined->AppendRecord(), oneGo->AppendRecord());

    // A part whose fields differ is refused with an exception.
    auto other = std::make_shared<TRecordSet>();
    other->AddField(field("name", TFieldType::ftInteger));
    EXPECT_THROW(joined->AppendRecordsOf({other}), EDatabaseError);
}

TEST(RecordSet, SortByKeysIsStableWithNullsFirstAscending)
{
    auto rs = makeRecordSet({{"a", "2", "1.00"}, {"b", "1", nullptr}, {"c", "2", "0.50"}, {"d", nullptr, "1.00"},
                             {"E", "1", "3.00"}, {"e", "1", "1.00"}});
    // Equal keys keep their storage order in both directions. For "n DESC" the records with 2 come
    // as a c, not c a, and the Null of d moves from the front to the end. An empty sort restores
    // storage order; field names ignore case and may stand in brackets.
    const struct
    {
        const char *sort;
        const char *expected;
    } cases[] = {
        {"n", "d b E e a c"},
        {"n ASC", "d b E e a c"},
        {"N desc", "a c b E e d"},
        {"n desc, amt", "c a b e E d"},
        {"amt DESC, name DESC", "E e d a c b"},
        {"name", "a b c d E e"}, // without case: E and e keep their storage order
        {"name desc", "E e d c b a"},
        {"", "a b c d E e"},
        {" [amt] , n DESC ", "b c a e d E"},
    };
    for (const auto &c : cases) {
        // The cases run on one record set, so each sort also has to replace the one before it
        // rather than refine it.
        rs->SetSort(QString::fromUtf8(c.sort));
        EXPECT_EQ(names(*rs), c.expected) << c.sort;
    }
}

TEST(RecordSet, BadSortOrFilterThrowsAndLeavesTheRecordSetAsItWas)
{
    auto rs = makeRecordSet({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // The state that must survive: the filter leaves a and b, the sort shows them as "b a", and
    // the cursor is on a. Every refused call below has to leave all of this alone.
    rs->SetSort(QStringLiteral("n DESC"));
    rs->SetFilter(QStringLiteral("n < 3"));
    rs->MoveLast();
    const char *const badSorts[] = {"n ASCX", "nosuch", "n,", ",n", "[n", "n DESC DESC", "n-"};
    for (const char *sort : badSorts) {
        // Written out instead of using EXPECT_THROW because the message is checked too: it has to
        // quote the refused sort text.
        try {
            rs->SetSort(QString::fromUtf8(sort));
            ADD_FAILURE() << "accepted: " << sort;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("无效的排序“%1”：").arg(QString::fromUtf8(sort))))
                << e.Message().toStdString();
        }
    }
    EXPECT_THROW(rs->SetFilter(QStringLiteral("x =")), EDatabaseError);
    EXPECT_THROW(rs->SetFilter(QStringLiteral("nosuch = 1")), EDatabaseError);
    EXPECT_EQ(rs->Sort(), QStringLiteral("n DESC"));
    EXPECT_EQ(rs->Filter(), QStringLiteral("n < 3"));
    EXPECT_EQ(names(*rs), "b a");
    EXPECT_EQ(current(*rs), "a");
}

TEST(RecordSet, FilterKeepsTheCurrentRecordOrMovesToTheFirst)
{
    auto rs = makeRecordSet({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    rs->SetAbsolutePosition(3);
    // c is third before the filter and second after it: the cursor follows the record, not the
    // position.
    rs->SetFilter(QStringLiteral("n >= 2"));
    EXPECT_EQ(names(*rs), "b c d");
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_EQ(current(*rs), "c");
    // This filter drops c, the current record, so the first record left becomes current.
    rs->SetFilter(QStringLiteral("n <> 3"));
    EXPECT_EQ(current(*rs), "a");
    rs->SetFilter(QStringLiteral("n > 9"));
    EXPECT_TRUE(rs->IsEmpty());
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    EXPECT_FALSE(rs->Value(0).isValid());
    rs->SetFilter(QString());
    EXPECT_EQ(names(*rs), "a b c d");
}

TEST(RecordSet, CursorMovesStopAtBofAndEof)
{
    auto rs = makeRecordSet({{"a"}, {"b"}});
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    // One step before the first record is a place of its own, Bof, with no bookmark; the next
    // MoveNext returns to the first record.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->Bookmark(), kNoBookmark);
    rs->MoveNext();
    EXPECT_EQ(current(*rs), "a");
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    // A further MoveNext at Eof does not count, so a single MovePrevious is enough to reach the
    // last record again.
    rs->MoveNext();
    rs->MovePrevious();
    EXPECT_EQ(current(*rs), "b");
    // A position past the end is refused and the cursor stays where it was.
    EXPECT_FALSE(rs->SetAbsolutePosition(3));
    EXPECT_EQ(current(*rs), "b");
    const TBookmark first = rs->RowAt(1);
    EXPECT_TRUE(rs->SetBookmark(first));
    EXPECT_EQ(current(*rs), "a");
    EXPECT_FALSE(rs->SetBookmark(99));
}

TEST(RecordSet, LocateFindsTheFirstMatchInViewOrder)
{
    auto rs = makeRecordSet({{"Alpha", "1", "12.50", "2"}, {"beta", "2", "3.00", "2.5"}, {"ALPHA", "3", nullptr, "7"},
                             {nullptr, "3", "0.10", nullptr}});
    // The view is now ALPHA, the record without a name, beta, Alpha. A search for "alpha" without
    // case must therefore find ALPHA, although Alpha was stored first.
    rs->SetSort(QStringLiteral("n DESC"));
    const int ci = int(TLocateOption::CaseInsensitive);
    // Values of another type are compared by value: 2.0 or the text "1" finds an integer, but 2.5
    // is not rounded to fit one. An invalid variant finds Null. With several fields the values
    // come as a list in the same order, and all of them have to match.
    const struct
    {
        QStringList fields;
        QVariant values;
        int options;
        const char *found; // name of the found record, nullptr when none
    } cases[] = {
        {{"name"}, QStringLiteral("alpha"), ci, "ALPHA"},
        {{"name"}, QStringLiteral("alpha"), 0, nullptr},
        {{"name"}, QStringLiteral("Alpha"), 0, "Alpha"},
        {{"NAME"}, QStringLiteral("be"), ci | int(TLocateOption::PartialKey), "beta"},
        {{"n"}, 2.0, 0, "beta"},
        {{"n"}, 2.5, 0, nullptr},
        {{"n"}, QStringLiteral("1"), 0, "Alpha"},
        {{"amt"}, 12.5, 0, "Alpha"},
        {{"amt"}, 3, 0, "beta"},
        {{"amt"}, 0.1, 0, ""},
        {{"amt"}, QVariant(), 0, "ALPHA"},
        {{"f"}, qlonglong(7), 0, "ALPHA"},
        {{"f"}, QStringLiteral("abc"), 0, nullptr},
        {{"name", "n"}, QVariantList{QStringLiteral("alpha"), 1}, ci, "Alpha"},
        {{"n", "amt"}, QVariantList{3, QVariant()}, 0, "ALPHA"},
        {{"n", "f"}, QVariantList{3, 2}, 0, nullptr},
    };
    for (const auto &c : cases) {
        // Starts on the second record each time. A search that began at the cursor would miss
        // ALPHA in front of it, and a failed search can be seen to leave the cursor alone.
        rs->SetAbsolutePosition(2);
        const TBookmark before = rs->Bookmark();
        const bool found = rs->Locate(c.fields, c.values, c.options);
        const std::string label = c.fields.join(u',').toStdString() + " " + c.values.toString().toStdString();
        // The expected name "" stands for the record whose name is Null, so only nullptr means
        // that nothing is found.
        ASSERT_EQ(found, c.found != nullptr) << label;
        if (found)
            EXPECT_EQ(current(*rs), c.found) << label;
        else
            EXPECT_EQ(rs->Bookmark(), before) << label;
    }
    // An unknown field, or two fields with a single value, is a mistake in the call and throws; it
    // is not reported as "not found".
    EXPECT_THROW(rs->Locate({QStringLiteral("nosuch")}, 1, 0), EDatabaseError);
    EXPECT_THROW(rs->Locate({QStringLiteral("n"), QStringLiteral("f")}, 1, 0), EDatabaseError);
}

TEST(RecordSet, DeleteMakesTheNextOrTheNewLastRecordCurrent)
{
    auto rs = makeRecordSet({{"a"}, {"b"}, {"c"}, {"d"}});
    // Deleting b at position 2 brings c to that position. Deleting d, the last, has no successor,
    // so c becomes current again as the new last record.
    rs->SetAbsolutePosition(2);
    rs->Delete();
    EXPECT_EQ(names(*rs), "a c d");
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_EQ(current(*rs), "c");
    rs->MoveLast();
    rs->Delete();
    EXPECT_EQ(current(*rs), "c");
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->Delete();
    rs->Delete();
    EXPECT_TRUE(rs->IsEmpty());
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    EXPECT_THROW(rs->Delete(), EDatabaseError);
    // Clearing the filter builds the view anew from the stored records, which must not bring the
    // deleted ones back.
    rs->SetFilter(QString());
    EXPECT_TRUE(rs->IsEmpty()) << "deleted records stay deleted when the view is rebuilt";
}

TEST(RecordSet, WalkingBackwardsDeletingEveryOtherRecordKeepsTheRest)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField(field("n", TFieldType::ftInteger));
    // The numbers run from 0 to 1000, so 501 even ones remain and the one at position p is 2 * (p
    // - 1).
    const int count = 1001;
    for (int i = 0; i < count; ++i)
        rs->SetValue(rs->AppendRecord(), 0, i);
    // The find's walk: from the last record back to Bof, deleting the failing ones.
    rs->MoveLast();
    // After a delete the next record is current, so the walk meets it twice: from 1000 it steps to
    // 999, deletes it, stands on 1000 again and then steps to 998. The loop still ends because
    // each pass either removes a record or moves towards Bof.
    while (!rs->Bof()) {
        if (rs->Value(0).toInt() % 2 == 1)
            rs->Delete();
        else
            rs->MovePrevious();
    }
    ASSERT_EQ(rs->RecordCount(), (count + 1) / 2);
    for (int p = 1; p <= rs->RecordCount(); ++p)
        ASSERT_EQ(rs->ValueAt(p, 0).toInt(), 2 * (p - 1)) << p;
    // Forward deleting over the same gap buffer.
    rs->MoveFirst();
    // Here the cursor must not advance after a delete, as the next record has already moved up. At
    // the end 1000 is deleted, 998 becomes current as the new last record, and MoveNext reaches
    // Eof.
    while (!rs->Eof()) {
        if (rs->Value(0).toInt() % 4 == 0)
            rs->Delete();
        else
            rs->MoveNext();
    }
    for (int p = 1; p <= rs->RecordCount(); ++p)
        ASSERT_EQ(rs->ValueAt(p, 0).toInt() % 4, 2) << p;
}

TEST(RecordSet, CloneFollowsFilterSortAndDeletes)
{
    auto rs = makeRecordSet({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    rs->SetFilter(QStringLiteral("n > 1"));
    rs->SetSort(QStringLiteral("n DESC"));
    // The view is e d c b, so position 3 is c. The clone is expected to take over the filter, the
    // sort and this position.
    rs->SetAbsolutePosition(3);

    auto clone = rs->Clone(true);
    EXPECT_TRUE(clone->ReadOnly());
    EXPECT_EQ(clone->Filter(), rs->Filter());
    EXPECT_EQ(clone->Sort(), rs->Sort());
    EXPECT_EQ(names(*clone), "e d c b");
    EXPECT_EQ(clone->AbsolutePosition(), 3);
    clone->MoveFirst();
    EXPECT_EQ(current(*rs), "c") << "the clone's cursor is its own";

    EXPECT_THROW(clone->Delete(), EDatabaseError);
    EXPECT_THROW(clone->SetValue(clone->Bookmark(), 0, QStringLiteral("x")), EDatabaseError);

    // A delete through the original shifts the clone, which stays on its record.
    clone->SetAbsolutePosition(4);
    // Deletes e, the first record. The clone stands on b, which moves from position 4 to 3, so its
    // position has to be adjusted while the record stays the same.
    rs->SetAbsolutePosition(1);
    rs->Delete();
    EXPECT_EQ(names(*clone), "d c b");
    EXPECT_EQ(current(*clone), "b");
    EXPECT_EQ(clone->AbsolutePosition(), 3);

    // A writable clone with its own sort still sees deletes both ways.
    auto own = rs->Clone(false);
    // The sort belongs to the single clone: own turns to name order while rs stays in descending
    // n.
    own->SetSort(QStringLiteral("name"));
    EXPECT_EQ(names(*own), "b c d");
    EXPECT_EQ(names(*rs), "d c b");
    own->MoveFirst();
    // Deletes b, which is also the record the read-only clone stands on, so that clone has to
    // choose a new current record although the delete came from elsewhere.
    own->Delete();
    EXPECT_EQ(names(*rs), "d c");
    EXPECT_EQ(names(*clone), "d c");
    EXPECT_EQ(current(*clone), "c") << "its record, the last, was deleted: the new last is current";
    rs->MoveFirst();
    rs->Delete();
    EXPECT_EQ(names(*own), "c");
}

TEST(RecordSet, SetFieldTextConvertsOrRefusesPerType)
{
    // Decimals round half away from zero at the field's scale: 12.345 becomes 12.35 and -0.005
    // becomes -0.01. Too many digits are refused, not cut: 99999999999999999.9 would need 19
    // digits at scale 2, where the precision is 18. Integers accept "12.0" but not "12.5", and a
    // text that does not fit the type, the range or UTF-8 is refused.
    const struct
    {
        TFieldDef def;
        const char *text;
        const char *textAt; // nullptr: refused
        QVariant value;
    } cases[] = {
        {field("i", TFieldType::ftSmallint), "32767", "32767", 32767},
        {field("i", TFieldType::ftSmallint), "32768", nullptr, {}},
        {field("i", TFieldType::ftWord), "-1", nullptr, {}},
        {field("i", TFieldType::ftInteger), " -42 ", "-42", -42},
        {field("i", TFieldType::ftInteger), "12.0", "12", 12},
        {field("i", TFieldType::ftInteger), "12.5", nullptr, {}},
        {field("i", TFieldType::ftInteger), "2147483648", nullptr, {}},
        {field("i", TFieldType::ftInteger), "abc", nullptr, {}},
        {field("i", TFieldType::ftInteger), "", nullptr, {}},
        {field("i", TFieldType::ftLargeint), "9223372036854775807", "9223372036854775807", qlonglong(9223372036854775807)},
        {field("i", TFieldType::ftLargeint), "9223372036854775808", nullptr, {}},
        {field("f", TFieldType::ftFloat), "1.5e3", "1500", 1500.0},
        {field("f", TFieldType::ftFloat), "0.1", "0.1", 0.1},
        {field("f", TFieldType::ftFloat), "nan", nullptr, {}},
        {field("f", TFieldType::ftFloat), "inf", nullptr, {}},
        {field("m", TFieldType::ftBCD, 18, 2), "12.5", "12.50", bcd(1250, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "12.345", "12.35", bcd(1235, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "-0.005", "-0.01", bcd(-1, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "-0.5", "-0.50", bcd(-50, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "1e2", "100.00", bcd(10000, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "12,5", nullptr, {}},
        {field("m", TFieldType::ftBCD, 18, 2), "99999999999999999999", nullptr, {}},
        {field("m", TFieldType::ftBCD, 18, 6), "0.1234565", "0.123457", bcd(123457, 6)},
        // Where the quick plain form hands over to the general reading.
        {field("m", TFieldType::ftBCD, 18, 2), "9999999999999999.99", "9999999999999999.99", bcd(999999999999999999, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "99999999999999999.9", nullptr, {}},
        {field("m", TFieldType::ftBCD, 18, 2), "-.5", "-0.50", bcd(-50, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "7.", "7.00", bcd(700, 2)},
        {field("m", TFieldType::ftBCD, 18, 2), "-", nullptr, {}},
        {field("m", TFieldType::ftBCD, 18, 2), "1.2.3", nullptr, {}},
        {field("i", TFieldType::ftLargeint), "-9223372036854775808", "-9223372036854775808",
         qlonglong(std::numeric_limits<qint64>::min())},
        {field("m", TFieldType::ftCurrency), "1.23456", "1.2346", bcd(12346, 4)},
        {field("d", TFieldType::ftDate), "2024-01-31T00:00:00", "2024-01-31", QDate(2024, 1, 31)},
        {field("d", TFieldType::ftDate), "20240131", "2024-01-31", QDate(2024, 1, 31)},
        {field("d", TFieldType::ftDate), "2024-02-30", nullptr, {}},
        {field("d", TFieldType::ftDate), "1969-12-31", "1969-12-31", QDate(1969, 12, 31)},
        {field("t", TFieldType::ftDateTime), "2024-01-31T10:20:30", "2024-01-31 10:20:30",
         QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30))},
        {field("t", TFieldType::ftDateTime), "2024-01-31T00:00:00", "2024-01-31", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {field("t", TFieldType::ftDateTime), "1960-05-01T23:59:59", "1960-05-01 23:59:59",
         QDateTime(QDate(1960, 5, 1), QTime(23, 59, 59))},
        {field("t", TFieldType::ftDateTime), "2024-01-31T25:00:00", nullptr, {}},
        {field("t", TFieldType::ftTime), "10:20:30", "10:20:30", QTime(10, 20, 30)},
        {field("b", TFieldType::ftBoolean), "true", "True", true},
        {field("b", TFieldType::ftBoolean), "0", "False", false},
        {field("b", TFieldType::ftBoolean), "yes", nullptr, {}},
        {field("s", TFieldType::ftString), "O'K 期权", "O'K 期权", QString::fromUtf8("O'K 期权")},
        {field("s", TFieldType::ftString), "\xff", nullptr, {}},
        {field("s", TFieldType::ftString), "\xe6\x9c", nullptr, {}},
        // Three-byte forms: a surrogate, an overlong '/', the replacement character and a lead
        // without its second continuation byte.
        {field("s", TFieldType::ftString), "\xed\xa0\x80", nullptr, {}},
        {field("s", TFieldType::ftString), "\xe0\x80\xaf", nullptr, {}},
        {field("s", TFieldType::ftString), "\xef\xbf\xbd", "\xef\xbf\xbd", QString(QChar(0xFFFD))},
        {field("s", TFieldType::ftString), "\xe4\xb8x", nullptr, {}},
    };
    for (const auto &c : cases) {
        TRecordSet rs;
        rs.AddField(c.def);
        const TBookmark row = rs.AppendRecord();
        // Puts a value in first wherever the type accepts "1", so a refused text has to clear the
        // cell and cannot pass just because the cell was Null already.
        rs.SetFieldText(row, 0, "1");
        const bool ok = rs.SetFieldText(row, 0, c.text);
        EXPECT_EQ(ok, c.textAt != nullptr) << c.text;
        EXPECT_EQ(rs.IsNullAt(1, 0), !ok) << c.text << ": a refused text leaves Null";
        EXPECT_EQ(rs.TextAt(1, 0), QString::fromUtf8(c.textAt ? c.textAt : "")) << c.text;
        const QVariant value = rs.ValueAt(1, 0);
        // Compared apart from the value because QVariant can treat values of different numeric
        // types as equal, which would hide a field that returns the wrong type.
        EXPECT_EQ(value.typeId(), c.value.typeId()) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Dates count their days themselves: every year QDate knows, the ends of the months, leap
// days and the days that do not exist.
TEST(RecordSet, DateTextsGiveTheDaysQDateGives)
{
    TRecordSet rs;
    rs.AddField(field("d", TFieldType::ftDate));
    // One row is written again and again, so a valid date must replace whatever the text before it
    // left behind.
    const TBookmark row = rs.AppendRecord();
    int refused = 0;
    // The months and days include values just outside the valid ranges, and 28 to 30 test February
    // in leap and ordinary years. QDate has no year 0, so all texts of that year have to be
    // refused.
    for (int year = 0; year <= 9999; ++year)
        for (const int month : {0, 1, 2, 3, 11, 12, 13})
            for (const int day : {0, 1, 28, 29, 30, 31, 32}) {
                char text[16];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
                // QDate decides which dates exist; the column must accept exactly those and return
                // the same day.
                const QDate expected(year, month, day);
                ASSERT_EQ(rs.SetFieldText(row, 0, text), expected.isValid()) << text;
                if (expected.isValid())
                    ASSERT_EQ(rs.ValueAt(1, 0).toDate(), expected) << text;
                else
                    ++refused;
            }
    // Makes sure the refusing cases were really reached.
    EXPECT_GT(refused, 0);
}

TEST(RecordSet, SetValueRoundTripsAndBadIndexesAreRefused)
{
    TRecordSet rs;
    rs.AddField(field("m", TFieldType::ftBCD, 18, 2));
    rs.AddField(field("d", TFieldType::ftDateTime));
    // "M" collides with "m": field names have to differ in more than case.
    EXPECT_THROW(rs.AddField(field("M", TFieldType::ftInteger)), EDatabaseError);
    const TBookmark row = rs.AppendRecord();
    // The double sum is 0.30000000000000004; storing it at scale 2 rounds it to 0.30.
    EXPECT_TRUE(rs.SetValue(row, 0, 0.1 + 0.2));
    EXPECT_EQ(rs.TextAt(1, 0), QStringLiteral("0.30"));
    const QDateTime when(QDate(2024, 3, 1), QTime(8, 30));
    EXPECT_TRUE(rs.SetValue(row, 1, when));
    EXPECT_EQ(rs.ValueAt(1, 1).toDateTime(), when);
    EXPECT_TRUE(rs.SetValue(row, 1, QVariant()));
    EXPECT_TRUE(rs.IsNullAt(1, 1));
    // A write to a row or field that does not exist returns false and a read gives an invalid
    // value, while asking for the definition of a missing field throws.
    EXPECT_FALSE(rs.SetFieldText(row + 1, 0, "1"));
    EXPECT_FALSE(rs.SetFieldText(row, 2, "1"));
    EXPECT_FALSE(rs.ValueAt(2, 0).isValid());
    EXPECT_EQ(rs.FieldIndex(u"D"), 1);
    EXPECT_THROW(rs.FieldDef(5), EDatabaseError);
}

TEST(RecordSet, EighteenDigitDecimalKeysStayApart)
{
    // Two keys per case that differ only in the last of 18 significant digits.
    const struct
    {
        int scale;
        const char *first;
        const char *second;
    } cases[] = {
        {0, "123456789012345678", "123456789012345679"},
        {2, "1234567890123456.78", "1234567890123456.79"},
        {4, "-12345678901234.5678", "-12345678901234.5679"},
        {6, "123456789012.345678", "123456789012.345679"},
    };
    for (const auto &c : cases) {
        TRecordSet rs;
        rs.AddField(field("l_key", TFieldType::ftBCD, 18, c.scale));
        rs.SetFieldText(rs.AppendRecord(), 0, c.first);
        rs.SetFieldText(rs.AppendRecord(), 0, c.second);
        // A double holds 15 to 17 significant digits, so going through one could make both keys
        // equal. The variants have to carry the decimal itself, and Locate has to compare it
        // unrounded.
        const QVariant first = rs.ValueAt(1, 0), second = rs.ValueAt(2, 0);
        EXPECT_EQ(first.toString(), QString::fromUtf8(c.first)) << c.first;
        EXPECT_NE(first, second) << c.first;
        // Looks for the second key first: if the two were confused, the search would stop at
        // position 1.
        ASSERT_TRUE(rs.Locate({QStringLiteral("l_key")}, second, 0)) << c.second;
        EXPECT_EQ(rs.AbsolutePosition(), 2) << c.second;
        ASSERT_TRUE(rs.Locate({QStringLiteral("l_key")}, first, 0)) << c.first;
        EXPECT_EQ(rs.AbsolutePosition(), 1) << c.first;
    }
    // 150 at scale 2 is 1.50. Equality ignores the scale, so 15 at scale 1 is the same value.
    const TBcd oneAndAHalf{150, 2};
    EXPECT_EQ(QVariant::fromValue(oneAndAHalf).toDouble(), 1.5);
    EXPECT_EQ(QVariant::fromValue(oneAndAHalf).toLongLong(), 2) << "half away from zero";
    EXPECT_EQ(oneAndAHalf, (TBcd{15, 1})) << "by value";
}

// The radix sort on extracted keys against the comparing sort, over columns holding Nulls,
// repeated values, Chinese and mixed-case text, extreme decimals and integers, -0 and 0.
TEST(RecordSet, KeySortOrdersAsTheComparingSort)
{
    const std::vector<std::pair<TFieldDef, std::vector<const char *>>> columns = {
        {field("vc", TFieldType::ftWideString),
         {"张三", nullptr, "李四", "abc", "ABC", "王五", "中信证券", "中信", "阿", "Zed", "", "北京", "广发", "张三",
          "é", "É", "日本", "a_b", "a-b", "期权2", "期权10"}},
        {field("m", TFieldType::ftBCD, 18, 6),
         {"999999999999.999999", "-999999999999.999999", nullptr, "0", "-0.000001", "0.000001", "0",
          "123456789012.345678", "123456789012.345679"}},
        {field("i", TFieldType::ftLargeint), {"9223372036854775807", "-9223372036854775808", nullptr, "0", "-1", "1"}},
        {field("f", TFieldType::ftFloat), {"-0", "0", "-1e308", "1e308", nullptr, "0.1", "-2.5"}},
        {field("d", TFieldType::ftDateTime), {"2024-01-31T10:00:00", "1900-01-01", nullptr, "2099-12-31T23:59:59"}},
    };
    constexpr int kRows = 600;
    // The sort keys below hold pointers into this vector, so all columns are added before the
    // first pointer is taken; growing it later could move them.
    std::vector<TRecordColumn> built;
    for (const auto &[def, values] : columns) {
        TRecordColumn column(def);
        column.Reserve(kRows);
        for (int row = 0; row < kRows; ++row) {
            // Each row starts as Null, and a nullptr from the list leaves it so. The list entry is
            // chosen by row: row 2 gives 2 * 7919 % 1009 = 703, and 703 % 4 = 3 picks the last of
            // the four date values.
            column.AppendNull();
            // A spread that repeats values and mixes their order.
            if (const char *value = values[std::size_t(row * 7919 % 1009) % values.size()]) {
                ASSERT_TRUE(column.SetText(row, value)) << value;
            }
        }
        built.push_back(std::move(column));
    }
    std::vector<std::int64_t> storage(kRows);
    std::iota(storage.begin(), storage.end(), 0);
    for (std::size_t first = 0; first < built.size(); ++first)
        for (const bool descending : {false, true}) {
            // Each column is sorted alone and then with the next one, wrapping at the end, in the
            // opposite direction. The values repeat often, so the second key has many ties to
            // decide.
            const std::vector<TSortColumn> orders[] = {
                {{&built[first], descending}},
                {{&built[first], descending}, {&built[(first + 1) % built.size()], !descending}},
            };
            for (const auto &order : orders) {
                // Both sorts start from the same storage order. Ties must come out in that order,
                // so the whole lists can be compared, not just the keys.
                std::vector<std::int64_t> fast = storage, general = storage;
                SortRows(fast, order);
                SortRowsComparing(general, order);
                EXPECT_EQ(fast, general) << "column " << first << (descending ? " desc" : "") << ", " << order.size()
                                         << " key(s)";
            }
        }
}

TEST(RecordSet, KeySortOfManyDistinctTextsOrdersAsTheComparingSort)
{
    // More distinct texts than the sort counts one by one: each row gets its own key.
    const char *stems[] = {"期权", "Hy", "hY", "中信证券", "a", ""};
    // Every 97th row stays Null. The product row * 7919 stays below 317 million for 40000 rows and
    // so fits an int.
    TRecordColumn column(field("vc", TFieldType::ftWideString));
    constexpr int kRows = 40000;
    column.Reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        column.AppendNull();
        if (row % 97 != 0)
            column.SetText(row, std::string(stems[row % 6]) + std::to_string(row * 7919 % 30011));
    }
    for (const bool descending : {false, true}) {
        std::vector<std::int64_t> fast(kRows), general;
        std::iota(fast.begin(), fast.end(), 0);
        // Copied before sorting, so the comparing sort starts from storage order and not from the
        // result of the fast one.
        general = fast;
        SortRows(fast, {{&column, descending}});
        SortRowsComparing(general, {{&column, descending}});
        EXPECT_EQ(fast, general) << (descending ? "descending" : "ascending");
    }
    // The Null texts all tie on the first key, so this column, in descending order, has to arrange
    // them.
    TRecordColumn number(field("n", TFieldType::ftInteger));
    number.Reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        number.AppendNull();
        number.SetText(row, std::to_string(row % 3));
    }
    std::vector<std::int64_t> fast(kRows), general;
    std::iota(fast.begin(), fast.end(), 0);
    general = fast;
    SortRows(fast, {{&column, false}, {&number, true}});
    SortRowsComparing(general, {{&column, false}, {&number, true}});
    EXPECT_EQ(fast, general) << "with a second key";
}

// Locate through its index against a plain search of the view, also after the view and the
// values change.
TEST(RecordSet, IndexedLocateFindsTheFirstRecordAPlainSearchFinds)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField(field("l_bh", TFieldType::ftInteger));
    rs->AddField(field("vc_mc", TFieldType::ftWideString));
    rs->AddField(field("en_je", TFieldType::ftBCD, 18, 2));
    for (int i = 0; i < 500; ++i) {
        const TBookmark row = rs->AppendRecord();
        // The three fields repeat with different periods: l_bh every 200 rows, the text every 50
        // and the amount every 30. One key alone matches several records, and all three have to be
        // compared to pick the right one.
        rs->SetFieldText(row, 0, std::to_string(i % 200));
        if (i % 7 != 0)
            rs->SetFieldText(row, 1, (i % 2 ? "Ab" : "aB") + std::to_string(i % 50));
        rs->SetFieldText(row, 2, std::to_string(i % 30) + ".5");
    }
    const QStringList keys = {QStringLiteral("l_bh"), QStringLiteral("VC_MC"), QStringLiteral("en_je")};
    // The yardstick: walks the view from position 1, returns the first match or -1, and uses no
    // index.
    const auto plain = [&](const QVariantList &values, bool noCase) {
        for (int position = 1; position <= rs->RecordCount(); ++position) {
            const QString text = rs->TextAt(position, 1);
            // Null matches Null alone. It is tested apart because the text of a Null cell is also
            // empty.
            const bool sameText = values[1].isNull() ? rs->IsNullAt(position, 1)
                                                     : !rs->IsNullAt(position, 1)
                    && text.compare(values[1].toString(), noCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
            if (rs->ValueAt(position, 0).toInt() == values[0].toInt() && sameText
                && rs->ValueAt(position, 2).toDouble() == values[2].toDouble())
                return position;
        }
        return -1;
    };
    const auto check = [&](const char *when) {
        // The queries mix hits and misses. "aB49" with 199 matches record 199 only without case,
        // since its text is "Ab49". For 7 and "ab7" with 7.5 there is no match at first, because
        // record 7 has a Null text; the change at the end creates one.
        const QVariantList queries[] = {
            {7, QStringLiteral("ab7"), 7.5},   {7, QStringLiteral("Ab7"), QStringLiteral("7.50")},
            {0, QVariant(), 0.5},              {199, QStringLiteral("aB49"), 19.5},
            {7, QStringLiteral("ab7"), 7.25}, {1000, QStringLiteral("Ab0"), 0.5},
            {7.5, QStringLiteral("Ab7"), 7.5},
        };
        for (const QVariantList &query : queries)
            for (const bool noCase : {true, false}) {
                const int expected = plain(query, noCase);
                // Each query runs with and without case on the same record set, so the answer for
                // one setting must not be reused for the other.
                EXPECT_EQ(rs->Locate(keys, query, noCase ? int(TLocateOption::CaseInsensitive) : 0), expected > 0)
                    << when;
                if (expected > 0) {
                    EXPECT_EQ(rs->AbsolutePosition(), expected) << when << " " << query[1].toString().toStdString();
                }
            }
    };
    check("at first");
    // The same records in another order: the first match in the view may now be a different one,
    // so an index built before the sort cannot simply be used again.
    rs->SetSort(QStringLiteral("en_je DESC"));
    check("sorted");
    rs->SetAbsolutePosition(3);
    rs->Delete();
    check("after a delete");
    // The three writes go to the record at position 10 and make it match the first query. The sort
    // column en_je is written last, so the first two writes cannot affect which record stands
    // there.
    rs->SetValue(rs->RowAt(10), 1, QStringLiteral("ab7"));
    rs->SetValue(rs->RowAt(10), 0, 7);
    rs->SetValue(rs->RowAt(10), 2, 7.5);
    check("after a change of values");
}

TEST(RecordSet, ChineseTextSortsInPinyinOrderAfterLatin)
{
    const char *names[] = {"中信证券", "张三", "Zed", "王五", "北京", "李四", "阿", "广发", "abc"};
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField(field("vc_mc", TFieldType::ftWideString));
    for (const char *name : names)
        rs->SetFieldText(rs->AppendRecord(), 0, name);
    // The expected order puts Latin names first, without case, then the Chinese ones by reading:
    // a, bei, guang, li, wang, zhang, zhong. Ordering by code point would give a different result.
    rs->SetSort(QStringLiteral("vc_mc"));
    QStringList sorted;
    for (int position = 1; position <= rs->RecordCount(); ++position)
        sorted << rs->TextAt(position, 0);
    EXPECT_EQ(sorted, QStringList({"abc", "Zed", "阿", "北京", "广发", "李四", "王五", "张三", "中信证券"}));
}

} // namespace
