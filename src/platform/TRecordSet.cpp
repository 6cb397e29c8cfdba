/*
 * Keeps a table of typed columns and walks it through a view, an ordered list of row ids with a
 * cursor on it. Clones share the columns, and also the view until one of them filters or sorts and
 * so gets a view of its own. Deleting only flags the row and takes its id out of the views, so row
 * ids stay valid as bookmarks. Views and values carry version counters: a cursor compares the
 * view's version with the one it last saw and finds its record again, and Locate uses both to tell
 * whether its hash index still holds.
 */
#include "TRecordSet.h"

#include "FilterExpression.h"
#include "SortExpression.h"
#include "SortRows.h"
#include "TPieceWork.h"
#include "TRecordColumn.h"
#include "TextCollation.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

struct TRecordSet::Shared
{
    // Each column holds one value per row id, so all of them must grow together with `rows` and
    // `deleted`.
    std::vector<TRecordColumn> columns;
    // 1 marks a deleted row. Its values stay in the columns, and rebuild skips it.
    std::vector<std::uint8_t> deleted;
    std::size_t rows = 0;
    std::uint64_t valuesVersion = 0; // counts value changes, so a locate index sees them
    // Weak, so a view dies with the last record set using it; appends and deletes go through this
    // list to reach the views of clones.
    std::vector<std::weak_ptr<View>> views;

    void attach(const std::shared_ptr<View> &view)
    {
        // Each filter or sort change attaches a new view, so without this the list would keep
        // growing with dead entries.
        std::erase_if(views, [](const std::weak_ptr<View> &w) { return w.expired(); });
        views.push_back(view);
    }
};

// The view's positions by a hash of their key fields' values, for Locate: a chain per bucket,
// positions ascending, so the first match is the first record of the view.
struct LocateIndex
{
    // In the order Locate was given them, because the hash depends on that order.
    std::vector<int> fields;
    bool noCase = false;
    std::uint64_t viewVersion = 0;
    std::uint64_t valuesVersion = 0;
    // First position of each bucket's chain. The size is a power of two, so a mask picks the
    // bucket.
    std::vector<std::uint32_t> heads;
    std::vector<std::uint32_t> next;
    static constexpr std::uint32_t kEnd = std::numeric_limits<std::uint32_t>::max();
};

namespace {

// Folds one field's value into the running hash. The result depends on the order of the calls, so
// rowHash and Locate must both go through the fields in the same order.
std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    return (h ^ (v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2))) * 0xFF51AFD7ED558CCDULL;
}

// Without case, the collation key is hashed instead of the bytes, so texts differing only in what
// that key ignores land in the same bucket. `scratch` is reused between calls to save an
// allocation per row.
std::uint64_t textHash(std::string_view text, bool noCase, std::string &scratch)
{
    if (!noCase)
        return std::hash<std::string_view>()(text);
    scratch.clear();
    AppendCollationKey(text, scratch);
    return std::hash<std::string_view>()(scratch);
}

// Stands for Null in both rowHash and Locate. A real value that hashes alike merely shares the
// chain, as Locate compares each candidate again.
constexpr std::uint64_t kNullHash = 0x6E756C6C;

// A row's hash, alike for every row its Locate values equal.
std::uint64_t rowHash(const std::vector<TRecordColumn> &columns, const std::vector<int> &fields, bool noCase,
                      std::int64_t row, std::string &scratch)
{
    std::uint64_t h = 0;
    for (const int field : fields) {
        const TRecordColumn &column = columns[std::size_t(field)];
        std::uint64_t v = kNullHash;
        if (!column.IsNull(row)) {
            switch (column.StorageKind()) {
            case TRecordColumn::Storage::Integer:
                v = std::uint64_t(column.IntAt(row));
                break;
            case TRecordColumn::Storage::Float:
                // -0.0 equals 0.0 but has other bits, so both are hashed as 0.0; otherwise a
                // search for one would miss the other.
                v = std::bit_cast<std::uint64_t>(column.FloatAt(row) == 0 ? 0.0 : column.FloatAt(row));
                break;
            case TRecordColumn::Storage::Text:
                v = textHash(column.TextBytesAt(row), noCase, scratch);
                break;
            }
        }
        h = mix(h, v);
    }
    return h;
}

} // namespace

