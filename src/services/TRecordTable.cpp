/*
 * Reads, saves, deletes and verifies the records of one table, with checks on rights, verification
 * state and version ahead of a write. A save runs CheckSave, then the caller's own insert or
 * update ending in Returning(), then Saved, which reads that statement's returned row for the log
 * and the history. Verify and UnVerify stay inside the class: Read, their checks, SetState, Saved.
 * The version remembered in the service context joins reading to writing: AppendItem and Saved
 * store it, and RequireSeen compares it with the version in the table.
 */
#include "TRecordTable.h"

#include "EServiceError.h"
#include "THistoryChain.h"
#include "TParamReader.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TValueText.h"

#include <QSqlQuery>
#include <QSqlRecord>

TRecordTable::TRecordTable(const char *table, const QString &noun, const char *kind, TVerifyCheck complete)
    : table_(table), noun_(noun), kind_(kind), complete_(complete)
{
}

// Columns 0 to 5 of the result have fixed places and the tracked fields start at 6, so a column
// added to the SELECT ahead of them must move that start as well.
TRecordHead TRecordTable::Read(const TServiceContext &ctx, qint64 id, bool forUpdate, bool withFields) const
{
    ctx.RequireLogin();
    // The user's right comes in the same statement: a missing record and one of a set the
    // user may not see take one path, and one time, to one answer. What the rules of a write
    // ask of the books comes with it.
    QString sql = QStringLiteral("SELECT r.l_ztbh, r.state, r.vc_llr, r.l_version, g.l_grant,"
                                 " (SELECT vc_value FROM sys_param WHERE vc_name = ?)%2 FROM %1 r"
                                 " LEFT JOIN user_grant g ON g.l_ztbh = r.l_ztbh AND g.vc_user = ? WHERE r.l_bh = ?")
                      .arg(QLatin1String(table_),
                           withFields ? QStringLiteral(", ") + TRecordHistory::NowColumns(table_, kind_, QStringLiteral("r.")) : QString());
    // Bound by position, in the order of the question marks in the text: the parameter name of the
    // inner SELECT, the user of the join, the record number, then the kind if there is one.
    QVariantList values{TServiceContext::VerificationParam(), ctx.UserCode(), id};
    if (kind_) {
        sql += QStringLiteral(" AND r.vc_ywlx = ?");
        values.append(QString::fromLatin1(kind_));
    }
    // The lock lasts until the transaction ends, so the state and version checked are still those
    // the write meets. It names r alone because PostgreSQL refuses to lock the nullable side of an
    // outer join, here user_grant.
    if (forUpdate && ctx.Sql().Postgres())
        sql += QStringLiteral(" FOR UPDATE OF r");
    QSqlQuery query = ctx.Sql().Exec(sql, values);
    // The outer join gives a row even where the user has no grant, with l_grant Null. No row at
    // all means a missing number or another kind; both cases end in the same error.
    const bool visible = query.next() && !query.value(4).isNull();
    if (!visible)
        throw Missing(id);
    TRecordHead head;
    head.Id = id;
    head.AccountSet = query.value(0).toInt();
    head.State = query.value(1).toInt();
    head.Modifier = query.value(2).toString();
    head.Version = query.value(3).toLongLong();
    head.Grant = query.value(4).toInt();
    head.VerificationOn = TServiceContext::VerificationOn(query.value(5));
    if (withFields)
        head.Fields = TRecordHistory::NowAt(table_, kind_, query, 6).Fields;
    return head;
}

TRecordHead TRecordTable::Load(const TServiceContext &ctx, qint64 id) const
{
    return Read(ctx, id, false);
}

EServiceError TRecordTable::Missing(qint64 id) const
{
    return EServiceError(QStringLiteral("%1不存在：编号%2").arg(noun_).arg(id));
}

void TRecordTable::AppendItem(const TServiceContext &ctx, qint64 id, const QString &select, const QString &alias,
                              TRowsetBuilder &rows) const
{
    ctx.RequireLogin();
    // arg() applies to the added literal only, not to select, so a percent sign in the caller's
    // SELECT is left alone.
    QString sql = select + QStringLiteral(" WHERE %1.l_bh = ? AND EXISTS (SELECT 1 FROM user_grant g WHERE g.l_ztbh = %1.l_ztbh AND g.vc_user = ?)")
                               .arg(alias);
    QVariantList values{id, ctx.UserCode()};
    if (kind_) {
        sql += QStringLiteral(" AND %1.vc_ywlx = ?").arg(alias);
        values.append(QString::fromLatin1(kind_));
    }
    QSqlQuery query = ctx.Sql().Exec(sql, values);
    if (!query.next())
        throw Missing(id);
    // With five columns selected the version is at index 4, and the row passed on holds columns 0
    // to 3.
    const int versionColumn = query.record().count() - 1;
    QVector<QVariant> row;
    row.reserve(versionColumn);
    for (int column = 0; column < versionColumn; ++column)
        row.append(query.value(column));
    rows.Append(row);
    // Remembered only after Append took the row: if a value is refused there, the exception leaves
    // the session without a version for a record it was never shown.
    ctx.RememberVersion(table_, id, query.value(versionColumn).toLongLong());
}

