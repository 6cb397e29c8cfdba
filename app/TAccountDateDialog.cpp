#include "TAccountDateDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>

TAccountDateDialog::TAccountDateDialog(const QDate &current, QWidget *parent)
    : QDialog(parent), FDate(new QDateEdit(current, this))
{
    setObjectName(QStringLiteral("dlgAccountDate"));
    setWindowTitle(QStringLiteral("会计日期"));
    FDate->setObjectName(QStringLiteral("dtpAccountDate"));
    FDate->setCalendarPopup(true);
    FDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("会计日期："), FDate);
    layout->addRow(buttons);
}

QDate TAccountDateDialog::Date() const
{
    return FDate->date();
}
