#pragma once

#include "Base_dlgform.h"
#include "OptionDialogParts.h"
#include "TRecordImport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QGridLayout;
class QLineEdit;
class TRecordSet;
class TvyComboBook;
class TvyComboBoxValue;
class TvyfDateTimePicker;

// What the valuation-change and the settlement flow dialogs share: the modes and their
// set-up, the first five inputs (account set, date, option type, counterparty, contract
// number), the counterparty list, the OK click by mode, the save, verify and un-verify calls
// and the keyboard. A dialog adds its amounts and accounts, its checks and its documents.
class TFlowSetForm : public TBaseDialogForm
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

    // Fills the inputs, as mode new, from a record of the item service's fields and answers
    // the add document that OK would send; what the checks of OK refuse goes into problems
    // (and the answer is empty). The import writes each row so.
    QString ImportDocument(const std::shared_ptr<TRecordSet> &record, QStringList &problems);
    // The rows of one import filled by one dialog of the kind, made once for them all.
    template <typename TForm>
    static TRecordImport::TRowDocument ImportRows()
    {
        auto form = std::make_shared<TForm>();
        return [form](const std::shared_ptr<TRecordSet> &record, QStringList &problems) {
            return form->ImportDocument(record, problems);
        };
    }

    // The services' integer result: the new key when greater than 0.
    int AddRecord();
    bool EditRecord(qint64 key);
    bool VerifyRecord(qint64 key);
    bool UnVerifyRecord(qint64 key);

protected:
    TFlowSetForm(const TFlowKind &kind, QWidget *parent);

    // Places a labelled input at row 1..5, column 0 (left) or 1 (right) of Panel1.
    void AddInput(int row, int column, const QString &label, QWidget *input);
    // Fills the combo's two pairs of lists, one item per record, then selects the first and
    // turns its type-ahead on.
    static void FillChoices(TvyComboBoxValue *combo, const TRecordSet &rows, const std::function<QString(int position)> &text,
                            const QString &valueField);

    // The inputs in tab order, then OK and Cancel.
    void SetTabChain(const QList<QWidget *> &inputs);
    void BtnOkClick() override;
    void FormKeyPress(QKeyEvent *event, bool &handled) override;

    // The checks of the OK click in their order.
    virtual QList<TInputCheck> InputChecks() const = 0;
    // The attributes after id, in the order of the add document.
    virtual QStringList SaveNames() const = 0;
    virtual QStringList SaveValues() const = 0;
    // Fills the inputs from the record of the item service, in their order.
    virtual void ShowRecordData(const std::shared_ptr<TRecordSet> &rows) = 0;
    // The inputs made read-only in modes view, verify and cancel verification, in order.
    virtual QList<QWidget *> InputControls() const = 0;
    // Runs after mode new is set up, before the counterparties load again.
    virtual void PrepareNew() {}

    // The common checks 1 to 4 (account set, option type, counterparty, contract number).
    QList<TInputCheck> CommonChecks() const;
    QStringList CommonSaveValues() const;

private:
    void SetModeTitle(TMode mode);
    QString SaveDocument(const QStringList &keyNames, const QStringList &keyValues) const;
    bool CallById(const QString &service, qint64 key);
    bool LoadRecord(const QVariant &key);
    void RunOk();

    TFlowKind FKind;
    QGridLayout *FGrid;
};
