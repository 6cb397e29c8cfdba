#pragma once

// What the option-flow dialogs (valuation change, settlement, opening) do alike: checking the
// input at OK, offering code tables, showing amounts and reading list services.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TCurrencyEdit;
class TRecordSet;
class TvyComboBoxValue;

// One input check of an OK click: when Fails, Message is told and Focus gets the focus.
struct TInputCheck
{
    bool Fails = false;
    QString Message;
    QWidget *Focus = nullptr;
};

// Tells the first failing check in a box captioned with the dialog's current window title
// (warning icon) and focuses its control; true when every check passes.
bool PassChecks(const QWidget *dialog, const QList<TInputCheck> &checks);

// Items with their codes, in order.
void AddCodeItems(TvyComboBoxValue *combo, const QStringList &codes, const QStringList &names);

// A money edit: ",0.00;-,0.00", kept while typing, at most maxLength characters.
void SetupMoneyEdit(TCurrencyEdit *edit, int maxLength);
// Bounded to -99999999999.99 .. 99999999999.99.
void BoundMoneyEdit(TCurrencyEdit *edit);

// An amount as documents carry it: plain decimal text, at most 15 significant digits, no
// thousands separators ("1234567.89", "-0.5", "0").
QString AmountText(double value);

// The answer of a list or item service called in the narrow form.
struct TListAnswer
{
    bool Failed = false;
    bool Told = false; // the failure's text was shown
    std::shared_ptr<TRecordSet> Rows; // null when the answer holds no record set
    bool HasRecords() const;
};

// Calls the service; a failure with an error text is shown with caption and flags.
TListAnswer CallListService(const QByteArray &service, const QString &params, const QString &caption, int flags);

// The index of a field the caller needs; throws std::invalid_argument naming it when the
// service's answer lacks it.
int RequiredField(const TRecordSet &rows, const QString &name);
