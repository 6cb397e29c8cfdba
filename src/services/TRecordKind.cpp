/*
 * Drives the list, item and save of one kind of record from its table of columns. The constructor
 * picks and orders the columns for each use once; wire and select then build the rowset and the
 * SELECT from the same list, so their columns match by position. Save reads each input through the
 * column's own Read function, in save order, and store binds the values in that order to an UPDATE
 * or INSERT within the same transaction. TRecordTable checks the record before the write and takes
 * over the written row after it.
 */
#include "TRecordKind.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TListRange.h"
#include "TLookupServices.h"
#include "TParamReader.h"
#include "TServiceContext.h"
#include "TValueText.h"
#include "TWriteTransaction.h"

#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace {

// The stamps that close both rowsets; l_version, last, only the list's. Both SELECTs read it
// (TRecordTable::AppendItem).
const TWireColumn kStamps[] = {{QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                               {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer},
                               {QStringLiteral("l_version"), TWireType::Integer}};

// Columns named with the prefix "a." come from the joined fund_account, not from the kind's own
// table.
bool OfAccount(const TKindColumn &column)
{
    return qstrncmp(column.Column, "a.", 2) == 0;
}

// The columns with a place, in the order of their places.
template <typename TIn, typename TPlaceOf>
QVector<const TKindColumn *> Placed(const QVector<TKindColumn> &columns, TIn in, TPlaceOf placeOf)
{
    // A place of 0 or less leaves the column out. The result points into columns, which must
    // outlive it unchanged. With places 2, 0, 1 the third column comes first, then the first;
    // equal places keep their declared order.
    QVector<const TKindColumn *> placed;
    for (const TKindColumn &column : columns) {
        if (placeOf(column) > 0 && in(column))
            placed.append(&column);
    }
    std::stable_sort(placed.begin(), placed.end(), [&](const TKindColumn *a, const TKindColumn *b) { return placeOf(*a) < placeOf(*b); });
    return placed;
}

int IndexOf(const QVector<const TKindColumn *> &columns, const char *name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (qstrcmp(columns.at(i)->Column, name) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Gives the value already read for another column of this save. Values and Columns share their
// indexes, so a column that is not saved, or whose index lies past the values read, gives an
// invalid variant.
QVariant TSaveInput::Earlier(const char *column) const
{
    const int index = IndexOf(Columns, column);
    return index >= 0 && index < Values.size() ? Values.at(index) : QVariant();
}

QString TSaveInput::Field(const TKindColumn &column) const
{
    return Reader.Field(column.SaveAttribute(), column.Column);
}

TRecordKind::TRecordKind(const char *ywlx, const char *table, const char *alias, const QString &noun, bool flowKind, TListRead read,
                         const QVector<TKindColumn> &columns, TVerifyCheck complete)
    : ywlx_(ywlx), table_(table), alias_(alias), noun_(noun), flowKind_(flowKind), read_(read), columns_(columns),
      records_(table, noun, flowKind ? ywlx : nullptr, complete)
{
    const auto mine = [this](const TKindColumn &column) { return ofThisKind(column); };
    list_ = Placed(columns_, mine, [](const TKindColumn &column) { return column.List.Place; });
    // Unlike the other three lists, this one takes the columns of every kind, so the item's shape
    // does not depend on ywlx_.
    item_ = Placed(columns_, [](const TKindColumn &) { return true; }, [](const TKindColumn &column) { return column.Item.Place; });
    save_ = Placed(columns_, mine, [](const TKindColumn &column) { return column.Save.Place; });
    tracked_ = Placed(columns_, mine, [](const TKindColumn &column) { return column.History.Place; });
}

bool TRecordKind::ofThisKind(const TKindColumn &column) const
{
    return !column.Kind || qstrcmp(column.Kind, ywlx_) == 0;
}

// Without version the last stamp, l_version, is dropped. select still reads it, so the item's
// query has one column more than its rowset.
QVector<TWireColumn> TRecordKind::wire(const QVector<const TKindColumn *> &shown, TShown TKindColumn::*member, bool version)
{
    QVector<TWireColumn> columns{{QStringLiteral("l_bh"), TWireType::Integer}};
    for (const TKindColumn *column : shown) {
        const TShown &place = column->*member;
        columns.append({QString::fromLatin1(place.Wire ? place.Wire : column->Column), column->Type});
    }
    columns += QVector<TWireColumn>(std::begin(kStamps), version ? std::end(kStamps) : std::end(kStamps) - 1);
    return columns;
}

// "SELECT <alias>.l_bh, ..., <alias>.l_version FROM <table> <alias>[%2]<join>": with direct, %2
// is where the list says how SQLite is to read the table.
QString TRecordKind::select(const QVector<const TKindColumn *> &shown, bool direct) const
{
    // For alias t and shown columns x and a.y this gives t.l_bh, t.x, a.y and then the stamps, the
    // order wire uses. Account columns already carry their own alias and must not get a second
    // one.
    const QString alias = QLatin1String(alias_);
    QStringList values{alias + QStringLiteral(".l_bh")};
    bool account = false;
    for (const TKindColumn *column : shown) {
        account = account || OfAccount(*column);
        values.append(OfAccount(*column) ? QLatin1String(column->Column) : alias + u'.' + QLatin1String(column->Column));
    }
    for (const TWireColumn &stamp : kStamps)
        values.append(alias + u'.' + stamp.Name);
    QString sql = QStringLiteral("SELECT %1 FROM %2 %3").arg(values.join(QStringLiteral(", ")), QLatin1String(table_), alias);
    // Added after arg has run, so the marker stays in the text for the range to fill.
    if (direct)
        sql += QStringLiteral("%2");
    // A left join, so a record without a matching account is still returned, with null account
    // columns.
    if (account)
        sql += QStringLiteral(" LEFT JOIN fund_account a ON a.l_ztbh = %1.l_ztbh AND a.vc_zh = %1.vc_zjzh").arg(alias);
    return sql;
}

int TRecordKind::List(const TServiceContext &ctx, const TListRange &range, TRowsetText &data) const
{
    TRowsetBuilder rows(wire(list_, &TKindColumn::List, true));
    const QString alias = QLatin1String(alias_);
    if (read_ == TListRead::Direct) {
        // The key leads the rowset, so a column's place in it is one more than in the view.
        rows.OrderBy({IndexOf(list_, "d_rq") + 1, IndexOf(list_, "l_ztbh") + 1, 0});
        const TListTable table{QLatin1String(table_), alias, QStringLiteral("%1.vc_ywlx = '%2'").arg(alias, QLatin1String(ywlx_))};
        range.AppendRowsDirect(ctx, select(list_, true) + QStringLiteral(" WHERE %1"), table, rows);
    } else {
        const QString order = QStringLiteral(" ORDER BY %1.d_rq, %1.l_ztbh, %1.l_bh").arg(alias);
        range.AppendRows(ctx, select(list_, false) + QStringLiteral(" WHERE %1") + order, alias, rows);
    }
    data = std::move(rows).Utf8Text();
    return 0;
}

void TRecordKind::Item(const TServiceContext &ctx, const TRecordTable &records, qint64 id, QString &data) const
{
    TRowsetBuilder rows(wire(item_, &TKindColumn::Item, false));
    records.AppendItem(ctx, id, select(item_, false), QLatin1String(alias_), rows);
    data = rows.Xml();
}

QStringList TRecordKind::SaveAttributes() const
{
    QStringList attributes;
    for (const TKindColumn *column : save_) {
        // Several columns may be filled from one attribute, which is then named once.
        if (!attributes.contains(column->SaveAttribute()))
            attributes.append(column->SaveAttribute());
    }
    return attributes;
}

int TRecordKind::Save(const TServiceContext &ctx, const TParamReader &reader, bool edit, qint64 id) const
{
    // Opened before CheckSave, so the check and the write belong to one transaction; an exception
    // on the way leaves before Commit.
    TWriteTransaction transaction(ctx.Sql());
    // The set is read ahead of the other inputs because CheckSave and the account lookups need it.
    // Each kind that saves must therefore have l_ztbh among its save columns, or the index would
    // be -1.
    const int accountSet = reader.AccountSet(save_.at(IndexOf(save_, "l_ztbh"))->SaveAttribute());
    const TRecordHead before = records_.CheckSave(ctx, edit, id, accountSet);
    const int result = store(ctx, edit, before, readSave(ctx, reader, accountSet));
    transaction.Commit();
    return result;
}

QVariantList TRecordKind::readSave(const TServiceContext &ctx, const TParamReader &reader, int accountSet) const
{
    QVariantList values;
    const TSaveInput input{ctx, reader, accountSet, save_, values};
    // The order matters: a Read function that calls Earlier needs its column placed after the one
    // it asks for.
    for (const TKindColumn *column : save_)
        values.append(column->Save.Read(input, *column));
    return values;
}

int TRecordKind::store(const TServiceContext &ctx, bool edit, const TRecordHead &before, const QVariantList &values) const
{
    QStringList columns;
    for (const TKindColumn *column : save_)
        columns.append(QLatin1String(column->Column));
    const QString table = QLatin1String(table_);
    if (edit) {
        // With columns x and y the text is SET x = ?, y = ?, followed by the stamps and the id,
        // and the values must be bound in just that order.
        QSqlQuery written = ctx.Sql().Exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE l_bh = ?%4")
                                               .arg(table, columns.join(QStringLiteral(" = ?, ")), TRecordTable::UpdateAssignments(),
                                                    records_.Returning()),
                                           values + TRecordTable::StampValues(ctx) + QVariantList{before.Id});
        records_.Saved(ctx, before, QStringLiteral("edit"), written);
        return 0;
    }
    QVariantList inserted = values;
    // Column and value go in front together, so the two lists stay aligned and Placeholders counts
    // the extra value too.
    if (flowKind_) {
        columns.prepend(QStringLiteral("vc_ywlx"));
        inserted.prepend(QString::fromLatin1(ywlx_));
    }
    QSqlQuery written = ctx.Sql().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)%6")
                                           .arg(table, columns.join(QStringLiteral(", ")), TRecordTable::InsertColumns(),
                                                TSqlSession::Placeholders(inserted.size()), TRecordTable::InsertPlaceholders(),
                                                records_.Returning()),
                                       inserted + TRecordTable::StampValues(ctx));
    return int(records_.Saved(ctx, before, QStringLiteral("add"), written));

}

