#pragma once

// A local, disconnected record set: typed fields, columnar storage, stable row ids and a view
// (filter + sort) over them with one cursor. Lists load it from a service's rowset XML, then
// sort, filter, locate and delete in it without touching the server.

#include "EDatabaseError.h"
#include "TFieldDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Row id of a record: its index in the storage; never reused while the record set lives.
using TBookmark = std::int64_t;
constexpr TBookmark kNoBookmark = -1;

class TRecordColumn;
struct LocateIndex;

enum class TLocateOption { CaseInsensitive = 1, PartialKey = 2 };
using TLocateOptions = int; // or-ed TLocateOption values

class TRecordSet
{
public:
    TRecordSet();
    ~TRecordSet();
    TRecordSet(const TRecordSet &) = delete;
    TRecordSet &operator=(const TRecordSet &) = delete;

    // Schema. Fields are added before the first record; names are unique, compared without case.
    int AddField(const TFieldDef &def);
    int FieldCount() const;
    const TFieldDef &FieldDef(int field) const;
    int FieldIndex(QStringView name) const; // -1 when there is no such field
    // A field's values by row id (storage order), for loops that read many values.
    const TRecordColumn &Column(int field) const;

    // Loading. AppendRecord adds an all-Null record at the end of the storage (and of the view,
    // unless a filter or sort is in force: callers load first, then filter and sort).
    // SetFieldText converts a value's text form (the form the rowset XML carries: integers,
    // plain decimals with '.', ISO dates "2024-01-31T00:00:00", "true"/"false"/"1"/"0")
    // into the field's type; it returns false and leaves the value Null when the text does
    // not convert. SetValue converts a QVariant likewise (an invalid QVariant is Null).
    TBookmark AppendRecord();
    bool SetFieldText(TBookmark row, int field, std::string_view text);
    bool SetValue(TBookmark row, int field, const QVariant &value);
    void Reserve(std::size_t records);
    // Moves the records of record sets of the same fields, loaded apart (one per piece of a
    // long text), after this one's in their order, as AppendRecord would have added them;
    // the parts are left without records. Throws EDatabaseError when a part's fields differ.
    void AppendRecordsOf(const std::vector<std::shared_ptr<TRecordSet>> &parts);

    // The view: the records passing the filter, in sort order. Positions are 1-based.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }

    // Cursor. Bof/Eof are ADO's: Bof after moving before the first record, Eof after moving
    // past the last; both on an empty view.
    bool Bof() const;
    bool Eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int AbsolutePosition() const; // 1-based position of the current record, -1 at Bof/Eof
    bool SetAbsolutePosition(int position); // false (cursor unchanged) when out of range
    TBookmark Bookmark() const;             // kNoBookmark at Bof/Eof
    bool SetBookmark(TBookmark row);        // false when the row is deleted or not in the view

    // Values of the current record, or of the record at a view position (no cursor move).
    QVariant Value(int field) const;
    bool IsNull(int field) const;
    QVariant ValueAt(int position, int field) const;
    bool IsNullAt(int position, int field) const;
    // The value as text: integers plain, floats shortest round-trip, BCD exact with its scale
    // ("12.50"), dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss" (time left out at
    // midnight), booleans "True"/"False", Null empty.
    QString TextAt(int position, int field) const;
    TBookmark RowAt(int position) const;

    // Filter text (see FilterExpression.h for the grammar); empty shows every record.
    // A text that does not parse, or names an unknown field, throws EDatabaseError naming the
    // text and leaves filter, view and cursor as they were. The cursor stays on its record
    // when that record is still in the view, otherwise it moves to the first record.
    QString Filter() const;
    void SetFilter(const QString &filter);

    // Sort text: "field [ASC|DESC], ..."; empty is storage order. Stable. Errors as Filter.
    QString Sort() const;
    void SetSort(const QString &sort);

    // Finds the first record of the view whose fields equal the values (one field: a plain
    // value; several: a QVariantList in field order) and makes it current. Strings compare
    // without case under CaseInsensitive; numbers compare by value across integer, float and
    // BCD types; a Null value matches Null. Returns false, cursor unchanged, when none matches.
    // Whole keys are found through an index made on the first call and made again after any
    // change of the view or of a value.
    bool Locate(const QStringList &fields, const QVariant &values, TLocateOptions options);

    // A record set over the same data with its own cursor, the same filter and sort, positioned
    // at the same record. Deletes through either are seen by both. A read-only clone refuses
    // every change (Delete, SetValue, SetFieldText, AppendRecord, AddField) with EDatabaseError.
    std::shared_ptr<TRecordSet> Clone(bool readOnly) const;
    bool ReadOnly() const;

    // Deletes the current record: it leaves the view of this record set and of its clones.
    // The cursor moves to the record that followed it, or to the new last record.
    // Costs O(1) amortised when records are deleted walking backwards or forwards.
    void Delete();

private:
    // Views this short are searched, not indexed.
    static constexpr int kIndexFrom = 64;
    const LocateIndex &locateIndex(const std::vector<int> &fields, bool noCase) const;

    // Storage shared with clones; the view (a gap buffer of row ids, so deletes while walking
    // cost O(1)) is shared with clones too until one of them sets its own filter or sort.
    struct Shared;
    struct View;
    void sync() const;
    void place(int position) const;
    void checkWritable() const;
    void rebuild(const QString &filter, const QString &sort);
    int validField(int field) const;

    std::shared_ptr<Shared> d;
    std::shared_ptr<View> v;
    // The cursor follows its record when a clone deletes through the shared view: the row it
    // stands on and the view version it was placed in tell sync() whether to look again.
    mutable int cursor_ = 0; // 0 = Bof, RecordCount()+1 = Eof, else the 1-based position
    mutable TBookmark cursorRow_ = kNoBookmark;
    mutable std::uint64_t seenVersion_ = 0;
    bool readOnly_ = false;
};
