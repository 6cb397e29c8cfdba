#pragma once

// The rules every business record follows, whatever the service: a record belongs to one
// account set, and writes need the operator's right on it; while verification is on a
// verified record is neither edited nor deleted, verify needs state 0 and an operator other
// than the last modifier, cancel verification needs state 1. Edits and verifications act
// only on the version of the record that this login session last loaded through its item
// service (or wrote itself), or, for a delete or verification that names one, on the
// version a list showed. Each write stamps who did it, bumps the version, resets or sets the state, and is
// logged and written to the record's history. Callers hold a TWriteTransaction around writes.

#include "TRecordHistory.h"

#include <QString>
#include <QVariantList>

#include <optional>

class EServiceError;
class QSqlQuery;
class TParamReader;
class TRowsetBuilder;
class TServiceContext;

struct TRecordHead
{
    qint64 Id = 0;
    int AccountSet = 0;
    int State = 0;
    QString Modifier;
    qint64 Version = 0; // 0 for a record not yet added
    TRecordFields Fields; // an edit's record as it was, for its history
    // Read with the record, in its statement: the user's rights on its set and whether
    // verification is on.
    int Grant = -1;
    bool VerificationOn = false;
};

// What a stored record still lacks before it may be verified (the check's message), or
// nothing: the checks a dialog runs before its verify, run by the service for every path.
using TVerifyCheck = QString (*)(const TServiceContext &ctx, qint64 id);

class TRecordTable
{
public:
    // table and kind are constants of the services, never client text.
    TRecordTable(const char *table, const QString &noun, const char *kind = nullptr, TVerifyCheck complete = nullptr);

    const char *Table() const { return table_; }
    const char *Kind() const { return kind_; }

    // The record, for reading: it must exist, be of this kind and lie in a set the user
    // sees; a record of a hidden set is answered as a missing one.
    TRecordHead Load(const TServiceContext &ctx, qint64 id) const;
    // The item services' answer: the record's row of select (the wire columns, then
    // l_version last; select ends before its WHERE, alias names the record) into rows, its
    // version remembered for this session's edit or verification. The rules of Load come in
    // the same statement: a record of another kind or of a hidden set is missing.
    void AppendItem(const TServiceContext &ctx, qint64 id, const QString &select, const QString &alias, TRowsetBuilder &rows) const;

    // The checks of a save before any of its references are looked up: the rights on the
    // set (both sets when an edit moves the record), and for an edit the record as loaded.
    // Gives the record as it was (Version 0 for an add).
    TRecordHead CheckSave(const TServiceContext &ctx, bool edit, qint64 id, int accountSet) const;
    // An edit would be allowed now (rights and verification), whatever was loaded.
    void RequireEditable(const TServiceContext &ctx, const TRecordHead &head, int newAccountSet) const;
    // What the insert or update of one record gives back for Saved: " RETURNING <columns>".
    QString Returning() const;
    // After the insert or update of a write, with what it gave back (Returning): logs it,
    // writes its history and remembers the version written. The record's number.
    qint64 Saved(const TServiceContext &ctx, const TRecordHead &before, const QString &action, QSqlQuery &written) const;

    // Columns and values that an insert adds, and the assignments an update adds.
    static QString InsertColumns() { return QStringLiteral("vc_llr, d_xgsj, vc_fhr, d_fhsj, l_clbz, state"); }
    static QString InsertPlaceholders() { return QStringLiteral("?, ?, NULL, NULL, 1, 0"); }
    static QString UpdateAssignments()
    {
        return QStringLiteral("vc_llr = ?, d_xgsj = ?, vc_fhr = NULL, d_fhsj = NULL, state = 0, l_version = l_version + 1");
    }
    static QVariantList StampValues(const TServiceContext &ctx);

    // The version a list showed, which a delete, verify or cancel-verify document may name in
    // its attribute "version"; none when it names none.
    static std::optional<qint64> ListedVersion(const TParamReader &reader);

    // listed: the version the client's list showed; without it, the one this session loaded.
    void Delete(const TServiceContext &ctx, qint64 id, std::optional<qint64> listed) const;
    void Verify(const TServiceContext &ctx, qint64 id, std::optional<qint64> listed) const;
    void UnVerify(const TServiceContext &ctx, qint64 id, std::optional<qint64> listed) const;

    // One line of the operation log: who did what to which row of which table, and when.
    static void LogChange(const TServiceContext &ctx, const QString &table, qint64 id, const QString &action);

private:
    static THistoryChain::TLink LogEntry(const TServiceContext &ctx, const QString &table, qint64 id, const QString &action);
    // withFields: the tracked fields too, for an edit's history.
    TRecordHead Read(const TServiceContext &ctx, qint64 id, bool forUpdate, bool withFields = false) const;
    // A missing record and one of a set the user may not see get this one answer.
    EServiceError Missing(qint64 id) const;
    void RequireUnverified(const TRecordHead &head, const QString &what) const;
    // The record is still the version this session loaded, or the one listed when given.
    void RequireSeen(const TServiceContext &ctx, const TRecordHead &head, const QString &what,
                     std::optional<qint64> listed = std::nullopt) const;
    void SetState(const TServiceContext &ctx, const TRecordHead &head, bool verified) const;

    const char *table_;
    QString noun_;
    const char *kind_;
    TVerifyCheck complete_;
};
