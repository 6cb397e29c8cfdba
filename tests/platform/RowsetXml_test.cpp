/*
 * Checks the reading and writing of record sets as rowset XML: small builders put a document
 * together as text, the reader turns it into a TRecordSet, and the tests compare field
 * definitions, cells or the error text. Some tests state the expected values themselves, others
 * compare two ways of reaching the same record set: written and read again, read in pieces and in
 * one piece, streamed and through the DOM. The table-driven suites take a struct per case, whose
 * text goes to the reader and whose other members say what must come of it. Cells are mostly
 * compared through cellTexts, which keeps Null apart from empty text.
 */
#include "RowsetXml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Puts both arguments into the document as they stand, without escaping, so a case can pass broken
// markup on purpose. `fields` lands inside the row's ElementType and `rows` inside rs:data; either
// may be empty.
std::string rowset(const std::string &fields, const std::string &rows)
{
    return "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
           " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
           " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
           "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>" +
           fields + "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema><rs:data>" + rows +
           "</rs:data></xml>";
}

// `datatype` is the attribute list of s:datatype and `extra` goes on the AttributeType itself. An
// empty `datatype` leaves an s:datatype without dt:type, which the "no type" case relies on.
std::string field(const std::string &name, int number, const std::string &datatype,
                  const std::string &extra = {})
{
    return "<s:AttributeType name='" + name + "' rs:number='" + std::to_string(number) + "' " + extra +
           "><s:datatype " + datatype + "/></s:AttributeType>";
}

// The order here fixes the field indexes used below: a field's index is its rs:number less one, so
// en_je with number 7 is field 6. The last field has an rs:name that differs from its name
// attribute: rows use c13, the record set shows the rs:name.
const std::string kAllTypes =
    field("l_bh", 1, "dt:type='int' dt:maxLength='4'", "rs:hidden='true'") +
    field("l_small", 2, "dt:type='i2'") + field("l_big", 3, "dt:type='i8'") +
    field("l_word", 4, "dt:type='ui2'") + field("en_float", 5, "dt:type='float'") +
    field("en_r8", 6, "dt:type='r8'") +
    field("en_je", 7, "dt:type='number' rs:dbtype='numeric' rs:precision='18' rs:scale='2'") +
    field("en_big", 8, "dt:type='number' rs:dbtype='numeric' rs:precision='24' rs:scale='6'") +
    field("en_cy", 9, "dt:type='number' rs:dbtype='currency' rs:precision='19'") +
    field("vc_mc", 10, "dt:type='string' dt:maxLength='50'") + field("d_rq", 11, "dt:type='date'") +
    field("d_sj", 12, "dt:type='dateTime'") + field("l_ok", 13, "dt:type='boolean'") +
    field("c13", 14, "dt:type='string'", "rs:name='合计 金额'");

// The first row fills all 14 fields with awkward values: 9007199254740993 is 2^53 + 1, which a
// double cannot hold, and vc_mc mixes entities with a line break written as a character reference.
// The second row leaves out everything but l_bh, to give Nulls. The third has its key in capitals,
// an empty text, a boolean written as 0 and a date with a time part.
const std::string kAllRows =
    "<z:row l_bh='1' l_small='-7' l_big='9007199254740993' l_word='65535' en_float='0.1'"
    " en_r8='-2.5e-7' en_je='1234567.50' en_big='123456789012.123456' en_cy='12.3456'"
    " vc_mc='基金 A&amp;B &lt;&quot;x&quot;&gt; &apos;q&apos;&#10;第二行' d_rq='2024-01-31'"
    " d_sj='2024-02-29T13:45:06' l_ok='true' c13='合计'/>"
    "<z:row l_bh='2'/>"
    "<z:row L_BH='3' vc_mc='' l_ok='0' d_rq='2024-12-01T00:00:00'/>";

// What the reader should make of one AttributeType. A 0 stands where the definition is expected to
// carry no size, precision or scale.
struct DefCase
{
    TFieldType type;
    int size;
    int precision;
    int scale;
    bool hidden;
};