// State 1 blocks nothing while verification is switched off.
void TRecordTable::RequireUnverified(const TRecordHead &head, const QString &what) const
{
    if (head.VerificationOn && head.State == 1)
        throw EServiceError(QStringLiteral("该%1已复核，不能%2").arg(noun_, what));
}

// A listed version takes precedence over the session's: with 4 listed and 5 stored the call is
// refused, even if this session has since loaded version 5.
void TRecordTable::RequireSeen(const TServiceContext &ctx, const TRecordHead &head, const QString &what,
                               std::optional<qint64> listed) const
{
    const std::optional<qint64> seen = listed ? listed : ctx.SeenVersion(table_, head.Id);
    if (!seen)
        throw EServiceError(QStringLiteral("请先打开该%1，看过后再%2").arg(noun_, what));
    if (*seen != head.Version)
        throw EServiceError(QStringLiteral("记录已被他人修改，请刷新后重试"));
}

void TRecordTable::RequireEditable(const TServiceContext &ctx, const TRecordHead &head, int newAccountSet) const
{
    // The right on the present set came with the record; only a move to another set costs a
    // further lookup. Moving from set 3 to set 7 needs the edit right on both.
    TServiceContext::RequireRight(head.AccountSet, head.Grant, kGrantEdit);
    if (newAccountSet != head.AccountSet)
        ctx.RequireGrant(newAccountSet, kGrantEdit);
    RequireUnverified(head, QStringLiteral("修改"));
}

TRecordHead TRecordTable::CheckSave(const TServiceContext &ctx, bool edit, qint64 id, int accountSet) const
{
    if (!edit) {
        ctx.RequireGrant(accountSet, kGrantEdit);
        return TRecordHead();
    }
    // Read with the lock and with the tracked fields: Saved later needs the old values to set
    // against the new ones.
    const TRecordHead head = Read(ctx, id, true, true);
    RequireEditable(ctx, head, accountSet);
    RequireSeen(ctx, head, QStringLiteral("修改"));
    return head;
}

// The record number comes first and the tracked columns after it, which is why Saved reads the
// number at 0 and the fields from 1. The two must change together.
QString TRecordTable::Returning() const
{
    return QStringLiteral(" RETURNING l_bh, ") + TRecordHistory::NowColumns(table_, kind_);
}

// Must be given the head read before the write: its Fields are the history's old values, and its
// Version + 1 is remembered as the one just written. An edit of version 7 leaves 8, an add starts
// from 0 and leaves 1.
qint64 TRecordTable::Saved(const TServiceContext &ctx, const TRecordHead &before, const QString &action, QSqlQuery &written) const
{
    if (!written.next())
        throw EServiceError(QStringLiteral("内部错误：记录%1不存在，无法记入历史").arg(before.Id));
    const qint64 id = written.value(0).toLongLong();
    const TRecordNow now = TRecordHistory::NowAt(table_, kind_, written, 1);
    THistoryChain::Append(ctx.Sql(), {LogEntry(ctx, QString::fromLatin1(table_), id, action),
                                      TRecordHistory::Entry(ctx, table_, kind_, id, action, before.Fields, now)});
    // The session wrote these values itself, so it has seen them once the commit went through.
    ctx.RememberVersion(table_, id, before.Version + 1);
    return id;
}

// The order matches the first two question marks of InsertPlaceholders and UpdateAssignments:
// vc_llr, then d_xgsj.
QVariantList TRecordTable::StampValues(const TServiceContext &ctx)
{
    return {ctx.UserCode(), TServiceContext::Now()};
}

void TRecordTable::Delete(const TServiceContext &ctx, qint64 id, std::optional<qint64> listed) const
{
    const TRecordHead head = Read(ctx, id, true);
    TServiceContext::RequireRight(head.AccountSet, head.Grant, kGrantDelete);
    RequireUnverified(head, QStringLiteral("删除"));
    RequireSeen(ctx, head, QStringLiteral("删除"), listed);
    // The history entry is written while the row still exists. Saved is not used here, as there is
    // no new row to return, so the log line is added separately below.
    TRecordHistory::Write(ctx, table_, kind_, id, QStringLiteral("delete"), {});
    ctx.Sql().Exec(QStringLiteral("DELETE FROM %1 WHERE l_bh = ?").arg(QLatin1String(table_)), {id});
    LogChange(ctx, QString::fromLatin1(table_), id, QStringLiteral("delete"));
}

