#pragma once

// What the record dialogs do alike: checking the input at OK, offering code tables, showing
// amounts and reading the fields of a service's answer.

#include <QList>
#include <QString>
#include <QStringList>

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

// Tells the first failing check in a box with the caption and the warning icon and focuses
// its control; true when every check passes.
bool PassChecks(const QString &caption, const QList<TInputCheck> &checks);

// Items with their codes, in order.
void AddCodeItems(TvyComboBoxValue *combo, const QStringList &codes, const QStringList &names);

// A money edit: ",0.00;-,0.00", kept while typing, at most maxLength characters.
void SetupMoneyEdit(TCurrencyEdit *edit, int maxLength);
// Bounded to -99999999999.99 .. 99999999999.99.
void BoundMoneyEdit(TCurrencyEdit *edit);

// An amount as documents carry it: plain decimal text without thousands separators, in the
// shortest form of at most 15 significant digits ("1234567.89", "-0.5", "0"), or with as many
// decimals as given ("1234.50").
QString AmountText(double value, int decimals = -1);

// The index of a field the caller needs; throws std::invalid_argument naming it when the
// service's answer lacks it.
int RequiredField(const TRecordSet &rows, const QString &name);