// Flattens a record set to text so that two of them compare with one EXPECT_EQ. Record positions
// count from 1 and fields from 0, as in the calls of IsNullAt and TextAt.
std::vector<QStringList> cellTexts(const TRecordSet &rs)
{
    std::vector<QStringList> rows;
    for (int position = 1; position <= rs.RecordCount(); ++position) {
        QStringList row;
        // Null becomes a marker text, otherwise a Null and an empty string would compare equal. A
        // cell that really held "<null>" would look the same, so test data must not use it.
        for (int f = 0; f < rs.FieldCount(); ++f)
            row << (rs.IsNullAt(position, f) ? QStringLiteral("<null>") : rs.TextAt(position, f));
        rows.push_back(row);
    }
    return rows;
}

TEST(RowsetXmlTest, ReadsEveryTypeAndNull)
{
    QString error;
    const auto rs = ReadRowsetXml(rowset(kAllTypes, kAllRows), &error);
    ASSERT_TRUE(rs) << error.toStdString();

    using T = TFieldType;
    // One entry per field of kAllTypes, in the same order. The numeric fields show how the type is
    // chosen: precision 18 with scale 2 gives ftBCD, 24 with 6 gives ftFMTBcd, and currency gets
    // scale 4 although its field states none. The maxLength of 4 on the integer leaves Size at 0,
    // while the string's 50 is kept.
    const std::vector<DefCase> defs = {
        {T::ftInteger, 0, 0, 0, true},    {T::ftSmallint, 0, 0, 0, false},
        {T::ftLargeint, 0, 0, 0, false},  {T::ftWord, 0, 0, 0, false},
        {T::ftFloat, 0, 0, 0, false},     {T::ftFloat, 0, 0, 0, false},
        {T::ftBCD, 0, 18, 2, false},      {T::ftFMTBcd, 0, 24, 6, false},
        {T::ftCurrency, 0, 19, 4, false}, {T::ftWideString, 50, 0, 0, false},
        {T::ftDate, 0, 0, 0, false},      {T::ftDateTime, 0, 0, 0, false},
        {T::ftBoolean, 0, 0, 0, false},   {T::ftWideString, 0, 0, 0, false},
    };
    // Has to stop the test on a mismatch, because the loop below uses f as an index into defs.
    ASSERT_EQ(rs->FieldCount(), int(defs.size()));
    for (int f = 0; f < rs->FieldCount(); ++f) {
        const TFieldDef &def = rs->FieldDef(f);
        SCOPED_TRACE(def.Name.toStdString());
        EXPECT_EQ(def.DataType, defs[f].type);
        EXPECT_EQ(def.Size, defs[f].size);
        EXPECT_EQ(def.Precision, defs[f].precision);
        EXPECT_EQ(def.NumericScale, defs[f].scale);
        EXPECT_EQ(def.Hidden, defs[f].hidden);
    }
    EXPECT_EQ(rs->FieldDef(13).Name, QStringLiteral("合计 金额"));

    ASSERT_EQ(rs->RecordCount(), 3);
    // Fails if the value passes through a double on the way, which would turn the last digit 3
    // into 2.
    EXPECT_EQ(rs->ValueAt(1, 2).toLongLong(), 9007199254740993LL);
    // Exact equality is meant: the text 0.1 must give the same double as the literal, so a detour
    // through single precision would show.
    EXPECT_EQ(rs->ValueAt(1, 4).toDouble(), 0.1);
    // The text keeps the trailing zero of the scale: 1234567.50, not 1234567.5.
    EXPECT_EQ(rs->TextAt(1, 6), QStringLiteral("1234567.50"));
    EXPECT_EQ(rs->TextAt(1, 7), QStringLiteral("123456789012.123456"));
    EXPECT_EQ(rs->TextAt(1, 9), QStringLiteral("基金 A&B <\"x\"> 'q'\n第二行"));
    EXPECT_EQ(rs->ValueAt(1, 10).toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(rs->ValueAt(1, 11).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6)));
    EXPECT_TRUE(rs->ValueAt(1, 12).toBool());
    // Starts at 1 because field 0, l_bh, is the one attribute the second row has.
    for (int f = 1; f < rs->FieldCount(); ++f)
        EXPECT_TRUE(rs->IsNullAt(2, f)) << f;
    EXPECT_EQ(rs->ValueAt(3, 0).toInt(), 3) << "attribute names match without case";
    EXPECT_FALSE(rs->IsNullAt(3, 9)) << "an empty text is no Null";
    // The third row gives this date field as 2024-12-01T00:00:00, so a time part must be accepted
    // in a plain date.
    EXPECT_EQ(rs->ValueAt(3, 10).toDate(), QDate(2024, 12, 1));
}

