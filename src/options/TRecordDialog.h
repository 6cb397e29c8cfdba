#pragma once

#include "Base_dlgform.h"
#include "OptionDialogParts.h"
#include "TRecordFields.h"
#include "TRecordImport.h"

#include <QString>
#include <QStringList>

#include <memory>

class QGridLayout;
class QLabel;
class QMargins;
class TCurrencyEdit;
class TRecordSet;

// What the record dialogs of the option flows and the fund records share: the record's field
// table, the mode titles and buttons, the grid of labelled inputs, the lookups, and the filling
// of a new record from an imported row.
class TRecordDialog : public TBaseDialogForm
{
    Q_OBJECT
public:
    enum class TRecordMode { New, Edit, View, Verify, UnVerify };

    const TRecordFields &Fields() const { return FFields; }

    // Fills the inputs, as mode new, from a record of the list's fields (Fields().ListFields())
    // and answers the add document that OK would send; what the checks of OK refuse goes into
    // problems (and the answer is empty). The import writes each row so.
    QString ImportDocument(const std::shared_ptr<TRecordSet> &record, QStringList &problems);
    // The rows of one import filled by one dialog of the kind, made once for them all.
    template <typename TForm>
    static TRecordImport::TRowDocument ImportRows()
    {
        return RowsOf(std::make_shared<TForm>());
    }
    // A list's import through the dialog: its fields and its filling of the rows.
    template <typename TForm>
    static TRecordImport::TKind ImportKind(const QString &noun, const QString &addService)
    {
        const auto form = std::make_shared<TForm>();
        return {noun, addService, form->Fields().ListFields(), RowsOf(form), QString()};
    }

    // "_新建", "_编辑", "_查看", "_复核", "_取消复核".
    static QString ModeSuffix(TRecordMode mode);

protected:
    explicit TRecordDialog(QWidget *parent = nullptr);

    void SetFields(QList<TRecordField> fields) { FFields = TRecordFields(std::move(fields)); }

    // Mode view hides OK, verify and cancel verification name it after themselves; cancelCloses
    // names Cancel "关闭".
    void SetModeButtons(TRecordMode mode, bool cancelCloses);

    // The panel of inputs in the client area, object name Panel1: a grid of label and input
    // pairs in two columns, the labels aligned so (the label's own default when none).
    QWidget *AddInputPanel(const QMargins &margins, int rowSpacing, Qt::Alignment labelAlignment = {});
    QGridLayout *InputGrid() const { return FInputs; }
    // Places a labelled input at row (from 0) and column (0 left, 1 right) of the panel.
    QLabel *AddInput(int row, int column, const QString &caption, QWidget *input);
    // A labelled amount input, as AddInput places it.
    TCurrencyEdit *AddAmount(const QString &name, int row, int column, const QString &caption);

    // Runs a lookup service: its rows, or null when it failed (its error shown under caption
    // with flags when it gave one) or answered no rowset.
    static std::shared_ptr<TRecordSet> Lookup(const QString &service, const QString &params, const QString &caption,
                                              int flags);

    // What ImportDocument needs of a dialog: mode new set up as its entry function does, the
    // checks of OK in their order, and the add document.
    virtual void PrepareImport() = 0;
    virtual QList<TInputCheck> InputChecks() const = 0;
    virtual QString AddDocument() const = 0;

private:
    static TRecordImport::TRowDocument RowsOf(const std::shared_ptr<TRecordDialog> &form);

    TRecordFields FFields;
    QGridLayout *FInputs = nullptr;
    Qt::Alignment FLabelAlignment;
};