// An absent attribute gives none, and RequireSeen then falls back on the session's version. One
// that is present but unreadable is an error, so a bad version is not quietly replaced by the
// session's.
std::optional<qint64> TRecordTable::ListedVersion(const TParamReader &reader)
{
    const QString name = QStringLiteral("version");
    if (!reader.Has(name))
        return std::nullopt;
    const QString value = reader.Text(name);
    const std::optional<qint64> version = TValueText::PositiveId(value);
    if (!version)
        throw EServiceError(TParamReader::BadValue(name, value, QStringLiteral("记录版本")));
    return version;
}

void TRecordTable::Verify(const TServiceContext &ctx, qint64 id, std::optional<qint64> listed) const
{
    const TRecordHead head = Read(ctx, id, true);
    if (!head.VerificationOn)
        throw EServiceError(QStringLiteral("系统未启用复核，不能复核%1").arg(noun_));
    TServiceContext::RequireRight(head.AccountSet, head.Grant, kGrantVerify);
    RequireSeen(ctx, head, QStringLiteral("复核"), listed);
    if (head.State != 0)
        throw EServiceError(QStringLiteral("该%1已复核，不能重复复核").arg(noun_));
    // Modifier is vc_llr, set by inserts and edits but not by SetState. Cancelling a verification
    // therefore does not let the last modifier verify the record.
    if (head.Modifier == ctx.UserCode())
        throw EServiceError(QStringLiteral("注意：当前操作员修改的部分不能复核"));
    // Runs after the checks that need only the head. An empty answer means complete; other text is
    // put into the refusal.
    if (complete_) {
        const QString missing = complete_(ctx, id);
        if (!missing.isEmpty())
            throw EServiceError(QStringLiteral("该%1不完整，不能复核：%2").arg(noun_, missing));
    }
    SetState(ctx, head, true);
}

// Unlike Verify, this compares no operator: whoever has the cancel right may cancel, including the
// one who verified.
void TRecordTable::UnVerify(const TServiceContext &ctx, qint64 id, std::optional<qint64> listed) const
{
    const TRecordHead head = Read(ctx, id, true);
    if (!head.VerificationOn)
        throw EServiceError(QStringLiteral("系统未启用复核，不能取消复核%1").arg(noun_));
    TServiceContext::RequireRight(head.AccountSet, head.Grant, kGrantUnVerify);
    RequireSeen(ctx, head, QStringLiteral("取消复核"), listed);
    if (head.State != 1)
        throw EServiceError(QStringLiteral("该%1尚未复核，不能取消复核").arg(noun_));
    SetState(ctx, head, false);
}

// Both statements raise l_version by one, as Saved assumes, so a version that another session
// loaded earlier no longer passes RequireSeen.
void TRecordTable::SetState(const TServiceContext &ctx, const TRecordHead &head, bool verified) const
{
    const QString table = QLatin1String(table_);
    QSqlQuery written = verified
        ? ctx.Sql().Exec(QStringLiteral("UPDATE %1 SET vc_fhr = ?, d_fhsj = ?, state = 1, l_version = l_version + 1 WHERE l_bh = ?%2")
                             .arg(table, Returning()),
                         {ctx.UserCode(), TServiceContext::Now(), head.Id})
        : ctx.Sql().Exec(QStringLiteral("UPDATE %1 SET vc_fhr = NULL, d_fhsj = NULL, state = 0, l_version = l_version + 1 WHERE l_bh = ?%2")
                             .arg(table, Returning()),
                         {head.Id});
    Saved(ctx, head, verified ? QStringLiteral("verify") : QStringLiteral("unverify"), written);
}

// Only builds the link, so that Saved can append it together with the history entry in one call.
THistoryChain::TLink TRecordTable::LogEntry(const TServiceContext &ctx, const QString &table, qint64 id, const QString &action)
{
    return {THistoryChain::TChain::OperationLog, {table, id, action, ctx.UserCode(), TServiceContext::Now()}, {}};
}

void TRecordTable::LogChange(const TServiceContext &ctx, const QString &table, qint64 id, const QString &action)
{
    THistoryChain::Append(ctx.Sql(), {LogEntry(ctx, table, id, action)});
}
