#pragma once

// The history of the business records: who entered, changed, verified, un-verified and
// deleted each record and when, and for a change the fields with their old and new values.
// TRecordTable writes it inside the transaction of the write it records, so a refused or
// failed write leaves none; CWQQ_LSJL_List reads it. No service changes or deletes it.

#include "THistoryChain.h"

#include <QString>
#include <QVariant>
#include <QVector>

class QSqlQuery;
class TServiceContext;
class TServiceRegistry;

// The tracked fields of a record in its kind's order, as text (amounts in plain decimal,
// Null as a null text).
using TRecordFields = QVector<QVariant>;

// A record as it stands: its set and its tracked fields.
struct TRecordNow
{
    int AccountSet = 0;
    TRecordFields Fields;
};

class TRecordHistory
{
public:
    static void Register(TServiceRegistry &registry);

    // One entry for a write to the record, read as it now stands: after an add, edit, verify
    // or unverify, before a delete (action as the operation log names it). For an edit,
    // before holds the fields as they were and each one that differs now is recorded with
    // both values. table is a constant of the services, flowKind the vc_ywlx of a record of
    // the flow table (nullptr for the other tables).
    static void Write(const TServiceContext &ctx, const char *table, const char *flowKind, qint64 id,
                      const QString &action, const TRecordFields &before);

    // A write that gives the record back as it left it (RETURNING) or a read of it spares the
    // history a statement: "l_ztbh, <tracked columns>", each after prefix, and those values of
    // query's row from column first on. flowKind must be known here.
    static QString NowColumns(const char *table, const char *flowKind, const QString &prefix = QString());
    static TRecordNow NowAt(const char *table, const char *flowKind, const QSqlQuery &query, int first);
    // Write's entry as a link of the history chain, for a record as now holds it.
    static THistoryChain::TLink Entry(const TServiceContext &ctx, const char *table, const char *flowKind, qint64 id,
                                      const QString &action, const TRecordFields &before, const TRecordNow &now);

private:
    // ywlx (GZ, JS, KCLS, ZJBD, ZJJX) and id: the record's entries, oldest first, one row per
    // changed field (one row for an entry without fields). d_czsj is UTC.
    static int List(TServiceContext &ctx, const QString &params, QString &data);
};