// Round trip: read, write, read again, then compare definitions and cells of the two record sets.
// It does not look at the written text, so the writer may choose another layout as long as the
// reader gets the same content back.
TEST(RowsetXmlTest, WritesWhatItReads)
{
    const auto first = ReadRowsetXml(rowset(kAllTypes, kAllRows));
    ASSERT_TRUE(first);
    QString error;
    const auto second = ReadRowsetXml(WriteRowsetXml(*first), &error);
    ASSERT_TRUE(second) << error.toStdString();
    ASSERT_EQ(second->FieldCount(), first->FieldCount());
    for (int f = 0; f < first->FieldCount(); ++f) {
        const TFieldDef &a = first->FieldDef(f);
        const TFieldDef &b = second->FieldDef(f);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.DataType, a.DataType) << a.Name.toStdString();
        EXPECT_EQ(b.Size, a.Size);
        EXPECT_EQ(b.Precision, a.Precision);
        EXPECT_EQ(b.NumericScale, a.NumericScale);
        EXPECT_EQ(b.Hidden, a.Hidden);
    }
    EXPECT_EQ(cellTexts(*second), cellTexts(*first));
}

// Writing follows the current view, not the stored rows. Of the records 1, 2, 3 the filter drops 2
// and the descending sort turns the rest round, so reading the output back gives 3, then 1.
TEST(RowsetXmlTest, WritesTheViewInViewOrder)
{
    const auto rs = ReadRowsetXml(
        rowset(field("l_bh", 1, "dt:type='int'"), "<z:row l_bh='1'/><z:row l_bh='2'/><z:row l_bh='3'/>"));
    ASSERT_TRUE(rs);
    rs->SetFilter(QStringLiteral("l_bh <> 2"));
    rs->SetSort(QStringLiteral("l_bh DESC"));
    const auto written = ReadRowsetXml(WriteRowsetXml(*rs));
    ASSERT_TRUE(written);
    EXPECT_EQ(cellTexts(*written), (std::vector<QStringList>{{"3"}, {"1"}}));
}

// A document that must be refused, with a piece of the message that tells the refusal came for the
// expected reason.
struct MalformedCase
{
    const char *what;
    std::string text;
    const char *errorPart;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as a dump of bytes.
void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.what;
}

class RowsetXmlMalformedTest : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(RowsetXmlMalformedTest, GivesNoRecordSetAndSaysWhy)
{
    QString error;
    EXPECT_EQ(ReadRowsetXml(GetParam().text, &error), nullptr);
    // Case is ignored here, unlike in the document suite below, so an expected part need not match
    // the capitals of the message.
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart), Qt::CaseInsensitive))
        << error.toStdString();
    // The error pointer is optional: the refusal must be the same when the caller passes none.
    EXPECT_EQ(ReadRowsetXml(GetParam().text), nullptr) << "no error text wanted";
}

