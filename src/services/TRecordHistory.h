#pragma once

// The history of the business records: who entered, changed, verified, un-verified and
// deleted each record and when, and for a change the fields with their old and new values.
// TRecordTable writes it inside the transaction of the write it records, so a refused or
// failed write leaves none; CWQQ_LSJL_List reads it. No service changes or deletes it.

#include <QString>
#include <QVariant>
#include <QVector>

class TServiceContext;
class TServiceRegistry;

// The tracked fields of a record in its kind's order, as text (amounts in plain decimal,
// Null as a null text).
using TRecordFields = QVector<QVariant>;

class TRecordHistory
{
public:
    static void Register(TServiceRegistry &registry);

    // The record's tracked fields now; table is a constant of the services, flowKind the
    // vc_ywlx of a record of the flow table (nullptr for the other tables).
    static TRecordFields Fields(const TServiceContext &ctx, const char *table, const char *flowKind, qint64 id);
    // One entry for a write to the record: after an add, edit, verify or unverify, before a
    // delete (action as the operation log names it). For an edit, before holds the fields as
    // they were and each one that differs now is recorded with both values.
    static void Write(const TServiceContext &ctx, const char *table, const char *flowKind, qint64 id,
                      const QString &action, const TRecordFields &before);

private:
    // ywlx (GZ, JS, KCLS, ZJBD, ZJJX) and id: the record's entries, oldest first, one row per
    // changed field (one row for an entry without fields). d_czsj is UTC.
    static int List(TServiceContext &ctx, const QString &params, QString &data);
};
