/*
 * Records writes to business records as links of the history chain and lists the links of one
 * record. A write comes in by table name and flow kind, from which TrackedKind finds the
 * TRecordKind whose tracked columns fix what is read and compared. Write reads the row itself,
 * while NowColumns, NowAt and Entry let a caller build the same entry from a row it already has;
 * both ways go through Entry. List starts from the kind's wire name and an id, and checks access
 * to the record's set before it gives out any entry.
 */
#include "TRecordHistory.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TFlowServices.h"
#include "TFundRecordServices.h"
#include "TOpeningFlowServices.h"
#include "TRecordKind.h"
#include "THistoryChain.h"
#include "TParamReader.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TValueText.h"

#include <QHash>
#include <QStringList>

namespace {

// The kinds of record with a history. The stamps (vc_llr, d_xgsj, vc_fhr, d_fhsj, state, the
// version) are not tracked: the entry itself says who did what and when.
const QVector<const TRecordKind *> &Kinds()
{
    static const QVector<const TRecordKind *> kinds{&TFlowServices::Valuation(), &TFlowServices::Settlement(), &TOpeningFlowServices::Opening(),
                                                   &TFundRecordServices::Change(), &TFundRecordServices::Interest()};
    return kinds;
}

// A kind with a flow kind matches only when that agrees too, since such kinds can share a table; a
// kind without one matches on the table alone. An unknown pair gives nullptr.
const TRecordKind *KindOf(const char *table, const QString &flowKind)
{
    for (const TRecordKind *kind : Kinds()) {
        if (qstrcmp(kind->Table(), table) == 0 && (!kind->FlowKind() || flowKind == QLatin1String(kind->FlowKind())))
            return kind;
    }
    return nullptr;
}

// Looks up the name sent in a request, so an unknown one is refused as bad input, where
// TrackedKind reports an internal error.
const TRecordKind &KindNamed(const QString &ywlx)
{
    for (const TRecordKind *kind : Kinds()) {
        if (ywlx == QLatin1String(kind->Ywlx()))
            return *kind;
    }
    throw EServiceError(QStringLiteral("未知的业务类型：%1").arg(ywlx));
}

bool IsFlowTable(const char *table)
{
    return qstrcmp(table, "option_flow") == 0;
}

// The text a stored value is kept as in the history.
QVariant FieldText(const char *column, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return TBusinessCodes::NullText();
    // Columns starting with en_ hold whole cents. Formatting them here means old and new amounts
    // are compared and stored as the same kind of text.
    if (qstrncmp(column, "en_", 3) == 0)
        return TValueText::CentsText(stored.toLongLong());
    return stored.toString();
}

// Nullness is compared apart from the text because a null variant also gives an empty string: a
// change from null to "" would otherwise go unnoticed.
bool Differs(const QVariant &before, const QVariant &now)
{
    return before.isNull() != now.isNull() || before.toString() != now.toString();
}

// The kind of a record of table whose flow kind is known; flowKind is unused elsewhere.
const TRecordKind &TrackedKind(const char *table, const QString &flowKind)
{
    const TRecordKind *kind = KindOf(table, flowKind);
    if (!kind)
        throw EServiceError(QStringLiteral("内部错误：表%1没有历史记录").arg(QLatin1String(table)));
    return *kind;
}

// The order is a contract with NowOf, which reads by position: the account set first, then the
// tracked columns in the kind's order.
QString NowColumnsOf(const TRecordKind &kind, const QString &prefix)
{
    QStringList columns{prefix + QStringLiteral("l_ztbh")};
    for (const TKindColumn *field : kind.Tracked())
        columns.append(prefix + QLatin1String(field->Column));
    return columns.join(QStringLiteral(", "));
}

TRecordNow NowOf(const TRecordKind &kind, const QSqlQuery &query, int first)
{
    TRecordNow record;
    record.AccountSet = query.value(first).toInt();
    // With first = 2, the set is at 2 and the tracked fields 0 and 1 are at 3 and 4.
    for (int i = 0; i < kind.Tracked().size(); ++i)
        record.Fields.append(FieldText(kind.Tracked().at(i)->Column, query.value(first + 1 + i)));
    return record;
}

// knownKind: the flow table's vc_ywlx when the caller knows it; nullptr reads it. Nothing
// when there is no such record.
const TRecordKind *ReadRecord(const TServiceContext &ctx, const char *table, const char *knownKind, qint64 id, TRecordNow &record)
{
    // A nullptr knownKind becomes an empty string, so the flow table needs an extra query to find
    // the kind before its columns can be chosen.
    QString flowKind = QString::fromLatin1(knownKind);
    if (IsFlowTable(table) && flowKind.isEmpty()) {
        flowKind = ctx.Sql().Scalar(QStringLiteral("SELECT vc_ywlx FROM option_flow WHERE l_bh = ?"), {id}).toString();
        if (flowKind.isEmpty())
            return nullptr;
    }
    const TRecordKind &kind = TrackedKind(table, flowKind);
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT %1 FROM %2 WHERE l_bh = ?").arg(NowColumnsOf(kind, QString()), QLatin1String(table)),
                                     {id});
    if (!query.next())
        return nullptr;
    record = NowOf(kind, query, 0);
    return &kind;
}

