#pragma once

// The rules every business record follows, whatever the service: a record belongs to one
// account set, and writes need the operator's right on it; while verification is on a
// verified record is neither edited nor deleted, verify needs state 0 and an operator other
// than the last modifier, cancel verification needs state 1. Each write stamps who did it,
// resets or sets the state, and is logged. Callers hold a TWriteTransaction around writes.

#include <QString>
#include <QVariantList>

class TServiceContext;

struct TRecordHead
{
    qint64 Id = 0;
    int AccountSet = 0;
    int State = 0;
    QString Modifier;
};

class TRecordTable
{
public:
    // table and kind are constants of the services, never client text.
    TRecordTable(const char *table, const QString &noun, const char *kind = nullptr);

    const char *Table() const { return table_; }
    const char *Kind() const { return kind_; }

    // The record, for reading: it must exist, be of this kind and lie in a set the user sees.
    TRecordHead Load(const TServiceContext &ctx, qint64 id) const;

    // Checks an edit and moving the record to newAccountSet; gives the record as it was.
    TRecordHead CheckEdit(const TServiceContext &ctx, qint64 id, int newAccountSet) const;
    void CheckAdd(const TServiceContext &ctx, int accountSet) const;

    // Columns and values that an insert adds, and the assignments an update adds.
    static QString InsertColumns() { return QStringLiteral("vc_llr, d_xgsj, vc_fhr, d_fhsj, l_clbz, state"); }
    static QString InsertPlaceholders() { return QStringLiteral("?, ?, NULL, NULL, 1, 0"); }
    static QString UpdateAssignments() { return QStringLiteral("vc_llr = ?, d_xgsj = ?, vc_fhr = NULL, d_fhsj = NULL, state = 0"); }
    static QVariantList StampValues(const TServiceContext &ctx);

    void Delete(const TServiceContext &ctx, qint64 id) const;
    void Verify(const TServiceContext &ctx, qint64 id) const;
    void UnVerify(const TServiceContext &ctx, qint64 id) const;

    void Log(const TServiceContext &ctx, qint64 id, const QString &action) const;
    // One line of the operation log: who did what to which row of which table, and when.
    static void LogChange(const TServiceContext &ctx, const QString &table, qint64 id, const QString &action);

private:
    TRecordHead Read(const TServiceContext &ctx, qint64 id, bool forUpdate) const;
    void RequireUnverified(const TServiceContext &ctx, const TRecordHead &head, const QString &what) const;

    const char *table_;
    QString noun_;
    const char *kind_;
};
