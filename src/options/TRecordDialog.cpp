/*
 * Common ground of the record dialogs: it builds the labelled input grid, names the buttons by
 * mode, runs lookups and turns imported rows into add documents. A derived dialog creates the
 * panel first, then adds inputs, and describes them in the field table. An import runs through
 * that same table and the dialog's own checks, so a row meets the rules of a typed record.
 */
#include "TRecordDialog.h"

#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "TServiceCall.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAmountLength = 21;

} // namespace

TRecordDialog::TRecordDialog(QWidget *parent) : TBaseDialogForm(parent)
{
}

// PrepareImport comes first so that nothing of the previous row stays in the reused inputs. The
// list problems must arrive empty, since any entry in it ends the import of the row. Unlike
// PassChecks, this gathers all failing checks and opens no box.
QString TRecordDialog::ImportDocument(const std::shared_ptr<TRecordSet> &record, QStringList &problems)
{
    PrepareImport();
    FFields.Import(record, problems);
    // A value the inputs did not take would only be refused again by a check.
    if (!problems.isEmpty())
        return {};
    for (const TInputCheck &check : InputChecks()) {
        if (check.Fails)
            problems.append(check.Message);
    }
    return problems.isEmpty() ? AddDocument() : QString();
}

TRecordImport::TRowDocument TRecordDialog::RowsOf(const std::shared_ptr<TRecordDialog> &form)
{
    // The function holds the dialog by shared pointer, so the dialog lives as long as any copy of
    // the function. All rows go through the same inputs and must be handled one after another.
    return [form](const std::shared_ptr<TRecordSet> &record, QStringList &problems) {
        return form->ImportDocument(record, problems);
    };
}

QString TRecordDialog::ModeSuffix(TRecordMode mode)
{
    switch (mode) {
    case TRecordMode::New:
        return QStringLiteral("_新建");
    case TRecordMode::Edit:
        return QStringLiteral("_编辑");
    case TRecordMode::View:
        return QStringLiteral("_查看");
    case TRecordMode::Verify:
        return QStringLiteral("_复核");
    case TRecordMode::UnVerify:
        return QStringLiteral("_取消复核");
    }
    return {};
}

void TRecordDialog::SetModeButtons(TRecordMode mode, bool cancelCloses)
{
    if (mode == TRecordMode::View)
        BBtnOK()->hide();
    else if (mode == TRecordMode::Verify)
        BBtnOK()->setText(QStringLiteral("复核"));
    else if (mode == TRecordMode::UnVerify)
        BBtnOK()->setText(QStringLiteral("取消复核"));
    if (cancelCloses)
        BBtnCancel()->setText(QStringLiteral("关闭"));
}

QWidget *TRecordDialog::AddInputPanel(const QMargins &margins, int rowSpacing, Qt::Alignment labelAlignment)
{
    // AddInput and AddAmount use the grid and alignment stored here, so the panel has to be made
    // before them.
    FLabelAlignment = labelAlignment;
    auto *panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("Panel1"));
    FInputs = new QGridLayout(panel);
    FInputs->setContentsMargins(margins);
    FInputs->setHorizontalSpacing(8);
    FInputs->setVerticalSpacing(rowSpacing);
    FInputs->setColumnStretch(1, 1);
    FInputs->setColumnStretch(3, 1);
    ClientLayout()->addWidget(panel);
    return panel;
}

// The input needs a parent already, because the label is created beside it. Each pair takes two
// grid columns: column 1 puts the label at 2 and the input at 3, one of the stretched columns.
QLabel *TRecordDialog::AddInput(int row, int column, const QString &caption, QWidget *input)
{
    auto *label = new QLabel(caption, input->parentWidget());
    // TRecordFields finds an input's caption for its messages through this buddy link.
    label->setBuddy(input);
    if (FLabelAlignment)
        label->setAlignment(FLabelAlignment);
    FInputs->addWidget(label, row, column * 2);
    FInputs->addWidget(input, row, column * 2 + 1);
    return label;
}

TCurrencyEdit *TRecordDialog::AddAmount(const QString &name, int row, int column, const QString &caption)
{
    auto *edit = new TCurrencyEdit(FInputs->parentWidget());
    edit->setObjectName(name);
    SetupMoneyEdit(edit, kAmountLength);
    AddInput(row, column, caption, edit);
    return edit;
}

std::shared_ptr<TRecordSet> TRecordDialog::Lookup(const QString &service, const QString &params, const QString &caption,
                                                  int flags)
{
    const TServiceCall call(service, params);
    return call.Tell(caption, flags) ? call.Rows() : nullptr;
}
