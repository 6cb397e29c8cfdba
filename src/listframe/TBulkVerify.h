#pragma once

#include <QList>
#include <QString>

class TBaseListFrame;

// Verifies, or cancels the verification of, every selected record of a list at once. Each
// record goes through the list's service on its own, in the list's order, naming the version
// the list showed, so that the service refuses a record changed since; one summary then says
// how many were done and why each refused record was refused, and the list reloads once.
// Without a tick the list goes its one-record way through its dialog, for the current record.
class TBulkVerify
{
public:
    // A refused record is named in the summary by these fields, each after its label.
    struct TNamePart
    {
        QString Label;
        QString Field;
    };

    struct TSettings
    {
        QString VerifyService;
        QString UnVerifyService;
        QString Element; // of the documents, as the list's dialog writes it: "<Param/>"
        QString KeyName; // their key attribute: "id", "ItemID"
        QString Noun;    // the records in the question: "估增流水"
        QList<TNamePart> Name;
    };

    // Option flows are named by number, contract and date; fund records by number, date and
    // counterparty.
    static const QList<TNamePart> &FlowRecordName();
    static const QList<TNamePart> &FundRecordName();

    TBulkVerify(TBaseListFrame *frame, TSettings settings);

    // With shown records ticked: asks, then runs each through the verify (or the
    // cancel-verification) service, sums up and reloads. True then, also when the user
    // declined; false when nothing is ticked.
    bool Run(bool verify) const;

private:
    struct TListedRecord
    {
        QString Key;
        QString Version; // empty when the list service gave none
        QString Name;
    };

    QList<TListedRecord> selectedRecords() const;
    QString document(const TListedRecord &record) const;
    // Empty when the service did it, else its reason.
    QString refusal(const QString &service, const TListedRecord &record) const;

    TBaseListFrame *FFrame;
    TSettings FSettings;
};