// Row ids of the view in a gap buffer: a delete moves the gap to its position first, so deletes
// made while walking in either direction move each row id at most once.
struct TRecordSet::View
{
    // Contains the gap too. The ids inside the gap are stale, so read through at() and find(), not
    // directly.
    std::vector<TBookmark> rows;
    std::size_t gapStart = 0;
    std::size_t gapLength = 0;
    QString filter;
    QString sort;
    // Goes up with every change of positions; record sets compare it with their seenVersion_.
    std::uint64_t version = 1;
    mutable std::unique_ptr<LocateIndex> index; // made by Locate, for the version it was made in

    std::size_t size() const { return rows.size() - gapLength; }
    // Skips the gap: with rows 10, 11, x, x, 14, gapStart 2 and gapLength 2, size() is 3 and at(2)
    // reads rows[4], which is 14.
    TBookmark at(std::size_t i) const { return rows[i < gapStart ? i : i + gapLength]; }

    void append(TBookmark row)
    {
        rows.push_back(row); // the gap never stands after the last row id
        ++version;
    }

    void appendRange(TBookmark from, TBookmark to)
    {
        rows.reserve(rows.size() + std::size_t(to - from));
        for (TBookmark row = from; row < to; ++row)
            rows.push_back(row);
        // One step for the whole range is enough, since readers only test whether the version
        // differs.
        ++version;
    }

    void clear()
    {
        rows.clear();
        gapStart = gapLength = 0;
        ++version;
    }

    // Takes a position, not a row id. With 10, 11, 12, 13 and no gap, erase(1) puts the gap over
    // 11; erase(1) again moves nothing and widens it over 12; erase(0) then shifts 10 to the right
    // of the gap and swallows it, leaving 13.
    void erase(std::size_t i)
    {
        if (i < gapStart)
            std::move_backward(rows.begin() + i, rows.begin() + gapStart, rows.begin() + gapStart + gapLength);
        else if (i > gapStart)
            std::move(rows.begin() + gapStart + gapLength, rows.begin() + i + gapLength, rows.begin() + gapStart);
        gapStart = i;
        ++gapLength;
        ++version;
    }

    // Returns the zero-based position of a row id, or -1. It searches the two sides of the gap
    // separately, because an erased id may still stand inside it; a hit after the gap is reduced
    // by the gap's length. The search is linear.
    std::ptrdiff_t find(TBookmark row) const
    {
        const auto before = std::find(rows.begin(), rows.begin() + gapStart, row);
        if (before != rows.begin() + gapStart)
            return before - rows.begin();
        const auto after = std::find(rows.begin() + gapStart + gapLength, rows.end(), row);
        return after == rows.end() ? -1 : after - rows.begin() - static_cast<std::ptrdiff_t>(gapLength);
    }
};

TRecordSet::TRecordSet() : d(std::make_shared<Shared>()), v(std::make_shared<View>())
{
    // A view that is not attached would miss rows appended or deleted through other record sets.
    d->attach(v);
}

TRecordSet::~TRecordSet() = default;

int TRecordSet::AddField(const TFieldDef &def)
{
    checkWritable();
    if (def.Name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("字段必须有名称"));
    if (FieldIndex(def.Name) >= 0)
        throw EDatabaseError(QStringLiteral("字段名“%1”重复").arg(def.Name));
    TRecordColumn column(def);
    column.Reserve(d->rows);
    // Rows that already exist get Null in the new column, which keeps its length equal to the
    // others.
    for (std::size_t r = 0; r < d->rows; ++r)
        column.AppendNull();
    // This may relocate the columns, so references got from Column() or FieldDef() must not be
    // kept across AddField.
    d->columns.push_back(std::move(column));
    return static_cast<int>(d->columns.size()) - 1;
}

