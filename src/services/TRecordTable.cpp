#include "TRecordTable.h"

#include "EServiceError.h"
#include "TServiceContext.h"

TRecordTable::TRecordTable(const char *table, const QString &noun, const char *kind)
    : table_(table), noun_(noun), kind_(kind)
{
}

TRecordHead TRecordTable::Read(const TServiceContext &ctx, qint64 id, bool forUpdate) const
{
    ctx.RequireLogin();
    QString sql = QStringLiteral("SELECT l_ztbh, state, vc_llr FROM %1 WHERE l_bh = ?").arg(QLatin1String(table_));
    QVariantList values{id};
    if (kind_) {
        sql += QStringLiteral(" AND vc_ywlx = ?");
        values.append(QString::fromLatin1(kind_));
    }
    if (forUpdate && ctx.Sql().Postgres())
        sql += QStringLiteral(" FOR UPDATE");
    QSqlQuery query = ctx.Sql().Exec(sql, values);
    if (!query.next())
        throw EServiceError(QStringLiteral("%1不存在：编号%2").arg(noun_).arg(id));
    TRecordHead head;
    head.Id = id;
    head.AccountSet = query.value(0).toInt();
    head.State = query.value(1).toInt();
    head.Modifier = query.value(2).toString();
    ctx.RequireVisible(head.AccountSet);
    return head;
}

TRecordHead TRecordTable::Load(const TServiceContext &ctx, qint64 id) const
{
    return Read(ctx, id, false);
}

void TRecordTable::RequireUnverified(const TServiceContext &ctx, const TRecordHead &head, const QString &what) const
{
    if (ctx.VerificationOn() && head.State == 1)
        throw EServiceError(QStringLiteral("该%1已复核，不能%2").arg(noun_, what));
}

TRecordHead TRecordTable::CheckEdit(const TServiceContext &ctx, qint64 id, int newAccountSet) const
{
    const TRecordHead head = Read(ctx, id, true);
    ctx.RequireGrant(head.AccountSet, kGrantEdit);
    if (newAccountSet != head.AccountSet)
        ctx.RequireGrant(newAccountSet, kGrantEdit);
    RequireUnverified(ctx, head, QStringLiteral("修改"));
    return head;
}

void TRecordTable::CheckAdd(const TServiceContext &ctx, int accountSet) const
{
    ctx.RequireGrant(accountSet, kGrantEdit);
}

QVariantList TRecordTable::StampValues(const TServiceContext &ctx)
{
    return {ctx.UserCode(), TServiceContext::Now()};
}

void TRecordTable::Delete(const TServiceContext &ctx, qint64 id) const
{
    const TRecordHead head = Read(ctx, id, true);
    ctx.RequireGrant(head.AccountSet, kGrantDelete);
    RequireUnverified(ctx, head, QStringLiteral("删除"));
    ctx.Sql().Exec(QStringLiteral("DELETE FROM %1 WHERE l_bh = ?").arg(QLatin1String(table_)), {id});
    Log(ctx, id, QStringLiteral("delete"));
}

void TRecordTable::Verify(const TServiceContext &ctx, qint64 id) const
{
    const TRecordHead head = Read(ctx, id, true);
    if (!ctx.VerificationOn())
        throw EServiceError(QStringLiteral("系统未启用复核，不能复核%1").arg(noun_));
    ctx.RequireGrant(head.AccountSet, kGrantVerify);
    if (head.State != 0)
        throw EServiceError(QStringLiteral("该%1已复核，不能重复复核").arg(noun_));
    if (head.Modifier == ctx.UserCode())
        throw EServiceError(QStringLiteral("注意：当前操作员修改的部分不能复核"));
    ctx.Sql().Exec(QStringLiteral("UPDATE %1 SET vc_fhr = ?, d_fhsj = ?, state = 1 WHERE l_bh = ?").arg(QLatin1String(table_)),
                   {ctx.UserCode(), TServiceContext::Now(), id});
    Log(ctx, id, QStringLiteral("verify"));
}

void TRecordTable::UnVerify(const TServiceContext &ctx, qint64 id) const
{
    const TRecordHead head = Read(ctx, id, true);
    if (!ctx.VerificationOn())
        throw EServiceError(QStringLiteral("系统未启用复核，不能取消复核%1").arg(noun_));
    ctx.RequireGrant(head.AccountSet, kGrantUnVerify);
    if (head.State != 1)
        throw EServiceError(QStringLiteral("该%1尚未复核，不能取消复核").arg(noun_));
    ctx.Sql().Exec(QStringLiteral("UPDATE %1 SET vc_fhr = NULL, d_fhsj = NULL, state = 0 WHERE l_bh = ?").arg(QLatin1String(table_)), {id});
    Log(ctx, id, QStringLiteral("unverify"));
}

void TRecordTable::Log(const TServiceContext &ctx, qint64 id, const QString &action) const
{
    LogChange(ctx, QString::fromLatin1(table_), id, action);
}

void TRecordTable::LogChange(const TServiceContext &ctx, const QString &table, qint64 id, const QString &action)
{
    ctx.Sql().Exec(QStringLiteral("INSERT INTO operation_log (vc_table, l_record, vc_action, vc_user, d_time) VALUES (?, ?, ?, ?, ?)"),
                   {table, id, action, ctx.UserCode(), TServiceContext::Now()});
}