// Replaces each occurrence, so that opening and closing tags change together and the document
// stays well formed. The search goes on behind the inserted text, so `to` may contain `from`.
// `from` must not be empty: an empty text is found at each position and the loop would not end.
std::string renamed(std::string text, const std::string &from, const std::string &to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const std::string kInt = field("l_bh", 1, "dt:type='int'");

// The cut at 300 characters in "truncated" falls inside the datatype tag of the first field.
// "duplicate field" pairs l_bh with L_BH, because names match without case. "integer that is text"
// has its bad value in the second row and expects the message to name row 2, so rows in messages
// count from 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RowsetXmlMalformedTest,
    ::testing::Values(
        MalformedCase{"empty", "", "无法解析"},
        MalformedCase{"truncated", rowset(kInt, "<z:row l_bh='1'/>").substr(0, 300), "无法解析"},
        MalformedCase{"no rowset namespaces", "<xml><s:Schema/><rs:data/></xml>", "xmlns:s"},
        MalformedCase{"no schema", renamed(rowset(kInt, ""), "s:Schema", "s:Other"), "s:Schema"},
        MalformedCase{"no row type", renamed(rowset(kInt, ""), "name='row'", "name='line'"), "ElementType"},
        MalformedCase{"no data", renamed(rowset(kInt, ""), "rs:data", "rs:rows"), "rs:data"},
        MalformedCase{"no fields", rowset("", ""), "没有字段"},
        MalformedCase{"unknown type", rowset(field("x", 1, "dt:type='bin.hex'"), ""), "bin.hex"},
        MalformedCase{"no type", rowset(field("x", 1, ""), ""), "dt:type"},
        MalformedCase{"number without precision",
                      rowset(field("x", 1, "dt:type='number' rs:dbtype='numeric'"), ""), "precision"},
        MalformedCase{"unknown dbtype", rowset(field("x", 1, "dt:type='number' rs:dbtype='money'"), ""),
                      "money"},
        MalformedCase{"bad maxLength", rowset(field("x", 1, "dt:type='string' dt:maxLength='ten'"), ""),
                      "maxLength"},
        MalformedCase{"duplicate field", rowset(kInt + field("L_BH", 2, "dt:type='int'"), ""), "两次"},
        MalformedCase{"unknown attribute", rowset(kInt, "<z:row l_bh='1' l_xx='2'/>"), "l_xx"},
        MalformedCase{"integer that is text", rowset(kInt, "<z:row l_bh='1'/><z:row l_bh='abc'/>"), "第 2 行"},
        MalformedCase{"impossible date", rowset(field("d", 1, "dt:type='date'"), "<z:row d='2024-13-45'/>"),
                      "2024-13-45"},
        MalformedCase{"foreign element in data", rowset(kInt, "<z:row l_bh='1'/><z:other/>"), "z:other"}));

// Only the namespace URIs count: any prefixes that bind them load, the usual prefixes bound to
// other URIs do not; and what the parser lets through (a repeated attribute, bytes that are no
// UTF-8) is refused.
struct DocumentCase
{
    const char *what;
    std::string text;
    const char *errorPart; // nullptr: loads one record l_bh = 7
};

void PrintTo(const DocumentCase &c, std::ostream *os)
{
    *os << c.what;
}

class RowsetXmlDocumentTest : public ::testing::TestWithParam<DocumentCase>
{
};

TEST_P(RowsetXmlDocumentTest, LoadsByNamespaceUrisAndRefusesWhatIsNotWellFormed)
{
    QString error;
    const auto rs = ReadRowsetXml(GetParam().text, &error);
    // A case without an errorPart must load; the type check shows that dt:type was found through
    // its URI too, not just the row value.
    if (!GetParam().errorPart) {
        ASSERT_TRUE(rs) << error.toStdString();
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->FieldDef(0).DataType, TFieldType::ftInteger);
        EXPECT_EQ(rs->ValueAt(1, 0).toInt(), 7);
        return;
    }
    EXPECT_EQ(rs, nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart))) << error.toStdString();
}

// These three must stay equal to the URIs written in rowset(): renamed() looks for them there, and
// if one differed it would change nothing and the "bound elsewhere" cases would load.
const std::string kSchemaUri = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
const std::string kTypeUri = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
const std::string kRowsetUri = "urn:schemas-microsoft-com:rowset";

// Valid under the same URIs with unfamiliar prefixes. One prefix is itself called row, so the row
// element reads row:row and a search for a fixed tag name would miss it.
const std::string kOtherPrefixes =
    "<xml xmlns:sch='" + kSchemaUri + "' xmlns:t='" + kTypeUri + "' xmlns:r='" + kRowsetUri +
    "' xmlns:row='#RowsetSchema'><sch:Schema id='RowsetSchema'><sch:ElementType name='row'>"
    "<sch:AttributeType name='l_bh' r:number='1'><sch:datatype t:type='int'/></sch:AttributeType>"
    "</sch:ElementType></sch:Schema><r:data><row:row l_bh='7'/></r:data></xml>";

// A default namespace covers elements but not attributes without a prefix, so number and type
// still need q and d. The q on AttributeType ends with that element, which is why q:data declares
// it again.
const std::string kDefaultAndInnerDeclarations =
    "<xml><Schema xmlns='" + kSchemaUri + "'><ElementType name='row'>"
    "<AttributeType name='l_bh' xmlns:q='" + kRowsetUri + "' q:number='1'><datatype xmlns:d='" + kTypeUri +
    "' d:type='int'/></AttributeType></ElementType></Schema>"
    "<q:data xmlns:q='" + kRowsetUri + "'><z:row xmlns:z='#RowsetSchema' l_bh='7'/></q:data></xml>";

