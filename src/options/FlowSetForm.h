#pragma once

#include "TRecordDialog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QLineEdit;
class TCurrencyEdit;
class TServiceCall;
class TRecordSet;
class TvyComboBook;
class TvyComboBoxValue;
class TvyfDateTimePicker;

// What the valuation-change and the settlement flow dialogs share: the modes and their
// set-up, the first five inputs (account set, date, option type, counterparty, contract
// number), the counterparty list, the OK click by mode, the save, verify and un-verify calls
// and the keyboard. A dialog adds its amounts and accounts, its checks and its field table.
class TFlowSetForm : public TRecordDialog
{
    Q_OBJECT
public:
    enum TMode : quint8 { dmNew = 1, dmEdit = 2, dmView = 3, dmVerify = 4, dmUnVerify = 5 };

    // The texts and services of one kind of flow.
    struct TFlowKind
    {
        QString Name;        // "估增流水": the titles are Name + "_新建" ...
        QString Caption;     // form caption until a mode sets its title
        QString Description; // LabelDesc
        QString ItemCaption; // caption of a failed record load
        QString AddService;
        QString EditService;
        QString VerifyService;
        QString UnVerifyService;
    };

    quint8 Mode = 0;
    QVariant RecordID;

    QWidget *Panel1;
    TvyComboBook *cbZT;
    TvyfDateTimePicker *dtpRQ;
    TvyComboBoxValue *cbbQQLX;
    TvyComboBoxValue *cbbJYDSF;
    QLineEdit *edtHYBH;

    // Mode new with the account set preselected (none when the text is empty); key receives
    // RecordID, the new record's key after OK. True when the dialog closed with OK.
    bool ShowNew(const QString &accountSet, QVariant &key);
    // Modes edit, view, verify and cancel verification of the record with key. False without
    // showing the dialog when the record cannot be loaded and the service says why.
    bool ShowRecord(TMode mode, const QVariant &key);

    void LoadJydsList();
    // Whether the dialog's focused control is an input set read-only.
    bool IsReadOnlyControl() const;

    // The services' integer result: the new key when greater than 0.
    int AddRecord();
    bool EditRecord(qint64 key);
    bool VerifyRecord(qint64 key);
    bool UnVerifyRecord(qint64 key);

protected:
    TFlowSetForm(const TFlowKind &kind, QWidget *parent);

    // Fills the combo's two pairs of lists, one item per record, then selects the first and
    // turns its type-ahead on.
    static void FillChoices(TvyComboBoxValue *combo, const TRecordSet &rows, const std::function<QString(int position)> &text,
                            const QString &valueField);

    // Bounds the field table's amounts and chains its inputs, then OK and Cancel, by tab order.
    void FormCreate() override;
    void BtnOkClick() override;
    void FormKeyPress(QKeyEvent *event, bool &handled) override;

    // Runs after mode new is set up, before the counterparties load again.
    virtual void PrepareNew() {}

    // The common checks 1 to 4 (account set, option type, counterparty, contract number).
    QList<TInputCheck> CommonChecks() const;
    // The save document's jyds: the counterparty's code, "无" when none is chosen.
    QString CounterpartyValue() const;

    void PrepareImport() override;
    QString AddDocument() const override;

private:
    void SetModeTitle(TMode mode);
    QString SaveDocument(const QStringList &keyNames, const QStringList &keyValues) const;
    bool CallById(const QString &service, qint64 key);
    bool Answer(const TServiceCall &call) const;
    bool LoadRecord(const QVariant &key);
    void RunOk();

    TFlowKind FKind;
};
