#pragma once

// A kind of business record described once, by one table of its columns: the SELECT and the
// rowset of its list and of its item, the attributes its save reads (in the order it reads
// them) and the columns it writes, and the fields its history tracks. The key (l_bh) leads
// both rowsets and the stamps (vc_llr, vc_fhr, l_clbz, state, l_version last) close them;
// the table holds what lies between.

#include "TRecordTable.h"
#include "TRowsetBuilder.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class TParamReader;
class TServiceContext;
struct TKindColumn;
struct TListRange;

// What a column's reader sees: the document, the record's account set and the values that the
// save read before this one.
struct TSaveInput
{
    const TServiceContext &Ctx;
    const TParamReader &Reader;
    int AccountSet;
    const QVector<const TKindColumn *> &Columns; // the save's, in reading order
    const QVariantList &Values;                  // of the columns read so far
    QVariant Earlier(const char *column) const;  // Null when not read yet
    // The column's attribute as text within the column's width (TParamReader::Field).
    QString Field(const TKindColumn &column) const;
};

// The value to store, read from the column's attribute; throws EServiceError.
using TReadValue = QVariant (*)(const TSaveInput &input, const TKindColumn &column);

// A place in one view, counted from 1 after the key; 0 where the column is not in the view.
// Columns of one place keep the table's order.
struct TShown
{
    int Place = 0;
    const char *Wire = nullptr; // the rowset's name; the column's own when none
};

struct TSaved
{
    int Place = 0;
    const char *Attribute = nullptr;
    TReadValue Read = nullptr;
};

struct TTracked
{
    int Place = 0;
    const char *Caption = nullptr; // as the list's column title
};

struct TKindColumn
{
    // The record's column; "a.vc_mc" is the name of the record's fund account (vc_zjzh).
    const char *Column;
    TWireType Type;
    TShown List;
    TShown Item;
    TSaved Save;
    TTracked History;
    // In a table that keeps several kinds: the one kind (vc_ywlx) the column belongs to. The
    // item shows every kind's columns.
    const char *Kind = nullptr;

    QString SaveAttribute() const { return QString::fromLatin1(Save.Attribute); }
};

class TRecordKind
{
public:
    // How the list is read: in SQL's order, or, for lists that run to a million rows, through
    // the client library with the rows put in order as they come (TListRange).
    enum class TListRead { Ordered, Direct };

    // ywlx: the kind as the record history names it; kept in the table's vc_ywlx when
    // flowKind. table and alias are constants of the services, never client text.
    TRecordKind(const char *ywlx, const char *table, const char *alias, const QString &noun, bool flowKind, TListRead read,
                const QVector<TKindColumn> &columns, TVerifyCheck complete = nullptr);
    TRecordKind(const TRecordKind &) = delete;
    TRecordKind &operator=(const TRecordKind &) = delete;

    const char *Ywlx() const { return ywlx_; }
    const char *Table() const { return table_; }
    const char *FlowKind() const { return flowKind_ ? ywlx_ : nullptr; }
    const QString &Noun() const { return noun_; }
    const TRecordTable &Records() const { return records_; }

    // The rowset in UTF-8, as the plug-in reads it.
    int List(const TServiceContext &ctx, const TListRange &range, TRowsetText &data) const;
    // records: the rules the record was loaded under (of this kind, or of the whole table).
    void Item(const TServiceContext &ctx, const TRecordTable &records, qint64 id, QString &data) const;

    QStringList SaveAttributes() const;
    // In one transaction: the checks of CheckSave on the account set (the l_ztbh column's
    // attribute), then each column read in its order, then the insert, or for edit the update
    // of record id. The new record's number for an add.
    int Save(const TServiceContext &ctx, const TParamReader &reader, bool edit, qint64 id) const;

    // The tracked fields, in the history's order.
    const QVector<const TKindColumn *> &Tracked() const { return tracked_; }

    // Readers that several kinds share.
    static QVariant ReadAccountSet(const TSaveInput &input, const TKindColumn &column);
    static QVariant ReadIsoDate(const TSaveInput &input, const TKindColumn &column);
    static QVariant ReadOptionType(const TSaveInput &input, const TKindColumn &column);
    static QVariant ReadAccountKind(const TSaveInput &input, const TKindColumn &column);
    static QVariant ReadCents(const TSaveInput &input, const TKindColumn &column);
    // The fund account of a settled amount: needed when the account kind vc_jskjszh is the custody kind.
    static QVariant ReadSettlementAccount(const TSaveInput &input, const TKindColumn &column);
    // account, checked against the record's set; Null for none, refused when the account kind
    // read into kindColumn is the custody kind (the refusal names that column by its caption).
    static QVariant FundAccountFor(const TSaveInput &input, const QString &account, const char *kindColumn);

private:
    QVariantList readSave(const TServiceContext &ctx, const TParamReader &reader, int accountSet) const;
    int store(const TServiceContext &ctx, bool edit, const TRecordHead &before, const QVariantList &values) const;
    QString select(const QVector<const TKindColumn *> &shown, bool direct) const;
    static QVector<TWireColumn> wire(const QVector<const TKindColumn *> &shown, TShown TKindColumn::*member, bool version);
    bool ofThisKind(const TKindColumn &column) const;

    const char *ywlx_;
    const char *table_;
    const char *alias_;
    QString noun_;
    bool flowKind_;
    TListRead read_;
    QVector<TKindColumn> columns_;
    TRecordTable records_;
    QVector<const TKindColumn *> list_;
    QVector<const TKindColumn *> item_;
    QVector<const TKindColumn *> save_;
    QVector<const TKindColumn *> tracked_;
};
