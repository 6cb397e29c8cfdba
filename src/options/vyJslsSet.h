#pragma once

#include "FlowSetForm.h"

class TCurrencyEdit;

// The settlement flow dialog: the shared inputs, the settlement amount, the option cost, the
// settlement and premium account kinds and the fund account, which is offered only for the
// custody account kind. Opened only through the entry functions.
class TvyJslsSetForm : public TFlowSetForm
{
    Q_OBJECT
public:
    explicit TvyJslsSetForm(QWidget *parent = nullptr);

    TCurrencyEdit *edtJSJE;
    TCurrencyEdit *edtQQCB;
    TvyComboBoxValue *cbbjskjszh;
    TvyComboBoxValue *cbbZJZH;
    TvyComboBoxValue *cbbqljszzh;

    void LoadZjzhList();
    // The fund account follows the settlement account kind: editable and filled for the
    // custody account, read-only and empty for any other.
    void cbbjskjszhChange();
    void cbZTChange();

protected:
    void FormCreate() override;
    QList<TInputCheck> InputChecks() const override;
    void PrepareNew() override;

private:
    TvyComboBoxValue *AddAccountKind(const char *name, int row, int column, const QString &label);
};

// Each creates the dialog, sets its mode up, shows it modally and frees it; true exactly when
// it closed with OK. key is the record's l_bh; ShowJslsNew hands the new record's key back.
bool ShowJslsNew(const QString &accountSet, QVariant &key);
bool ShowJslsEdit(const QVariant &key);
bool ShowJslsView(const QVariant &key);
bool ShowJslsVerify(const QVariant &key);
bool ShowJslsUnVerify(const QVariant &key);
