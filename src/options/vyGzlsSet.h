#pragma once

#include "FlowSetForm.h"

class TCurrencyEdit;

// The valuation-change flow dialog: one record's account set, valuation date, option type,
// counterparty, contract number and four amounts. Opened only through the entry functions.
class TvyGzlsSetForm : public TFlowSetForm
{
    Q_OBJECT
public:
    explicit TvyGzlsSetForm(QWidget *parent = nullptr);

    TCurrencyEdit *edtDRGZBD;
    TCurrencyEdit *edtQQLJGZ;
    TCurrencyEdit *edtQQCB;
    TCurrencyEdit *edtQQSZ;

protected:
    void FormCreate() override;
    QList<TInputCheck> InputChecks() const override;
};

// Each creates the dialog, sets its mode up, shows it modally and frees it; true exactly when
// it closed with OK. key is the record's l_bh; ShowGzlsNew hands the new record's key back.
bool ShowGzlsNew(const QString &accountSet, QVariant &key);
bool ShowGzlsEdit(const QVariant &key);
bool ShowGzlsView(const QVariant &key);
bool ShowGzlsVerify(const QVariant &key);
bool ShowGzlsUnVerify(const QVariant &key);