// In "field twice in a row" l_bh and L_BH are two different attributes to XML, so the refusal has
// to come from matching field names without case. In "z bound elsewhere" the search text includes
// the #, so the schema's id stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, RowsetXmlDocumentTest,
    ::testing::Values(
        DocumentCase{"usual prefixes", rowset(kInt, "<z:row l_bh='7'/>"), nullptr},
        DocumentCase{"other prefixes", kOtherPrefixes, nullptr},
        DocumentCase{"default namespace and inner declarations", kDefaultAndInnerDeclarations, nullptr},
        DocumentCase{"s bound elsewhere", renamed(rowset(kInt, "<z:row l_bh='7'/>"), kSchemaUri, "urn:other"),
                     "s:Schema"},
        DocumentCase{"rs bound elsewhere", renamed(rowset(kInt, "<z:row l_bh='7'/>"), kRowsetUri, "urn:other"),
                     "rs:data"},
        DocumentCase{"dt bound elsewhere", renamed(rowset(kInt, "<z:row l_bh='7'/>"), kTypeUri, "urn:other"),
                     "dt:type"},
        DocumentCase{"z bound elsewhere", renamed(rowset(kInt, "<z:row l_bh='7'/>"), "#RowsetSchema", "#Other"),
                     "z:row"},
        DocumentCase{"z not declared", renamed(rowset(kInt, "<z:row l_bh='7'/>"), " xmlns:z='#RowsetSchema'", ""),
                     "xmlns:z"},
        DocumentCase{"attribute twice in a row", rowset(kInt, "<z:row l_bh='7' l_bh='8'/>"), "两次"},
        DocumentCase{"field twice in a row", rowset(kInt, "<z:row l_bh='7' L_BH='8'/>"), "两次"},
        DocumentCase{"attribute twice in the schema",
                     rowset(field("l_bh", 1, "dt:type='int' dt:type='string'"), "<z:row l_bh='7'/>"), "两次"},
        DocumentCase{"bytes that are no UTF-8",
                     rowset(field("l_bh", 1, "dt:type='int'", "rs:name='\xb1\xe0\xba\xc5'"), "<z:row l_bh='7'/>"),
                     "UTF-8"},
        // Found by fuzzing: the streaming reader passed over a declaration's value unread.
        DocumentCase{"a row's declaration that is no UTF-8", rowset(kInt, "<z:row l_bh='7' xmlns:rs='urn:\xb1\xe0'/>"),
                     "UTF-8"}));

// A long text's rows are read in pieces side by side and joined: against the reading in one
// piece, the same record set (types, values, Nulls, order, the first record) or the same fault,
// from bytes and from a QString.
struct PiecesCase
{
    const char *what;
    std::string text;
    bool readInPieces; // false: a piece start that is no row's start, read in one piece
};

void PrintTo(const PiecesCase &c, std::ostream *os)
{
    *os << c.what;
}

class RowsetXmlPiecesTest : public ::testing::TestWithParam<PiecesCase>
{
};

// Compares two readings of the same text. A failed ASSERT leaves this helper but not the calling
// test, which goes on with its next comparison. The call moves both cursors and appends to
// `pieces`, so neither record set can serve for a second comparison.
void expectSameRead(const std::shared_ptr<TRecordSet> &whole, const QString &wholeError,
                    const std::shared_ptr<TRecordSet> &pieces, const QString &piecesError)
{
    ASSERT_EQ(bool(pieces), bool(whole)) << piecesError.toStdString() << " / " << wholeError.toStdString();
    // The texts must be equal, so a row number in a message has to count from the start of the
    // document and not from the start of a piece.
    EXPECT_EQ(piecesError, wholeError);
    if (!whole)
        return;
    ASSERT_EQ(pieces->FieldCount(), whole->FieldCount());
    for (int f = 0; f < whole->FieldCount(); ++f) {
        EXPECT_EQ(pieces->FieldDef(f).Name, whole->FieldDef(f).Name);
        EXPECT_EQ(pieces->FieldDef(f).DataType, whole->FieldDef(f).DataType) << f;
    }
    ASSERT_EQ(pieces->RecordCount(), whole->RecordCount());
    EXPECT_EQ(cellTexts(*pieces), cellTexts(*whole));
    // Looked at before MoveFirst, to compare where the cursors stand straight after reading.
    EXPECT_EQ(pieces->Bof(), whole->Bof());
    pieces->MoveFirst();
    whole->MoveFirst();
    EXPECT_EQ(pieces->Bookmark(), whole->Bookmark());
    EXPECT_EQ(pieces->AbsolutePosition(), whole->AbsolutePosition());
    // The joined record set goes on taking records as one read whole would.
    EXPECT_EQ(pieces->AppendRecord(), TBookmark(whole->RecordCount()));
}

