#pragma once

#include "Base_dlgform.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class TCurrencyEdit;
class TRecordSet;
class TvyComboBook;
class TvyComboBoxValue;
class TvyfDateTimePicker;

// What the fund change and the fund interest dialogs share: the account set, counterparty,
// date and fund account inputs, the five modes, the record load, the OK flow and the entry
// functions' steps. Each dialog adds its amounts and names its services and texts.
class TFundRecordDialog : public TBaseDialogForm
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

    // Places a labelled input in the grid of inputs (row from 0, column 0 left, 1 right).
    QLabel *AddInput(int row, int column, const QString &caption, QWidget *input);
    TCurrencyEdit *MakeAmountEdit(const QString &name, int maxLength);

    void FormCreate() override;
    void FormShow() override;
    void BtnOkClick() override;

    // Record load hooks: before anything is loaded, and after the loaded record is shown.
    virtual void BeforeLoad() {}
    virtual void AfterLoad() {}
    // The record's own inputs after the account set, and their fields.
    virtual QList<QWidget *> RecordControls() const = 0;
    virtual QStringList RecordFields() const = 0;
    // The checks after the date's, in order; false (message shown) at the first that fails.
    virtual bool CheckRecord() = 0;
    // The save document's attributes after sDate, in order.
    virtual QStringList SaveNames() const = 0;
    virtual QStringList SaveValues() const = 0;

    // "提示" with the warning icon and the focus on the input; always false.
    bool Refuse(QWidget *input, const QString &message);
    static QString AmountText(const TCurrencyEdit *edit);

private:
    void SetUpMode(int mode);
    bool LoadRecord();
    void LoadCounterparties();
    void LoadFundAccounts();
    // Runs a lookup service; the records, or nullptr with the error shown under caption.
    static std::shared_ptr<TRecordSet> Lookup(const QString &service, const QString &params,
                                              const QString &caption);
    static void SelectFirst(TvyComboBoxValue *box);
    QString Service(const QString &operation) const;
    QString SaveDocument() const;
    QString KeyDocument() const;
    bool RunAction();

    TKind FKind;
    QGridLayout *FInputs;
    QList<TCurrencyEdit *> FAmounts;
    int FMode = dmView;
    int FItemID = 0;
    QString FDateText;
    bool FVerifyFlag = false;
};
