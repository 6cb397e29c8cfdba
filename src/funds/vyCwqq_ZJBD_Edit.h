#pragma once

#include "TFundRecordDialog.h"

// One fund change record: the changes of fund interest and of the margin, reserve and custody
// account amounts for an account set, date, counterparty and fund account.
class TFrmZJBD_Edit : public TFundRecordDialog
{
    Q_OBJECT
public:
    explicit TFrmZJBD_Edit();

    TCurrencyEdit *edtZjlxbd;
    TCurrencyEdit *edtBzjbdje;
    TCurrencyEdit *edtBfjbdje;
    TCurrencyEdit *edtTghbdje;

protected:
    QList<TInputCheck> RecordChecks() const override;
};

// Entry functions: true when the dialog closed with OK; verify and cancel verification always
// answer true, so the list reloads whatever happened. New puts the new record's number into
// nodeId.
bool ShowZJBDNew(const QString &ztbh, QVariant &nodeId);
bool ShowZJBDEdit(const QVariant &nodeId, const QString &date);
bool ShowZJBDView(const QVariant &nodeId, const QString &date);
bool ShowZJBDVerify(const QVariant &nodeId, const QString &date);
bool ShowZJBDUnVerify(const QVariant &nodeId, const QString &date);