TEST_P(RowsetXmlPiecesTest, ReadsAsOnePieceReads)
{
    const std::string &text = GetParam().text;
    const QString qtext = QString::fromStdString(text);
    for (const int count : {2, 3, 4, 7}) {
        SCOPED_TRACE(count);
        // Read again each time: the comparison moves its cursor. A QString holds no bytes that
        // are no UTF-8: it is read against its own reading whole.
        QString wholeError, wholeStringError;
        const auto whole = ReadRowsetXmlInPieces(text, 1, &wholeError);
        const auto wholeFromString = ReadRowsetXmlInPieces(qtext, 1, &wholeStringError);
        QString bytesError, stringError;
        // -1 matches neither a piece count nor 1, so a count that was not filled in fails the
        // checks below.
        int bytesPieces = -1, stringPieces = -1;
        const auto fromBytes = ReadRowsetXmlInPieces(text, count, &bytesError, &bytesPieces);
        expectSameRead(whole, wholeError, fromBytes, bytesError);
        const auto fromString = ReadRowsetXmlInPieces(qtext, count, &stringError, &stringPieces);
        expectSameRead(wholeFromString, wholeStringError, fromString, stringError);
        // The number of pieces is checked so that a silent fall back to one piece cannot pass as a
        // successful joining. Where the whole reading fails, the number is left open and only the
        // equal fault counts.
        if (GetParam().readInPieces) {
            EXPECT_EQ(bytesPieces, count);
            EXPECT_EQ(stringPieces, count);
        } else if (whole) {
            EXPECT_EQ(bytesPieces, 1);
        }
    }
}

const std::string kPieceFields = field("l_bh", 1, "dt:type='int'") +
    field("en_je", 2, "dt:type='number' rs:dbtype='numeric' rs:precision='18' rs:scale='2'") +
    field("vc_mc", 3, "dt:type='string'") + field("d_rq", 4, "dt:type='date'") + field("en_jg", 5, "dt:type='float'");

// Rows of one width, so row `n` of `count` lies in the piece an even split puts it in.
std::string pieceRows(int count, const std::function<std::string(int)> &rowAt)
{
    std::string rows;
    for (int n = 1; n <= count; ++n)
        rows += rowAt(n) + "\n";
    return rows;
}

// Varies the row with n: the text by n % 5, the date missing when n divides by 3, the float when
// it divides by 4. Row 4 gets en_je 0004.5, a text that looks like a row, a date and no en_jg; row
// 12 has an empty text and neither date nor float.
std::string chineseRow(int n)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04d", n);
    const std::string values[] = {"中信证券&amp;期权&lt;z:row l_bh=&apos;1&apos;/&gt;", "𠀀𝄞&#x20000;&#x1D11E;", "",
                                  "&quot;基金&quot;&#10;第二行\t跳格", "<z:row l_bh='9'/>"};
    const std::string value = values[n % 5];
    // The text holding raw single quotes must be wrapped in double quotes, or the attribute would
    // end inside it.
    const char quote = value.find('\'') == std::string::npos ? '\'' : '"';
    return std::string("<z:row l_bh='") + number + "' en_je='" + number + ".5" + "' vc_mc=" + quote + value + quote +
           (n % 3 ? " d_rq='2024-02-29'" : "") + (n % 4 ? " en_jg='1.25e3'" : "") + "/>";
}

// Four digits keep these rows at one width up to 9999, which the cases with a fault in a chosen
// piece depend on.
std::string plainRow(int n)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04d", n);
    return std::string("<z:row l_bh='") + number + "' vc_mc='期权" + number + "'/>";
}

// 60 is the least common multiple of 5, 3 and 4, so these rows go through each combination of
// text, date and float once.
const std::string kChineseRows = pieceRows(60, chineseRow);