// Translates the action into the wording kept in the history. An unknown action throws, so Write
// fails before it appends anything.
QString OperationOf(const QString &action)
{
    static const QHash<QString, QString> operations{{QStringLiteral("add"), QStringLiteral("新增")},
                                                     {QStringLiteral("edit"), QStringLiteral("修改")},
                                                     {QStringLiteral("verify"), QStringLiteral("复核")},
                                                     {QStringLiteral("unverify"), QStringLiteral("取消复核")},
                                                     {QStringLiteral("delete"), QStringLiteral("删除")}};
    const auto it = operations.constFind(action);
    if (it == operations.constEnd())
        throw EServiceError(QStringLiteral("内部错误：未知的操作%1").arg(action));
    return it.value();
}

// The set the record lies in now, or for a deleted one the set it lay in when deleted;
// invalid when the record never existed.
QVariant AccountSetOf(const TServiceContext &ctx, const TRecordKind &kind, qint64 id)
{
    QString sql = QStringLiteral("SELECT l_ztbh FROM %1 WHERE l_bh = ?").arg(QLatin1String(kind.Table()));
    QVariantList values{id};
    // The id is looked up within the kind: one that belongs to another flow kind of the same table
    // must not give its set here.
    if (kind.FlowKind()) {
        sql += QStringLiteral(" AND vc_ywlx = ?");
        values.append(QString::fromLatin1(kind.FlowKind()));
    }
    const QVariant current = ctx.Sql().Scalar(sql, values);
    if (current.isValid())
        return current;
    // A deleted row is gone from its table. The entry with the highest l_id is its latest and
    // holds the set it had then.
    return ctx.Sql().Scalar(QStringLiteral("SELECT l_ztbh FROM record_history WHERE vc_ywlx = ? AND l_record = ? ORDER BY l_id DESC LIMIT 1"),
                            {QString::fromLatin1(kind.Ywlx()), id});
}

QString CaptionOf(const TRecordKind &kind, const QString &column)
{
    for (const TKindColumn *field : kind.Tracked()) {
        if (column == QLatin1String(field->Column))
            return QString::fromUtf8(field->History.Caption);
    }
    // An entry naming a column the kind does not track is shown under the raw column name.
    return column;
}

} // namespace

void TRecordHistory::Register(TServiceRegistry &registry)
{
    registry.Add(QStringLiteral("CWQQ_LSJL_List"), &TRecordHistory::List);
}

void TRecordHistory::Write(const TServiceContext &ctx, const char *table, const char *flowKind, qint64 id,
                           const QString &action, const TRecordFields &before)
{
    TRecordNow now;
    const TRecordKind *kind = ReadRecord(ctx, table, flowKind, id, now);
    if (!kind)
        throw EServiceError(QStringLiteral("内部错误：记录%1不存在，无法记入历史").arg(id));
    // ReadRecord has settled the flow kind, so Entry gets the kind's own value even where the
    // caller passed nullptr.
    THistoryChain::Append(ctx.Sql(), {Entry(ctx, table, kind->FlowKind(), id, action, before, now)});
}

