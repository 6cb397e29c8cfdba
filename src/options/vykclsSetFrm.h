#pragma once

#include "TRecordDialog.h"

#include <QString>
#include <QVariant>

class QLabel;
class QLineEdit;
class QWidget;
class TCurrencyEdit;
class TvyComboBook;
class TvyComboBoxValue;
class TvyfDateTimePicker;

// Dialog modes, as the entry functions set them.
enum TKclsMode { kmNew = 0, kmEdit = 1, kmVerify = 2, kmUnVerify = 3, kmView = 4 };

// One opening flow record: entered, changed, shown, verified or un-verified through the
// opening flow services. Reached only through the entry functions below.
class TvyKclsSetForm : public TRecordDialog
{
    Q_OBJECT
public:
    explicit TvyKclsSetForm(QWidget *owner = nullptr);

    QWidget *Panel1;
    QLabel *lblZT;
    QLabel *lblRQ;
    QLabel *lblJYDS;
    QLabel *lblQQLX;
    QLabel *lblHYBH;
    QLabel *lblQLJSZZZ;
    QLabel *lblQQCB;
    QLabel *lblZJZH;
    TvyComboBook *cbZT;
    TvyfDateTimePicker *dtpRQ;
    TvyComboBoxValue *cbvJYDS;
    TvyComboBoxValue *cbvQQLX;
    QLineEdit *edtHYBH;
    TvyComboBoxValue *cbvQLJSZZZ;
    TCurrencyEdit *cedtQQCB;
    TvyComboBoxValue *cbvZJZH;

    int Mode() const { return FMode; }
    // Title, buttons and account sets of the mode.
    void SetMode(int mode);
    QString RecordNumber() const { return FRecordNumber; }
    void SetRecordNumber(const QString &number) { FRecordNumber = number; }

    // Appends the fund accounts of the account set to the fund account box.
    void LoadFundAccounts(const QString &ztbh);
    // Fills the inputs from the record of RecordNumber; nothing changes when it is not found.
    void LoadRecord();
    // The fund account is editable and required only for the custody account kind.
    void cbvQLJSZZZChange();
    // Reloads the fund accounts for the chosen set, keeping the chosen one when it has it.
    void cbZTChange();

    // The eight inputs in tab order.
    QList<QWidget *> Inputs() const;

protected:
    void FormCreate() override;
    void BtnOkClick() override;
    QList<TInputCheck> InputChecks() const override;
    void PrepareImport() override;
    QString AddDocument() const override;

private:
    void buildPanel();
    void loadCounterparties();
    // Mode edit sends the record's number first and the premium account unquoted.
    QString saveDocument() const;
    void save();
    void callById(const QString &service, const QString &caption);

    int FMode = kmNew;
    QString FRecordNumber;
};

// New record proposing the account set ztbh: the new record's number, -1 when cancelled.
int ShowKclsNew(const QString &ztbh);
// Edit (kmEdit), verify (kmVerify) or cancel the verification (kmUnVerify) of the record:
// true when it closed with OK.
bool ShowKclsEdit(const QVariant &nodeId, int mode);
// Shows the record read-only; never true.
bool ShowKclsView(const QVariant &nodeId);
