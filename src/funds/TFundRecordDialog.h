#pragma once

#include "TRecordDialog.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QLabel;
class TCurrencyEdit;
class TvyComboBook;
class TvyComboBoxValue;
class TvyfDateTimePicker;

// What the fund change and the fund interest dialogs share: the account set, counterparty,
// date and fund account inputs, the five modes, the record load, the OK flow and the entry
// functions' steps. Each dialog adds its amounts and fields and names its services and texts.
class TFundRecordDialog : public TRecordDialog
{
    Q_OBJECT
public:
    enum TDialogMode { dmView = 0, dmNew = 1, dmEdit = 2, dmVerify = 3, dmUnVerify = 4 };

    // The texts in which the two dialogs differ.
    struct TKind
    {
        QString Business;        // "ZJBD": ywlb and the service prefix "Vy<Business>_"
        QString Record;          // "资金变动": in the titles, descriptions and load caption
        QString UnVerifyDesc;    // LabelDesc of mode 4
        QString VerifyCaption;   // caption of a failed verify
        QString UnVerifyCaption; // caption of a failed cancel verification
    };

    TvyComboBook *cbZT;
    TvyComboBoxValue *cbbJydsf;
    TvyfDateTimePicker *dtpRQ;
    TvyComboBoxValue *cbbZjzh;

    int Mode() const { return FMode; }

    void cbZTChange();
    void BBtnOKClick();

    // The entry functions' steps; each shows the dialog at most once.
    static bool RunNew(TFundRecordDialog &dialog, const QString &ztbh, QVariant &nodeId);
    static bool RunEdit(TFundRecordDialog &dialog, int mode, const QVariant &nodeId, const QString &date);
    static bool RunVerify(TFundRecordDialog &dialog, int mode, const QVariant &nodeId, const QString &date);

protected:
    explicit TFundRecordDialog(TKind kind);

    // The rows of the account set, counterparty and date, the first of the record's fields.
    QList<TRecordField> CommonFields();
    // An amount as the fund services take it, with two decimals.
    static std::function<QString()> AmountValue(const TCurrencyEdit *edit);

    void FormCreate() override;
    void FormShow() override;
    void BtnOkClick() override;

    // Record load hooks: before anything is loaded, and after the loaded record is shown.
    virtual void BeforeLoad() {}
    virtual void AfterLoad() {}
    // The checks after the date's, in order.
    virtual QList<TInputCheck> RecordChecks() const = 0;

    QList<TInputCheck> InputChecks() const override;
    void PrepareImport() override;
    QString AddDocument() const override;

private:
    void SetUpMode(int mode);
    bool LoadRecord();
    void LoadCounterparties();
    void LoadFundAccounts();
    static void SelectFirst(TvyComboBoxValue *box);
    QString Service(const QString &operation) const;
    QString SaveDocument() const;
    QString KeyDocument() const;
    bool RunAction();

    TKind FKind;
    int FMode = dmView;
    int FItemID = 0;
    QString FDateText;
    bool FVerifyFlag = false;
};