QVariant TRecordKind::ReadAccountSet(const TSaveInput &input, const TKindColumn &column)
{
    return input.Reader.AccountSet(column.SaveAttribute());
}

// A date that reads well is still refused by RecordDate when it lies outside the business range.
QVariant TRecordKind::ReadIsoDate(const TSaveInput &input, const TKindColumn &column)
{
    const QString name = column.SaveAttribute();
    return TValueText::StoredDate(TParamReader::RecordDate(name, input.Reader.IsoDate(name)));
}

QVariant TRecordKind::ReadOptionType(const TSaveInput &input, const TKindColumn &column)
{
    return input.Reader.Code(column.SaveAttribute(), TBusinessCodes::OptionTypes());
}

QVariant TRecordKind::ReadAccountKind(const TSaveInput &input, const TKindColumn &column)
{
    return input.Reader.Code(column.SaveAttribute(), TBusinessCodes::AccountKinds());
}

QVariant TRecordKind::ReadCents(const TSaveInput &input, const TKindColumn &column)
{
    return input.Reader.Cents(column.SaveAttribute());
}

// The account's kind is taken from vc_jskjszh, which needs an earlier save place than this column;
// read later, it would look empty and the custody rule would not apply.
QVariant TRecordKind::ReadSettlementAccount(const TSaveInput &input, const TKindColumn &column)
{
    return FundAccountFor(input, input.Field(column), "vc_jskjszh");
}

// A named account must pass RequireFundAccount for the record's set. An empty one is refused when
// the kind column holds the custody kind, and is otherwise stored as null.
QVariant TRecordKind::FundAccountFor(const TSaveInput &input, const QString &account, const char *kindColumn)
{
    if (!account.isEmpty()) {
        TLookupServices::RequireFundAccount(input.Ctx, input.AccountSet, account);
        return account;
    }
    if (input.Earlier(kindColumn).toString() == TBusinessCodes::CustodyKind()) {
        const TKindColumn *kind = input.Columns.at(IndexOf(input.Columns, kindColumn));
        throw EServiceError(QStringLiteral("%1为产品托管户时必须选择资金账户").arg(QString::fromUtf8(kind->History.Caption)));
    }
    return TBusinessCodes::NullText();
}
