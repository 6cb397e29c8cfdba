/*
 * Turns rowset XML into a record set, trying the streaming reader first and building a DOM when
 * that returns null. On the DOM path the schema is read before the rows, because its fields shape
 * both the matcher and the record set that readRows fills. Faults travel as exceptions up to
 * readReporting, which the public functions wrap around their work. For UTF-8 input a fault thrown
 * while streaming is final, while a QString gets a second reading from its full conversion.
 */
#include "RowsetXml.h"

#include "EDatabaseError.h"
#include "RowsetXmlFieldMatcher.h"
#include "RowsetXmlScanner.h"
#include "RowsetXmlSchema.h"
#include "RowsetXmlText.h"

#include <algorithm>
#include <iterator>

using namespace RowsetXml;

namespace {

// The namespace of the rows' prefix, looked up once per prefix in the data element's scope.
class RowNames
{
public:
    explicit RowNames(const pugi::xml_node &data) : data_(data) {}

    bool isRow(const pugi::xml_node &row, bool declaresNamespaces)
    {
        if (row.type() != pugi::node_element)
            return false;
        const QName name = split(row.name());
        if (name.local != "row")
            return false;
        // A declaration on the row can rebind its prefix, so this answer holds for one row and
        // must stay out of the cache.
        if (declaresNamespaces)
            return namespaceOf(row, name.prefix) == kRowUri;
        // The empty prefix of an unprefixed first row equals the initial prefix_, so without
        // known_ the lookup would be skipped and the row refused.
        if (name.prefix != prefix_ || !known_) {
            prefix_.assign(name.prefix);
            isRowUri_ = namespaceOf(data_, name.prefix) == kRowUri;
            known_ = true;
        }
        return isRowUri_;
    }

private:
    pugi::xml_node data_;
    std::string prefix_;
    bool known_ = false;
    bool isRowUri_ = false;
};

// Decides for readRows whether isRow may use its cached answer and whether attributes must be
// tested for declarations, which match no field.
bool declaresNamespaces(const pugi::xml_node &row)
{
    for (const pugi::xml_attribute &attr : row.attributes())
        if (isDeclaration(attr.name()))
            return true;
    return false;
}

void readRows(const pugi::xml_node &data, const std::vector<SchemaField> &fields, const FieldMatcher &matcher,
              TRecordSet &rs)
{
    const auto rows = data.children();
    rs.Reserve(std::size_t(std::distance(rows.begin(), rows.end())));
    RowNames rowNames(data);
    // The row that last set each field: a second value for it in one row is refused.
    std::vector<int> setInRow(fields.size(), 0);
    // Raised to 1 before the first row is read, so the zeros in setInRow mean "not set yet" and
    // the vector needs no clearing between rows.
    int rowNumber = 0;
    for (const pugi::xml_node &row : rows) {
        ++rowNumber;
        const bool declares = declaresNamespaces(row);
        if (!rowNames.isRow(row, declares))
            fail(QStringLiteral("rs:data 的第 %1 行是意外的节点“%2”，应为 z:row。")
                     .arg(QString::number(rowNumber), utf8(row.name())));
        if (row.first_child())
            fail(QStringLiteral("rs:data 的第 %1 行：z:row 不应有内容。").arg(rowNumber));
        const TBookmark record = rs.AppendRecord();
        int next = 0;
        for (const pugi::xml_attribute &attr : row.attributes()) {
            if (declares && isDeclaration(attr.name()))
                continue;
            // With fields A, B, C and a row holding A and C, A matches at 0 and next becomes 1; C
            // is then found by trying 1 and 2. That leaves next at 3, which match wraps to 0.
            const int field = matcher.match(attr.name(), next);
            if (field < 0)
                fail(QStringLiteral("第 %1 行：属性“%2”不对应任何字段。").arg(rowNumber).arg(utf8(attr.name())));
            if (setInRow[field] == rowNumber)
                fail(QStringLiteral("第 %1 行：字段“%2”的属性“%3”出现了两次。")
                         .arg(rowNumber)
                         .arg(fields[field].def.Name, utf8(attr.name())));
            setInRow[field] = rowNumber;
            // The three texts enter the message through one arg call, so a value that itself
            // contains "%3" is not taken for a placeholder.
            if (!rs.SetFieldText(record, field, attr.value()))
                fail(QStringLiteral("第 %1 行：\"%2\" 不是字段“%4”的有效 %3 值。")
                         .arg(rowNumber)
                         .arg(utf8(attr.value()), utf8(fields[field].dtType), fields[field].def.Name));
            next = field + 1;
        }
    }
}

std::shared_ptr<TRecordSet> readDom(std::string_view text)
{
    checkUtf8(text, 0);
    pugi::xml_document doc;
    const pugi::xml_node root = parseDocument(doc, text);
    const std::vector<SchemaField> fields = readSchema(root);
    const pugi::xml_node data = requireChild(root, kRowsetUri, "data", "rs:data");
    // The matcher keeps a reference to fields, so fields must outlive it.
    const FieldMatcher matcher(fields);
    auto rs = makeRecordSet(fields);
    readRows(data, fields, matcher, *rs);
    return rs;
}

std::shared_ptr<TRecordSet> read(std::string_view utf8, int pieces, int *piecesRead)
{
    // Null means a shape the scanner does not take, such as a DOCTYPE before the rows.
    if (auto rs = readStreaming(utf8, pieces, piecesRead))
        return rs;
    if (piecesRead)
        *piecesRead = 0;
    return readDom(utf8);
}

// A QString is converted a window at a time; a document the windows do not take (another
// shape, a fault, or a row longer than the margin) is converted whole and read again.
std::shared_ptr<TRecordSet> read(const QString &source, int pieces, int *piecesRead)
{
    try {
        if (auto rs = readStreaming(QStringView(source), pieces, piecesRead))
            return rs;
    } catch (const ReadError &) {
    } catch (const EDatabaseError &) {
    }
    // The view passed on points into these bytes, so they must live until the reading returns.
    const QByteArray whole = source.toUtf8();
    return read(std::string_view(whole.constData(), std::size_t(whole.size())), pieces, piecesRead);
}

// Other exception types pass through to the caller. On success error is left untouched, so the
// returned pointer alone tells whether the reading worked.
template <typename Read>
std::shared_ptr<TRecordSet> readReporting(Read read, QString *error)
{
    try {
        return read();
    } catch (const ReadError &e) {
        if (error)
            *error = e.text;
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Message();
    }
    return nullptr;
}

} // namespace

std::shared_ptr<TRecordSet> ReadRowsetXml(std::string_view utf8Text, QString *error)
{
    return readReporting([&] { return read(utf8Text, 0, nullptr); }, error);
}

std::shared_ptr<TRecordSet> ReadRowsetXml(const QString &text, QString *error)
{
    return readReporting([&] { return read(text, 0, nullptr); }, error);
}

std::shared_ptr<TRecordSet> ReadRowsetXmlInPieces(std::string_view utf8Text, int pieces, QString *error,
                                                  int *piecesRead)
{
    // Raised to at least 1, since 0 asks the scanner to choose the number of pieces from its
    // estimate of the rows.
    return readReporting([&] { return read(utf8Text, std::max(pieces, 1), piecesRead); }, error);
}

std::shared_ptr<TRecordSet> ReadRowsetXmlInPieces(const QString &text, int pieces, QString *error, int *piecesRead)
{
    return readReporting([&] { return read(text, std::max(pieces, 1), piecesRead); }, error);
}

std::shared_ptr<TRecordSet> ReadRowsetXmlThroughDom(std::string_view utf8Text, QString *error)
{
    return readReporting([&] { return readDom(utf8Text); }, error);
}