QString TRecordHistory::NowColumns(const char *table, const char *flowKind, const QString &prefix)
{
    return NowColumnsOf(TrackedKind(table, QString::fromLatin1(flowKind)), prefix);
}

TRecordNow TRecordHistory::NowAt(const char *table, const char *flowKind, const QSqlQuery &query, int first)
{
    return NowOf(TrackedKind(table, QString::fromLatin1(flowKind)), query, first);
}

THistoryChain::TLink TRecordHistory::Entry(const TServiceContext &ctx, const char *table, const char *flowKind, qint64 id,
                                           const QString &action, const TRecordFields &before, const TRecordNow &now)
{
    const TRecordKind &kind = TrackedKind(table, QString::fromLatin1(flowKind));
    QVector<QVariantList> changed;
    // Fields are compared by index, so before must have been read in the kind's tracked order;
    // when the sizes differ, the entry is made without fields. With before {"A", "1"} and now
    // {"A", "2"}, one triple is kept: the second column, "1" and "2".
    if (action == QLatin1String("edit") && before.size() == now.Fields.size()) {
        for (int i = 0; i < now.Fields.size(); ++i) {
            if (Differs(before.at(i), now.Fields.at(i)))
                changed.append({QString::fromLatin1(kind.Tracked().at(i)->Column), before.at(i), now.Fields.at(i)});
        }
    }
    return {THistoryChain::TChain::History,
            {QString::fromLatin1(kind.Ywlx()), id, now.AccountSet, OperationOf(action), ctx.UserCode(), TServiceContext::Now()},
            changed};
}

int TRecordHistory::List(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ywlx"), QStringLiteral("id")});
    const TRecordKind &kind = KindNamed(reader.Text(QStringLiteral("ywlx")));
    const qint64 id = reader.Id(QStringLiteral("id"));
    ctx.RequireLogin();
    // The answer for a hidden set is the one for a missing record, as the item services give.
    const QVariant accountSet = AccountSetOf(ctx, kind, id);
    // An invalid set means that neither the table nor the history knows the id under this kind.
    if (!accountSet.isValid() || ctx.Grant(accountSet.toInt()) < 0)
        throw EServiceError(QStringLiteral("%1不存在：编号%2").arg(kind.Noun()).arg(id));
    TRowsetBuilder rows({{QStringLiteral("l_id"), TWireType::Integer}, {QStringLiteral("d_czsj"), TWireType::Timestamp},
                         {QStringLiteral("vc_czlx"), TWireType::Text}, {QStringLiteral("vc_czy"), TWireType::Text},
                         {QStringLiteral("vc_zd"), TWireType::Text}, {QStringLiteral("vc_zdmc"), TWireType::Text},
                         {QStringLiteral("vc_jz"), TWireType::Text}, {QStringLiteral("vc_xz"), TWireType::Text}});
    // The left join keeps entries without fields: an add gives one row with null field columns,
    // while an edit of two fields gives two rows with the same l_id.
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT h.l_id, h.d_czsj, h.vc_czlx, h.vc_czy, f.vc_zd, f.vc_jz, f.vc_xz"
                                                    " FROM record_history h LEFT JOIN record_history_field f ON f.l_history = h.l_id"
                                                    " WHERE h.vc_ywlx = ? AND h.l_record = ? ORDER BY h.l_id, f.l_order"),
                                     {QString::fromLatin1(kind.Ywlx()), id});
    while (query.next()) {
        const QVariant column = query.value(4);
        const QVariant caption = column.isNull() ? QVariant() : QVariant(CaptionOf(kind, column.toString()));
        rows.Append({query.value(0), query.value(1), query.value(2), query.value(3), column, caption, query.value(5), query.value(6)});
    }
    data = rows.Xml();
    return 0;
}
