#pragma once

#include "TFundRecordDialog.h"

// One fund interest record: the interest settled for an account set, date and counterparty,
// the account kind it is settled on and, for the product custody account, the fund account.
class TFrmZJJX_Edit : public TFundRecordDialog
{
    Q_OBJECT
public:
    explicit TFrmZJJX_Edit();

    TvyComboBoxValue *cbbJxzh;
    TCurrencyEdit *edtJxje;
    QLabel *Label18; // the fund account's label, which tells whether it is required

    void cbbJxzhChange();

protected:
    void BeforeLoad() override;
    void AfterLoad() override;
    QList<TInputCheck> RecordChecks() const override;
};

// Entry functions, as those of the fund change dialog.
bool ShowZJJXNew(const QString &ztbh, QVariant &nodeId);
bool ShowZJJXEdit(const QVariant &nodeId, const QString &date);
bool ShowZJJXView(const QVariant &nodeId, const QString &date);
bool ShowZJJXVerify(const QVariant &nodeId, const QString &date);
bool ShowZJJXUnVerify(const QVariant &nodeId, const QString &date);