// The faults are placed for a split into four: 40 rows of one width make 10 a piece, so row 25
// lies in the third piece, 15 in the second and 35 in the fourth.
INSTANTIATE_TEST_SUITE_P(
    Table, RowsetXmlPiecesTest,
    ::testing::Values(
        PiecesCase{"entities, Chinese, outside the basic plane, '<z:row' in values", rowset(kPieceFields, kChineseRows),
                   true},
        PiecesCase{"every type", rowset(kAllTypes, [] {
                       std::string rows;
                       for (int i = 0; i < 20; ++i)
                           rows += kAllRows + "\r\n\t";
                       return rows;
                   }()),
                   true},
        PiecesCase{"empty rows and end tags", rowset(kPieceFields, pieceRows(40, [](int n) {
                       // n % 10 keeps the number to one digit, so the even rows have one width and
                       // the odd ones another.
                       return n % 2 ? std::string("<z:row/>   ") : "<z:row l_bh='" + std::to_string(n % 10) + "'></z:row>";
                   })),
                   true},
        PiecesCase{"no rows", rowset(kPieceFields, "\n\n"), false},
        PiecesCase{"rows inside values", rowset(kPieceFields, pieceRows(40, [](int n) {
                       std::string rows;
                       // Twelve texts that look like rows sit inside the value of each real row,
                       // so 12 of 13 places where "<z:row" occurs are no start of a row.
                       for (int k = 0; k < 12; ++k)
                           rows += " <z:row l_bh=\"" + std::to_string(n) + "\"/>";
                       return "<z:row l_bh='" + std::to_string(n) + "' vc_mc='" + rows + " '/>";
                   })),
                   false},
        PiecesCase{"rows inside comments", rowset(kPieceFields, "<!-- " + pieceRows(40, plainRow) + " -->"), false},
        PiecesCase{"a malformed row in the third piece", rowset(kPieceFields, pieceRows(40, [](int n) {
                       return n == 25 ? std::string("<z:row l_bh='abcd' vc_mc='期权0025'/>") : plainRow(n);
                   })),
                   false},
        PiecesCase{"malformed rows in the second and the fourth piece", rowset(kPieceFields, pieceRows(40, [](int n) {
                       // Two pieces fail here. The fault reported must be that of row 15, the one
                       // a reading from the front meets first, whichever piece finishes earlier.
                       return n == 15 ? std::string("<z:row l_bh='0015' xx_mc='期权0015'/>")
                           : n == 35  ? std::string("<z:row l_bh='0035' vc_mc='期权0035'>x</z:row>")
                                      : plainRow(n);
                   })),
                   false},
        PiecesCase{"a row not closed before the next", rowset(kPieceFields, pieceRows(40, [](int n) {
                       return n == 21 ? std::string("<z:row l_bh='0021' vc_mc='期权0021'") : plainRow(n);
                   })),
                   false},
        PiecesCase{"truncated in a row", rowset(kPieceFields, kChineseRows).substr(0, rowset(kPieceFields, "").size() + 2000),
                   false},
        PiecesCase{"truncated after the rows", [] {
                       const std::string text = rowset(kPieceFields, pieceRows(40, plainRow));
                       // Takes 4 characters off the closing </xml>, so the rows and rs:data are
                       // complete and the text ends in "</".
                       return text.substr(0, text.size() - 4);
                   }(),
                   false},
        PiecesCase{"the data closed early", rowset(kPieceFields, pieceRows(20, plainRow) + "</rs:data>" + pieceRows(20, plainRow)),
                   false},
        PiecesCase{"bytes that are no UTF-8 in the last piece", rowset(kPieceFields, pieceRows(40, [](int n) {
                       return n == 38 ? std::string("<z:row l_bh='0038' vc_mc='\xb1\xe0\xba\xc5'/>") : plainRow(n);
                   })),
                   false}));

