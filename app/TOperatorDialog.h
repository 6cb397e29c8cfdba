#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class THostApplication;

// The administrator's window over the operators: the list with add, edit, disable or enable
// and password reset, and the selected operator's rights per account set. Everything goes
// through the operator services (CWQQ_CZY_*), which check the administrator's right; a new
// or reset password is shown once, in a message, and kept nowhere here.
class TOperatorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TOperatorDialog(THostApplication &host, QWidget *parent = nullptr);

    // Grant columns after the account set: the right to see the set, then one per rights bit.
    enum TGrantColumn { GrantSet, GrantView, GrantEdit, GrantDelete, GrantVerify, GrantUnVerify, GrantLastColumn };

    void reject() override;

private:
    bool Call(const QString &service, const QStringList &names, const QStringList &values, QString &data);
    void LoadOperators(const QString &current);
    void LoadGrants();
    void OperatorChosen();
    void UpdateButtons();
    void GrantTicked(QTableWidgetItem *item);
    int RowGrant(int row) const;
    bool GrantsChanged() const;
    bool MayDropGrants();
    void SaveGrants();
    void AddOperator();
    void EditOperator();
    void ToggleDisabled();
    void ResetPassword();
    void ShowPassword(const QString &code, const QString &data);
    QString SelectedCode() const;
    QString SelectedText(int column) const;
    bool SelectedIs(int column) const;

    THostApplication &FHost;
    QTableWidget *FOperators;
    QTableWidget *FGrants;
    QPushButton *FEdit;
    QPushButton *FDisable;
    QPushButton *FReset;
    QPushButton *FSaveGrants;
    QString FGrantsOf;          // the operator whose rights the grant table shows
    QVector<int> FLoadedGrants; // per row as loaded, -1 for a set not seen
    bool FFilling = false;
};