int TRecordSet::FieldCount() const
{
    return static_cast<int>(d->columns.size());
}

int TRecordSet::validField(int field) const
{
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围").arg(field));
    return field;
}

const TRecordColumn &TRecordSet::Column(int field) const
{
    return d->columns[static_cast<std::size_t>(validField(field))];
}

const TFieldDef &TRecordSet::FieldDef(int field) const
{
    return d->columns[static_cast<std::size_t>(validField(field))].Def();
}

// Ignores case and returns -1 for an unknown name, leaving it to the caller whether that is an
// error.
int TRecordSet::FieldIndex(QStringView name) const
{
    for (std::size_t i = 0; i < d->columns.size(); ++i)
        if (QStringView(d->columns[i].Def().Name).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TRecordSet::checkWritable() const
{
    if (readOnly_)
        throw EDatabaseError(QStringLiteral("记录集是只读的"));
}

TBookmark TRecordSet::AppendRecord()
{
    checkWritable();
    // The row id is the index of the new values in every column.
    const auto row = static_cast<TBookmark>(d->rows++);
    for (TRecordColumn &column : d->columns)
        column.AppendNull();
    d->deleted.push_back(0);
    // Loading appends to the own view alone; only shared views need locking.
    if (d->views.size() == 1 && !d->views.front().owner_before(v) && !v.owner_before(d->views.front())) {
        // A filtered or sorted view does not get the row: its values are still Null, so its place
        // can't be known yet. The next SetFilter or SetSort goes over all rows and picks it up.
        if (v->filter.isEmpty() && v->sort.isEmpty())
            v->append(row);
        return row;
    }
    for (const auto &weak : d->views)
        if (const auto view = weak.lock(); view && view->filter.isEmpty() && view->sort.isEmpty())
            view->append(row);
    return row;
}

// Returns false for a deleted or unknown row, an unknown field, or text that does not convert; in
// the last case the value is Null afterwards. Views are not filtered or sorted again after the
// change.
bool TRecordSet::SetFieldText(TBookmark row, int field, std::string_view text)
{
    checkWritable();
    if (row < 0 || static_cast<std::size_t>(row) >= d->rows || d->deleted[row] || field < 0 || field >= FieldCount())
        return false;
    // Counted even when the conversion fails, because the value then turns Null and a locate index
    // would be out of date.
    ++d->valuesVersion;
    return d->columns[field].SetText(row, text);
}

bool TRecordSet::SetValue(TBookmark row, int field, const QVariant &value)
{
    checkWritable();
    if (row < 0 || static_cast<std::size_t>(row) >= d->rows || d->deleted[row] || field < 0 || field >= FieldCount())
        return false;
    ++d->valuesVersion;
    return d->columns[field].SetValue(row, value);
}

// Moves the rows of all parts behind this set's own, in the order of the parts, and leaves the
// parts empty. All parts are checked before the first value moves, so a mismatch throws with
// everything still in place.
void TRecordSet::AppendRecordsOf(const std::vector<std::shared_ptr<TRecordSet>> &parts)
{
    checkWritable();
    std::size_t added = 0;
    for (const auto &part : parts) {
        // A part loses its rows, so it must be writable as well.
        part->checkWritable();
        if (part->FieldCount() != FieldCount()
            || !std::equal(d->columns.begin(), d->columns.end(), part->d->columns.begin(),
                           [](const TRecordColumn &a, const TRecordColumn &b) {
                               // Names are not compared: fields are matched by position, and type
                               // and scale must agree because stored integers are taken over as
                               // they are.
                               return a.Def().DataType == b.Def().DataType && a.Scale() == b.Scale();
                           }))
            throw EDatabaseError(QStringLiteral("要合并的记录集字段不一致"));
        added += part->d->rows;
    }
    // Column by column side by side: each column takes the parts' values in order.
    const int fields = FieldCount();
    const int pieces = std::min(fields, TPieceWork::PiecesFor(qsizetype(added)));
    // Each piece takes every `pieces`-th column: with 5 fields and 2 pieces, one takes 0, 2 and 4,
    // the other 1 and 3. No column is touched by two pieces, so they need no lock.
    TPieceWork::Run(pieces, [&](int piece) {
        for (int field = piece; field < fields; field += pieces)
            for (const auto &part : parts)
                d->columns[std::size_t(field)].AppendColumn(std::move(part->d->columns[std::size_t(field)]));
    });
    // Ids of the added rows start here: joining 20 rows to 100 gives them ids 100 to 119.
    const auto first = static_cast<TBookmark>(d->rows);
    d->rows += added;
    d->deleted.resize(d->rows, 0);
    ++d->valuesVersion;
    for (const auto &part : parts) {
        part->d->rows = 0;
        part->d->deleted.clear();
        // Clones of a part share its data, so their views must be emptied too; their ids would
        // otherwise point into columns that have no rows left.
        for (const auto &weak : part->d->views)
            if (const auto view = weak.lock())
                view->clear();
    }
    for (const auto &weak : d->views)
        if (const auto view = weak.lock(); view && view->filter.isEmpty() && view->sort.isEmpty())
            view->appendRange(first, static_cast<TBookmark>(d->rows));
}

void TRecordSet::Reserve(std::size_t records)
{
    for (TRecordColumn &column : d->columns)
        column.Reserve(records);
    d->deleted.reserve(records);
    v->rows.reserve(records);
}

int TRecordSet::RecordCount() const
{
    return static_cast<int>(v->size());
}

// Brings the cursor in line with a view that changed since it was last placed, for instance by a
// delete through a clone. Methods that use cursor_ or cursorRow_ call it first.
void TRecordSet::sync() const
{
    if (seenVersion_ == v->version)
        return;
    seenVersion_ = v->version;
    const int count = RecordCount();
    if (cursorRow_ == kNoBookmark) {
        // Off any record, the cursor keeps its side: before the first it stays 0, after the last
        // it moves along with the count. At position 6 of 5 records, an append makes it 7, so Eof
        // still holds.
        cursor_ = cursor_ == 0 || count == 0 ? 0 : count + 1;
        return;
    }
    // Changes behind the cursor leave its position right, which saves the linear search.
    if (cursor_ >= 1 && cursor_ <= count && v->at(cursor_ - 1) == cursorRow_)
        return;
    const std::ptrdiff_t at = v->find(cursorRow_);
    // A record deleted through a clone leaves the cursor on the record that followed it.
    place(at >= 0 ? static_cast<int>(at) + 1 : std::min(cursor_, count));
}

// The single place that sets the cursor. Position 0 is before the first record, 1 to count are
// records and count + 1 is after the last; anything beyond is clamped, and an empty view gives 0.
// The row id is kept along with the position so that sync can find the record again.
void TRecordSet::place(int position) const
{
    const int count = RecordCount();
    cursor_ = count == 0 ? 0 : std::clamp(position, 0, count + 1);
    cursorRow_ = cursor_ >= 1 && cursor_ <= count ? v->at(cursor_ - 1) : kNoBookmark;
    seenVersion_ = v->version;
}

bool TRecordSet::Bof() const
{
    sync();
    return cursor_ == 0 || RecordCount() == 0;
}

bool TRecordSet::Eof() const
{
    sync();
    return cursor_ > RecordCount() || RecordCount() == 0;
}

void TRecordSet::MoveFirst()
{
    // Needs no sync, as the target does not depend on the old cursor; in an empty view it ends at
    // 0.
    place(1);
}

void TRecordSet::MoveLast()
{
    place(RecordCount());
}

void TRecordSet::MoveNext()
{
    // The step must start from the record's present position, which a clone may have shifted.
    sync();
    place(cursor_ + 1);
}

void TRecordSet::MovePrevious()
{
    sync();
    place(cursor_ - 1);
}

// Counts from 1; -1 means the cursor is on no record.
int TRecordSet::AbsolutePosition() const
{
    sync();
    return cursor_ >= 1 && cursor_ <= RecordCount() ? cursor_ : -1;
}

bool TRecordSet::SetAbsolutePosition(int position)
{
    if (position < 1 || position > RecordCount())
        return false;
    place(position);
    return true;
}

// Gives the row id, not a position, so it still finds the record after the view is sorted or
// filtered anew.
TBookmark TRecordSet::Bookmark() const
{
    sync();
    return cursorRow_;
}

bool TRecordSet::SetBookmark(TBookmark row)
{
    // A row that is deleted or filtered out is not found, and the cursor then stays where it was.
    const std::ptrdiff_t at = row < 0 ? -1 : v->find(row);
    if (at < 0)
        return false;
    place(static_cast<int>(at) + 1);
    return true;
}

QVariant TRecordSet::Value(int field) const
{
    // Off any record the position is -1, for which ValueAt returns an invalid QVariant and
    // IsNullAt returns true.
    return ValueAt(AbsolutePosition(), field);
}

bool TRecordSet::IsNull(int field) const
{
    return IsNullAt(AbsolutePosition(), field);
}

TBookmark TRecordSet::RowAt(int position) const
{
    return position >= 1 && position <= RecordCount() ? v->at(position - 1) : kNoBookmark;
}

QVariant TRecordSet::ValueAt(int position, int field) const
{
    const TBookmark row = RowAt(position);
    if (row == kNoBookmark || field < 0 || field >= FieldCount())
        return {};
    return d->columns[field].Value(row);
}

bool TRecordSet::IsNullAt(int position, int field) const
{
    const TBookmark row = RowAt(position);
    return row == kNoBookmark || field < 0 || field >= FieldCount() || d->columns[field].IsNull(row);
}

QString TRecordSet::TextAt(int position, int field) const
{
    const TBookmark row = RowAt(position);
    if (row == kNoBookmark || field < 0 || field >= FieldCount())
        return {};
    return d->columns[field].Text(row);
}

QString TRecordSet::Filter() const
{
    return v->filter;
}

void TRecordSet::SetFilter(const QString &filter)
{
    rebuild(filter, v->sort);
}

QString TRecordSet::Sort() const
{
    return v->sort;
}

void TRecordSet::SetSort(const QString &sort)
{
    rebuild(v->filter, sort);
}

// Builds a fresh view, so clones that shared the old one keep it.
void TRecordSet::rebuild(const QString &filter, const QString &sort)
{
    // The order is resolved and the filter bound before the view is replaced, so an unknown sort
    // field throws with the old view and cursor untouched.
    std::vector<TSortColumn> order;
    for (const TSortKey &key : SortExpression::Parse(sort)) {
        const int field = FieldIndex(key.Field);
        if (field < 0)
            throw EDatabaseError(QStringLiteral("无效的排序“%1”：未知字段“%2”").arg(sort, key.Field));
        order.push_back({&d->columns[field], key.Descending});
    }
    FilterExpression expression = FilterExpression::Parse(filter);
    expression.Bind(d->columns);

    // cursorRow_ may be a row that a clone has deleted; syncing first moves it to a record that
    // can be looked for in the new view.
    sync();
    const TBookmark current = cursorRow_;
    auto view = std::make_shared<View>();
    // A filter that passes everything is stored as empty, as is a sort without keys, because only
    // views with both empty receive appended rows.
    view->filter = expression.PassesAll() ? QString() : filter;
    view->sort = order.empty() ? QString() : sort;
    view->rows.reserve(d->rows);
    for (std::size_t r = 0; r < d->rows; ++r)
        if (!d->deleted[r])
            view->rows.push_back(static_cast<TBookmark>(r));
    if (!expression.PassesAll()) {
        expression.Keep(view->rows);
        view->rows.shrink_to_fit();
    }
    // Below a few hundred rows taking the keys out costs more than comparing.
    constexpr std::size_t kComparingBelow = 256;
    // 255 rows are sorted by comparing the columns directly, 256 with keys taken out first.
    if (!order.empty())
        (view->rows.size() < kComparingBelow ? SortRowsComparing : SortRows)(view->rows, order);
    v = view;
    d->attach(v);
    const std::ptrdiff_t at = current == kNoBookmark ? -1 : v->find(current);
    // The cursor stays on its record if that is still in the view, and otherwise goes to the first
    // one.
    place(at >= 0 ? static_cast<int>(at) + 1 : 1);
}

// Finds the first record in view order whose fields equal the values, wherever the cursor stands,
// and moves there. When none matches it returns false and does not move the cursor. Small views
// and partial keys are scanned; otherwise the hash index narrows the candidates and `matches`
// decides.
bool TRecordSet::Locate(const QStringList &fields, const QVariant &values, TLocateOptions options)
{
    QVariantList wanted;
    // One field may be given its bare value; several need a list with one value each.
    if (fields.size() == 1 && values.typeId() != QMetaType::QVariantList)
        wanted.push_back(values);
    else
        wanted = values.toList();
    if (fields.isEmpty() || wanted.size() != fields.size())
        throw EDatabaseError(QStringLiteral("定位需要为 %1 个字段各给一个值").arg(fields.size()));

    const bool noCase = options & int(TLocateOption::CaseInsensitive);
    const bool partial = options & int(TLocateOption::PartialKey);
    struct Condition
    {
        const TRecordColumn *column;
        std::optional<TRecordColumn::Key> key; // none: the value is Null
        QString prefix;                       // partial string keys
    };
    std::vector<Condition> conditions;
    std::vector<int> indexes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int field = FieldIndex(fields[i].trimmed());
        if (field < 0)
            throw EDatabaseError(QStringLiteral("找不到字段“%1”").arg(fields[i]));
        indexes.push_back(field);
        Condition c{&d->columns[field], std::nullopt, QString()};
        const QVariant &value = wanted[i];
        if (value.isValid() && !value.isNull()) {
            // Converted once here, so comparing a row needs no further conversion of the wanted
            // value.
            c.key = c.column->KeyFromValue(value);
            if (!c.key)
                return false; // no value of the field's type can equal it
            if (partial && c.column->StorageKind() == TRecordColumn::Storage::Text)
                c.prefix = value.toString();
        }
        conditions.push_back(std::move(c));
    }

    const auto matches = [&](TBookmark row) {
        return std::all_of(conditions.begin(), conditions.end(), [&](const Condition &c) {
            // Null matches only Null: the result is true when both are Null and false when just
            // one is.
            if (!c.key || c.column->IsNull(row))
                return !c.key && c.column->IsNull(row);
            if (!c.prefix.isEmpty())
                return c.column->Text(row).startsWith(c.prefix, noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return c.column->CompareToKey(row, *c.key, noCase) == 0;
        });
    };
    const bool anyPrefix = std::any_of(conditions.begin(), conditions.end(), [](const Condition &c) { return !c.prefix.isEmpty(); });
    // A prefix can't be looked up by the hash of the whole text, so one partial key forces the
    // scan for all fields.
    if (anyPrefix || RecordCount() < kIndexFrom) {
        const int count = RecordCount();
        for (int i = 0; i < count; ++i) {
            if (matches(v->at(i))) {
                place(i + 1);
                return true;
            }
        }
        return false;
    }
    const LocateIndex &index = locateIndex(indexes, noCase);
    std::string scratch;
    std::uint64_t h = 0;
    for (const Condition &c : conditions) {
        std::uint64_t value = kNullHash;
        if (c.key) {
            switch (c.column->StorageKind()) {
            case TRecordColumn::Storage::Integer:
                // A wanted 2.5 has Floor 2 and Exact false; hashing the 2 would only lead to rows
                // that can't match.
                if (!c.key->Exact || c.key->Overflow != 0)
                    return false; // no whole number equals it
                value = std::uint64_t(c.key->Floor);
                break;
            case TRecordColumn::Storage::Float:
                value = std::bit_cast<std::uint64_t>(c.key->Float == 0 ? 0.0 : c.key->Float);
                break;
            case TRecordColumn::Storage::Text:
                value = textHash(std::string_view(c.key->Text.constData(), std::size_t(c.key->Text.size())), noCase,
                                 scratch);
                break;
            }
        }
        // Must give the same result as rowHash does for a matching row, so a change to one hash
        // needs the same change in the other.
        h = mix(h, value);
    }
    for (std::uint32_t at = index.heads[h & (index.heads.size() - 1)]; at != LocateIndex::kEnd; at = index.next[at]) {
        // Different values can share a bucket, so the hash alone proves nothing. Chains ascend,
        // hence the first hit is the first matching record.
        if (matches(v->at(at))) {
            place(int(at) + 1);
            return true;
        }
    }
    return false;
}

// Returns the view's index, building it anew if the fields, the case rule, the view or any value
// has changed. A view keeps just one, so searches that alternate between field lists rebuild it
// each time. The reference holds until the next rebuild.
const LocateIndex &TRecordSet::locateIndex(const std::vector<int> &fields, bool noCase) const
{
    const std::unique_ptr<LocateIndex> &index = v->index;
    if (index && index->fields == fields && index->noCase == noCase && index->viewVersion == v->version
        && index->valuesVersion == d->valuesVersion)
        return *index;
    auto made = std::make_unique<LocateIndex>();
    made->fields = fields;
    made->noCase = noCase;
    made->viewVersion = v->version;
    made->valuesVersion = d->valuesVersion;
    const auto count = std::uint32_t(RecordCount());
    std::size_t buckets = 16;
    // At least two buckets per record keep the chains short: 1000 records get 2048.
    while (buckets < std::size_t(count) * 2)
        buckets *= 2;
    made->heads.assign(buckets, LocateIndex::kEnd);
    made->next.assign(count, LocateIndex::kEnd);
    std::string scratch;
    // From the last position back, so each chain runs in ascending positions.
    for (std::uint32_t at = count; at-- > 0;) {
        // Each position goes to the front of its chain. If 2 and 7 share a bucket, 7 is entered
        // first and 2 is put before it, so the chain reads 2, 7.
        std::uint32_t &head = made->heads[rowHash(d->columns, fields, noCase, v->at(at), scratch) & (buckets - 1)];
        made->next[at] = head;
        head = at;
    }
    v->index = std::move(made);
    return *v->index;
}

// Shares data and view but has its own cursor, which starts on the same record. A clone of a
// read-only set is read-only whatever the argument says.
std::shared_ptr<TRecordSet> TRecordSet::Clone(bool readOnly) const
{
    sync();
    auto clone = std::make_shared<TRecordSet>();
    // Replaces the empty data and view the constructor made; the shared view is already attached
    // to this data.
    clone->d = d;
    clone->v = v;
    clone->cursor_ = cursor_;
    clone->cursorRow_ = cursorRow_;
    clone->seenVersion_ = seenVersion_;
    clone->readOnly_ = readOnly || readOnly_;
    return clone;
}

bool TRecordSet::ReadOnly() const
{
    return readOnly_;
}

void TRecordSet::Delete()
{
    checkWritable();
    // This also syncs, so cursorRow_ below is the record at that position.
    const int position = AbsolutePosition();
    if (position < 0)
        throw EDatabaseError(QStringLiteral("没有可删除的当前记录"));
    const TBookmark row = cursorRow_;
    v->erase(static_cast<std::size_t>(position - 1));
    d->deleted[row] = 1;
    // Views of clones that filter or sort on their own hold the row at other positions or not at
    // all, so it is searched for in each.
    for (const auto &weak : d->views) {
        const auto other = weak.lock();
        if (!other || other == v)
            continue;
        if (const std::ptrdiff_t at = other->find(row); at >= 0)
            other->erase(static_cast<std::size_t>(at));
    }
    // The next record has moved into the freed position: deleting 3 of 5 stays at 3, deleting 5 of
    // 5 goes to 4, and deleting the only record gives 0.
    place(std::min(position, RecordCount()));
}