// The streaming reader against the DOM reader: the same records or the same refusal.
TEST(RowsetXmlTest, StreamingReadsEveryDocumentAsTheDomDoes)
{
    // Precision 18 with scale 6 leaves 12 digits before the point, so 999999999999.999999 is the
    // largest value that fits. 1.0000005 has one decimal more than the scale, and both readers
    // must treat it alike, also when negative.
    const std::string money = field("en_je", 2, "dt:type='number' rs:dbtype='numeric' rs:precision='18' rs:scale='6'");
    const std::string text = field("vc_mc", 3, "dt:type='string'");
    const std::string three = kInt + money + text;
    // Texts with an embedded U+0000 are built with an explicit length, because a string made from
    // a plain literal ends at the first zero.
    const std::string documents[] = {
        rowset(kAllTypes, kAllRows),
        rowset(three, "\n<!-- 注释 -->\n<z:row l_bh='1' en_je='-999999999999.999999' vc_mc='a&#x4E2D;&#20013;&lt;&unknown;'/>"
                      "<?pi x?><z:row\tl_bh=\"2\"\r\n en_je=\"999999999999.999999\" vc_mc=\"tab\there\r\nline\"></z:row>"
                      "<z:row l_bh='3' xmlns:z='#RowsetSchema'/><z:row l_bh='3' vc_mc='中信证券'/><z:row/>"),
        rowset(three, "<z:row l_bh='1' vc_mc='&#0;'/>"),
        rowset(three, "<z:row l_bh='1'vc_mc='x'/>"),
        rowset(three, "<z:row l_bh='1'>text</z:row>"),
        rowset(three, "<z:row l_bh='1' vc_mc='a<b'/>"),
        rowset(three, "<z:row l_bh='1' en_je='1e400'/>"),
        rowset(three, "<z:row l_bh='1' vc_mc='x'></z:rows>"),
        rowset(three, "<z:row l_bh='1'/>") + "<trailing/>",
        rowset(three, "<z:row l_bh='1'/>").substr(0, rowset(three, "<z:row l_bh='1'/>").size() - 8),
        rowset(three, "<![CDATA[x]]><z:row l_bh='1'/>"),
        // Found by fuzzing: a raw U+0000 in a value, names the DOM parser refuses.
        rowset(three, std::string("<z:row l_bh='1' vc_mc='A\0B'/>", 30)),
        rowset(three, "<z:row l_bh='1' xmlns:rs)='urn:x'/>"),
        rowset(three, std::string("<z:row l_bh='1'/><z\0:row l_bh='2'/>", 34)),
        rowset(three, "<z:row l_bh='1' en_je='1.0000005'/><z:row l_bh='2' en_je='-1.0000005'/>"),
        renamed(rowset(three, "<q:row l_bh='1'/>"), "<rs:data>", "<rs:data xmlns:q='#RowsetSchema'>"),
        "<?xml version='1.0' encoding='UTF-8'?>\n" + rowset(three, "<z:row l_bh='1'/>") + "\n<!-- end -->\n",
        // Larger than the windows a QString is converted in, with a row longer than their margin.
        rowset(three, [] {
            std::string rows;
            for (int i = 0; i < 60000; ++i)
                rows += "<z:row l_bh='" + std::to_string(i) + "' vc_mc='期权&amp;" + std::to_string(i % 7) + "'/>\n";
            return rows + "<z:row l_bh='1' vc_mc='" + std::string(200000, 'x') + "'/>";
        }()),
    };
    for (const std::string &document : documents) {
        // The trace begins at the data, where the documents differ. The test for npos is needed
        // because substr throws when its start lies behind the end.
        SCOPED_TRACE(document.substr(document.find("<rs:data") == std::string::npos ? 0 : document.find("<rs:data")));
        QString streamingError, domError;
        const auto streamed = ReadRowsetXml(document, &streamingError);
        const auto dom = ReadRowsetXmlThroughDom(document, &domError);
        ASSERT_EQ(bool(streamed), bool(dom)) << streamingError.toStdString() << " / " << domError.toStdString();
        if (!dom) {
            // Only the presence of a message is required, since the two readers may word the same
            // refusal differently.
            EXPECT_FALSE(streamingError.isEmpty());
            EXPECT_FALSE(ReadRowsetXml(QString::fromStdString(document)));
            continue;
        }
        ASSERT_EQ(streamed->FieldCount(), dom->FieldCount());
        EXPECT_EQ(cellTexts(*streamed), cellTexts(*dom));
        // The QString overload goes through its own conversion, so its cells are held against the
        // DOM's as well.
        const auto fromQString = ReadRowsetXml(QString::fromStdString(document));
        ASSERT_TRUE(fromQString);
        EXPECT_EQ(cellTexts(*fromQString), cellTexts(*dom));
    }
}

} // namespace
