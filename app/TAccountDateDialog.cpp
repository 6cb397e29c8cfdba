/*
 * Puts one date editor and the two standard buttons into a small form that starts at the date
 * passed in.
 */
#include "TAccountDateDialog.h"

#include "DialogButtons.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>

TAccountDateDialog::TAccountDateDialog(const QDate &current, QWidget *parent)
    : QDialog(parent), FDate(new QDateEdit(current, this))
{
    setObjectName(QStringLiteral("dlgAccountDate"));
    setWindowTitle(QStringLiteral("会计日期"));
    setMinimumWidth(280);
    FDate->setObjectName(QStringLiteral("dtpAccountDate"));
    FDate->setCalendarPopup(true);
    FDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    QDialogButtonBox *buttons = CreateDialogButtons(this);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("会计日期："), FDate);
    layout->addRow(buttons);
}

QDate TAccountDateDialog::Date() const
{
    // Read live from the editor: after a cancel it is still whatever was last entered, so check
    // the dialog's result first.
    return FDate->date();
}
