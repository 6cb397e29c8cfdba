/*
 * Small helpers for dialogs: they report failed input checks, fill code boxes, set up money edits,
 * write amounts as text and look up fields that must exist. They keep no state between calls.
 */
#include "OptionDialogParts.h"

#include "FormatFloat.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"

#include <QWidget>

#include <stdexcept>

namespace {

constexpr double kMoneyBound = 99999999999.99;

} // namespace

bool PassChecks(const QString &caption, const QList<TInputCheck> &checks)
{
    for (const TInputCheck &check : checks) {
        if (!check.Fails)
            continue;
        // Only the first failure is told, so the order of the list decides what the user sees
        // first; a check without Focus shows its message alone.
        vyMsgBox(check.Message, caption, mbWarning);
        if (check.Focus)
            check.Focus->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void AddCodeItems(TvyComboBoxValue *combo, const QStringList &codes, const QStringList &names)
{
    // Stops at the shorter list: three codes with two names give two items.
    for (qsizetype i = 0; i < codes.size() && i < names.size(); ++i)
        combo->AddItemValue(names[i], codes[i]);
}

void SetupMoneyEdit(TCurrencyEdit *edit, int maxLength)
{
    edit->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    edit->SetFormatOnEditing(true);
    edit->SetMaxLength(maxLength);
}

void BoundMoneyEdit(TCurrencyEdit *edit)
{
    edit->SetMaxValue(kMoneyBound);
    edit->SetMinValue(-kMoneyBound);
}

QString AmountText(double value, int decimals)
{
    // A typed "-0" is zero; the document never carries a negative zero.
    const double amount = value == 0 ? 0.0 : value;
    // Both zeros compare equal to 0, so -0.0 with two decimals gives "0.00", not "-0.00".
    return decimals < 0 ? FormatFloat(QString(), amount) : QString::number(amount, 'f', decimals);
}

int RequiredField(const TRecordSet &rows, const QString &name)
{
    const int field = rows.FieldIndex(name);
    if (field < 0)
        throw std::invalid_argument(QStringLiteral("服务结果缺少字段 %1").arg(name).toStdString());
    return field;
}
