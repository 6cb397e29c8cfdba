/*
 * Turns database rows into an XML rowset, as UTF-16 text or UTF-8 bytes. Values are checked,
 * escaped and packed into blocks as they arrive, and each row leaves a small key with its place,
 * its sort values and its exact length in both encodings. Ordering moves only the keys. For output
 * the rows are cut into pieces, and the summed lengths tell where each piece begins, so threads
 * can write into one buffer without waiting for each other. OrderBy must come before the first
 * row; Piece and Join let several builders collect rows for one answer.
 */
#include "TRowsetBuilder.h"

#include "EServiceError.h"
#include "TPieceWork.h"
#include "TSqlRows.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Leaves the ElementType element open: schemaHead adds the columns and then closes it.
const char kHeader[] = "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\""
                       " xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\""
                       " xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n"
                       "<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">\n";

const char kTail[] = "</rs:data>\n</xml>\n";

// Stands for Null in a sort key. As the smallest qint64 it puts Null before every date and
// integer, since integers are held to 32 bits.
constexpr qint64 kNullKey = std::numeric_limits<qint64>::min();

// Date and Timestamp share one wire type; they differ only in how appendValue writes the value.
const char *datatype(TWireType type)
{
    switch (type) {
    case TWireType::Integer:
        return "dt:type=\"int\"";
    case TWireType::Text:
        return "dt:type=\"string\" dt:maxLength=\"255\"";
    case TWireType::Date:
    case TWireType::Timestamp:
        return "dt:type=\"dateTime\"";
    case TWireType::Amount:
        return "dt:type=\"number\" rs:dbtype=\"numeric\" rs:precision=\"18\" rs:scale=\"2\"";
    case TWireType::Float:
        return "dt:type=\"float\"";
    }
    return "";
}

void appendNumber(std::string &out, qint64 value)
{
    // The longest qint64, minus sign included, takes 20 characters. to_chars adds no terminator
    // and ignores the locale.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
}

void appendCents(std::string &out, qint64 cents)
{
    // Adding 1 before the negation keeps the smallest qint64 from overflowing. For -5 the
    // magnitude is 5, written as "-0.05"; 12345 gives "123.45". The sign is written apart because
    // -5 / 100 would lose it.
    const quint64 magnitude = cents < 0 ? quint64(-(cents + 1)) + 1 : quint64(cents);
    if (cents < 0)
        out += '-';
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 100).ptr;
    out.append(buffer, end - buffer);
    out += '.';
    out += char('0' + magnitude % 100 / 10);
    out += char('0' + magnitude % 10);
}

// Escaped for a double-quoted attribute; control characters as references, so the reader's
// attribute normalisation leaves them as they are. Runs of plain text go in whole.
void appendEscaped(std::string &out, std::string_view utf8)
{
    // Start of the run not yet copied. For "a<b" the run "a" goes out at the "<", then "&lt;", and
    // the closing append adds "b". A line feed becomes "&#10;". Bytes from 0x80 up pass unchanged,
    // so UTF-8 sequences stay whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const char *entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : nullptr;
        if (!entity && c >= 0x20)
            continue;
        out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        if (entity) {
            out += entity;
        } else {
            out += "&#";
            appendNumber(out, c);
            out += ';';
        }
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
}

// The length in UTF-16 of valid UTF-8: a code point per lead byte, two for one of four bytes.
qsizetype utf16Units(std::string_view utf8)
{
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) count nothing. A two-byte letter gives 1; a four-byte
        // character gives 1 for its lead byte and 1 more below, its surrogate pair.
        units += (byte & 0xc0) != 0x80;
        units += byte >= 0xf0;
    }
    return units;
}

// UTF-16 of whole rows: ASCII, nearly all of a list, is widened as it is; other text goes
// through the decoder.
QChar *appendUtf16(QChar *out, QByteArrayView utf8, QStringDecoder &decoder)
{
    // Both branches must write exactly as many units as utf16Units counted, or the pieces would
    // overlap in the shared buffer.
    if (!std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return decoder.appendToBuffer(out, utf8);
    std::transform(utf8.begin(), utf8.end(), reinterpret_cast<char16_t *>(out), [](char c) { return char16_t(c); });
    return out + utf8.size();
}

// yyyymmdd of "yyyy-MM-dd" text of a real day; none otherwise.
std::optional<qint64> storedDay(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < lengths[p]; ++k) {
            const char c = text[starts[p] + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    // Digits alone are not enough: "2024-02-29" becomes 20240229, while "2023-02-29" is no real
    // day and gives none. As year, month and day fall in that order, comparing the numbers
    // compares the dates.
    if (!QDate::isValid(parts[0], parts[1], parts[2]))
        return std::nullopt;
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// A stored value's length: 0 for Null, else the text's size + 1, seven bits a byte.
void appendLength(std::string &out, std::size_t length)
{
    // Low seven bits first, the top bit set while more follow. 300 is stored as 0xAC 0x02, and
    // readLength gets it back as 44 + (2 << 7).
    for (; length >= 0x80; length >>= 7)
        out += char(0x80 | (length & 0x7f));
    out += char(length);
}

// Moves at past the length, to the first byte of the text.
std::size_t readLength(const char *&at)
{
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= std::size_t(byte & 0x7f) << shift;
        if (byte < 0x80)
            return length;
    }
}

// One row's text in UTF-8 from its kept values, after what row holds.
void appendRowText(const std::vector<std::string> &names, const char *at, std::string &row)
{
    row += "<z:row";
    for (const std::string &name : names) {
        // 0 is Null and leaves the attribute out; 1 is an empty text and writes an empty
        // attribute. The stored length is one more than the text, hence the - 1 below.
        const std::size_t length = readLength(at);
        if (length == 0)
            continue;
        row += name;
        row.append(at, length - 1);
        row += '"';
        at += length - 1;
    }
    row += "/>\n";
}

// Writers of whole rows into the answer, one per piece: UTF-16 for the text, bytes for UTF-8.
class TUtf16Rows
{
public:
    static qsizetype Length(std::string_view utf8) { return utf16Units(utf8); }
    QChar *Write(QChar *out, std::string_view row) { return appendUtf16(out, QByteArrayView(row.data(), qsizetype(row.size())), decoder_); }

private:
    // A decoder keeps state between calls, so each piece has a writer of its own.
    QStringDecoder decoder_{QStringDecoder::Utf8};
};

class TUtf8Rows
{
public:
    static qsizetype Length(std::string_view utf8) { return qsizetype(utf8.size()); }
    char *Write(char *out, std::string_view row) { return std::copy(row.begin(), row.end(), out); }
};

// A stable sort side by side: runs sorted on threads of their own, then merged in pairs, the
// earlier run first, so equal items keep their order as one stable sort keeps it.
template <typename TItem, typename TLess>
void sortSideBySide(std::vector<TItem> &items, TLess less)
{
    const int runs = TPieceWork::PiecesFor(qsizetype(items.size()));
    std::vector<std::size_t> bounds(std::size_t(runs) + 1);
    // Ten items in three runs give the bounds 0, 3, 6 and 10. Empty runs do no harm.
    for (int run = 0; run <= runs; ++run)
        bounds[std::size_t(run)] = items.size() * std::size_t(run) / std::size_t(runs);
    const auto at = [&](int run) { return items.begin() + std::ptrdiff_t(bounds[std::size_t(std::min(run, runs))]); };
    TPieceWork::Run(runs, [&](int run) { std::stable_sort(at(run), at(run + 1), less); });
    // With five runs, width 1 merges 0 with 1 and 2 with 3, width 2 merges these two pairs, and
    // width 4 adds run 4, which waited alone until then. The merges of one width touch separate
    // ranges and so can run together; the next width starts when they are done.
    for (int width = 1; width < runs; width *= 2) {
        std::vector<int> firsts;
        for (int first = 0; first + width < runs; first += 2 * width)
            firsts.push_back(first);
        TPieceWork::Run(int(firsts.size()), [&](int merge) {
            const int first = firsts[std::size_t(merge)];
            std::inplace_merge(at(first), at(first + width), at(first + 2 * width), less);
        });
    }
}

// The schema of the columns and the start of the rows, in UTF-8.
std::string schemaHead(const QVector<TWireColumn> &columns)
{
    std::string head(kHeader);
    for (int column = 0; column < columns.size(); ++column) {
        head += "<s:AttributeType name=\"" + columns.at(column).Name.toStdString() + "\" rs:number=\"";
        appendNumber(head, column + 1);
        head += "\"><s:datatype ";
        head += datatype(columns.at(column).Type);
        head += "/></s:AttributeType>\n";
    }
    head += "<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema>\n<rs:data>\n";
    return head;
}

QString textOf(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A value as Qt's driver gave it.
class TVariantCell
{
public:
    explicit TVariantCell(const QVariant &value) : value_(value) {}
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }
    std::optional<qint64> Integer() const { return value_.toLongLong(); }
    std::string_view Text() const
    {
        // The view returned points into text_, so it holds only until the next call or the end of
        // the cell.
        text_ = value_.toString().toUtf8();
        return {text_.constData(), std::size_t(text_.size())};
    }

private:
    const QVariant &value_;
    mutable QByteArray text_;
};

// A value as the client library holds it.
class TRowCell
{
public:
    TRowCell(const TSqlRows &rows, int column) : rows_(rows), column_(column) {}
    bool IsNull() const { return rows_.IsNull(column_); }
    std::optional<qint64> Integer() const { return rows_.Integer(column_); }
    std::string_view Text() const { return rows_.Text(column_); }

private:
    const TSqlRows &rows_;
    int column_;
};

} // namespace

TRowsetBuilder::TRowsetBuilder(std::initializer_list<TWireColumn> columns) : TRowsetBuilder(QVector<TWireColumn>(columns))
{
}

// Each name is stored ready to write, as a space, the name, an equals sign and the opening quote.
// Names are not escaped, so they must be plain XML attribute names.
TRowsetBuilder::TRowsetBuilder(const QVector<TWireColumn> &columns) : columns_(columns), keyOf_(columns_.size(), -1)
{
    for (const TWireColumn &column : columns_) {
        names_.push_back(' ' + column.Name.toUtf8().toStdString() + "=\"");
        nameUnits_.push_back(utf16Units(names_.back()));
    }
}

// The first column listed weighs most: for {3, 0}, column 3 fills place 0 of the key and column 0
// breaks its ties. Rows already kept would have no values for the new places, hence the check that
// there are none.
void TRowsetBuilder::OrderBy(std::initializer_list<int> columns)
{
    Q_ASSERT(columns.size() <= kMaxOrder && keys_.empty());
    for (const int column : columns)
        keyOf_[column] = keyCount_++;
}

void TRowsetBuilder::refuse(int column, const QString &text) const
{
    throw EServiceError(QStringLiteral("数据错误：字段%1的值“%2”无法输出").arg(columns_.at(column).Name, text));
}

// A row is kept only once all its values are in: a refused one leaves nothing behind.
void TRowsetBuilder::beginRow()
{
    // Filled afresh for each row, so an order column that holds Null keeps kNullKey: appendValue
    // returns before noting a key.
    pending_.Values.fill(kNullKey);
    pending_.Start = blocks_.back().size();
    pending_.Block = qint32(blocks_.size() - 1);
    row_.clear();
    // The 9 characters that a row without attributes takes; appendValue adds the rest, so the
    // totals must match what appendRowText writes.
    rowUnits_ = rowBytes_ = qsizetype(sizeof "<z:row/>\n" - 1);
}

void TRowsetBuilder::endRow()
{
    blocks_.back().append(row_.data(), qsizetype(row_.size()));
    pending_.Units = qint32(rowUnits_);
    pending_.Bytes = qint32(rowBytes_);
    keys_.push_back(pending_);
}

// Called for Integer and Date values only. Ordering by a column of another type leaves all rows
// equal there.
void TRowsetBuilder::noteKey(int column, qint64 key)
{
    if (keyOf_[column] >= 0)
        pending_.Values[keyOf_[column]] = key;
}

template <typename TCell>
void TRowsetBuilder::appendValue(int column, const TCell &cell)
{
    if (cell.IsNull()) {
        appendLength(row_, 0);
        return;
    }
    value_.clear();
    switch (columns_.at(column).Type) {
    case TWireType::Integer: {
        const std::optional<qint64> number = cell.Integer();
        if (!number)
            refuse(column, textOf(cell.Text()));
        // The schema declares this column as int, which is 32 bits wide, so a larger number is
        // refused and not cut.
        if (*number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
            refuse(column, QString::number(*number));
        appendNumber(value_, *number);
        noteKey(column, *number);
        break;
    }
    case TWireType::Text:
        appendEscaped(value_, cell.Text());
        // Stored bytes that are no UTF-8 are written as the decoder reads them, so the text's
        // length is known before it is written.
        if (!QByteArrayView(value_.data(), qsizetype(value_.size())).isValidUtf8())
            value_ = textOf(value_).toUtf8().toStdString();
        break;
    case TWireType::Date: {
        const std::string_view date = cell.Text();
        const std::optional<qint64> day = storedDay(date);
        if (!day)
            refuse(column, textOf(date));
        value_.append(date);
        value_ += "T00:00:00";
        noteKey(column, *day);
        break;
    }
    // Both types arrive as whole hundredths and are written with two decimals.
    case TWireType::Amount:
    case TWireType::Float: {
        const std::optional<qint64> cents = cell.Integer();
        if (!cents)
            refuse(column, textOf(cell.Text()));
        appendCents(value_, *cents);
        break;
    }
    case TWireType::Timestamp: {
        // The rowset's dateTime carries no zone: the wire form is UTC, shown local by the reader.
        const QString text = textOf(cell.Text());
        // "2024-01-02T08:00:00+08:00" goes out as "2024-01-02T00:00:00". Text without an offset is
        // taken as local time.
        const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            refuse(column, text);
        value_ += when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
        break;
    }
    }
    appendLength(row_, value_.size() + 1);
    row_ += value_;
    // The 1 is the closing quote, which is not stored but written by appendRowText.
    rowUnits_ += nameUnits_[column] + utf16Units(value_) + 1;
    rowBytes_ += qsizetype(names_[column].size() + value_.size()) + 1;
}

void TRowsetBuilder::Append(const QVector<QVariant> &values)
{
    beginRow();
    const QVariant null;
    // A row shorter than the columns is filled up with Null; values beyond the last column are
    // ignored.
    for (int column = 0; column < columns_.size(); ++column)
        appendValue(column, TVariantCell(column < values.size() ? values.at(column) : null));
    endRow();
}

void TRowsetBuilder::AppendAll(QSqlQuery &query)
{
    while (query.next()) {
        beginRow();
        for (int column = 0; column < columns_.size(); ++column)
            appendValue(column, TVariantCell(query.value(column)));
        endRow();
    }
}

void TRowsetBuilder::AppendAll(TSqlRows &rows)
{
    while (rows.Next()) {
        beginRow();
        for (int column = 0; column < columns_.size(); ++column)
            appendValue(column, TRowCell(rows, column));
        endRow();
    }
}

// An empty builder with the same columns and order, to be filled apart and given back through
// Join. It keeps one empty block because beginRow looks at the last one.
TRowsetBuilder TRowsetBuilder::Piece() const
{
    TRowsetBuilder piece(*this);
    piece.blocks_.assign(1, QByteArray());
    piece.keys_.clear();
    return piece;
}

void TRowsetBuilder::Join(std::vector<TRowsetBuilder> &pieces)
{
    std::size_t rows = keys_.size();
    for (const TRowsetBuilder &piece : pieces)
        rows += piece.keys_.size();
    keys_.reserve(rows);
    for (TRowsetBuilder &piece : pieces) {
        // Block numbers in a piece count from 0 and are shifted past the blocks already here:
        // block 0 of the first piece becomes 1 if this builder had one. Start needs no change, as
        // the blocks move over whole.
        const auto first = qint32(blocks_.size());
        for (QByteArray &block : piece.blocks_)
            blocks_.push_back(std::move(block));
        for (TRowKey key : piece.keys_) {
            key.Block += first;
            keys_.push_back(key);
        }
        // Leaves the piece empty but ready to be filled again.
        piece = Piece();
    }
}

QString TRowsetBuilder::Xml() const
{
    const std::vector<qsizetype> firstRow = pieceRows();
    return written<QString, TUtf16Rows>(firstRow, pieceStarts<TUtf16Rows>(firstRow, &TRowKey::Units));
}

// Consumes the builder. The sort and the sums are done here, before the rows are shared as const,
// so that later output only reads them.
TRowsetText TRowsetBuilder::Utf8Text() &&
{
    auto rows = std::make_shared<const TRowsetBuilder>(std::move(*this));
    std::vector<qsizetype> firstRow = rows->pieceRows();
    std::vector<qsizetype> firstByte = rows->pieceStarts<TUtf8Rows>(firstRow, &TRowKey::Bytes);
    return TRowsetText(std::move(rows), std::move(firstRow), std::move(firstByte));
}

// Sorts the keys even though the method is const. The sort is stable, so rows with equal keys keep
// the order in which they were appended or joined.
std::vector<qsizetype> TRowsetBuilder::pieceRows() const
{
    if (keyCount_ > 0)
        sortSideBySide(keys_, [](const TRowKey &a, const TRowKey &b) { return a.Values < b.Values; });
    const int pieces = TPieceWork::PiecesFor(qsizetype(keys_.size()));
    std::vector<qsizetype> firstRow(pieces + 1);
    for (int piece = 0; piece <= pieces; ++piece)
        firstRow[piece] = qsizetype(keys_.size()) * piece / pieces;
    return firstRow;
}

// Gives one more entry than there are pieces, the last being the whole length. The head belongs to
// piece 0 and the tail to the last: a head of 1000, pieces of 300 and 200 and the 18 of the tail
// give 0, 1300 and 1518.
template <typename TRows>
std::vector<qsizetype> TRowsetBuilder::pieceStarts(const std::vector<qsizetype> &firstRow, qint32 TRowKey::*length) const
{
    std::vector<qsizetype> first{0};
    qsizetype at = TRows::Length(schemaHead(columns_));
    for (std::size_t piece = 0; piece + 1 < firstRow.size(); ++piece) {
        for (qsizetype k = firstRow[piece]; k < firstRow[piece + 1]; ++k)
            at += keys_[k].*length;
        first.push_back(at);
    }
    first.back() += TRows::Length(kTail);
    return first;
}

template <typename TText, typename TRows>
TText TRowsetBuilder::written(const std::vector<qsizetype> &firstRow, const std::vector<qsizetype> &first) const
{
    const std::string head = schemaHead(columns_);
    const int pieces = int(firstRow.size()) - 1;
    // Written straight into the answer: each piece knows where its text begins.
    TText text(first[pieces], Qt::Uninitialized);
    // Taken once, before the threads start, so that none of them calls the non-const data(), which
    // may detach the buffer.
    auto *const base = text.data();
    TRows().Write(base, head);
    TPieceWork::Run(pieces, [&](int piece) {
        TRows rows;
        std::string row;
        // Piece 0 starts behind the head, which has already been written; the others start at
        // their own offset.
        auto *out = base + (piece == 0 ? TRows::Length(head) : first[piece]);
        for (qsizetype k = firstRow[piece]; k < firstRow[piece + 1]; ++k) {
            row.clear();
            appendRowText(names_, blocks_[keys_[k].Block].constData() + keys_[k].Start, row);
            out = rows.Write(out, row);
        }
        if (piece == pieces - 1)
            out = rows.Write(out, kTail);
        // Holds only if the lengths counted in appendValue match the text written here. A change
        // to the row format must be made in both.
        Q_ASSERT(out == base + first[piece + 1]);
    });
    return text;
}

QByteArray TRowsetBuilder::utf8(const std::vector<qsizetype> &firstRow, const std::vector<qsizetype> &firstByte) const
{
    return written<QByteArray, TUtf8Rows>(firstRow, firstByte);
}

void TRowsetBuilder::handUtf8(const std::vector<qsizetype> &firstRow, int piece, qsizetype chunkBytes, std::string &chunk,
                              const std::function<bool()> &hand) const
{
    const auto size = std::size_t(chunkBytes);
    chunk.clear();
    // The room beyond the chunk size takes the tail, which is added without a size check.
    chunk.reserve(size + 4096);
    if (piece == 0)
        chunk += schemaHead(columns_);
    for (qsizetype k = firstRow[piece]; k < firstRow[piece + 1]; ++k) {
        // Bytes tells the row's size before its text is built, so a row is never split between
        // chunks. One larger than chunkBytes goes out in a chunk of its own.
        if (!chunk.empty() && chunk.size() + std::size_t(keys_[k].Bytes) > size) {
            // A false answer ends the piece at once, with no further rows and no tail.
            if (!hand())
                return;
            chunk.clear();
        }
        appendRowText(names_, blocks_[keys_[k].Block].constData() + keys_[k].Start, chunk);
    }
    // firstRow has one entry more than there are pieces, so the last piece is its size less 2.
    if (piece == int(firstRow.size()) - 2)
        chunk += kTail;
    if (!chunk.empty())
        hand();
}
