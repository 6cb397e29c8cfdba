#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TCurrencyEdit;
class TRecordSet;

// One input of a dialog's record: the control, the item service's field that fills it, and
// the attribute of the save document it gives.
struct TRecordField
{
    QWidget *Control = nullptr; // null for an attribute that no input gives
    QString ItemField;          // empty: not filled from the record
    QString SaveName;           // empty: not saved
    int SaveAt = 0;             // the attribute's place in the save document, from 1
    // The saved text; the control's own value when not given.
    std::function<QString()> SaveValue = {};
    // Runs after the field is filled, as the control's change handler would for the user.
    std::function<void()> Changed = {};
    // The field of the list's record when it is not ItemField (an import reads the list's).
    QString ListField = {};
    // The list shows the name of the choice where the dialog keeps its code: the name is
    // found among the box's captions ("code_name" or the name itself).
    bool ListShowsName = false;
    // The input's place in the tab chain, from 1; 0: its place in the table.
    int TabAt = 0;
};

// A dialog's record described once, in load order: loading, the save document, the inputs
// (made read-only in the browsing modes) and the filling from a list's record follow from it.
class TRecordFields
{
public:
    TRecordFields() = default;
    explicit TRecordFields(QList<TRecordField> fields);

    // Fills the inputs from the record's current record, running each field's change hook.
    void Load(const std::shared_ptr<TRecordSet> &record) const;
    // Fills the inputs as Load does from a record of the list's fields; a value the inputs do
    // not take (a code no box offers, a name of no choice or of several) goes into problems.
    void Import(const std::shared_ptr<TRecordSet> &record, QStringList &problems) const;

    // The save document's attributes and their values, in its order.
    QStringList SaveNames() const;
    QStringList SaveValues() const;
    QList<QWidget *> Inputs() const;
    // The inputs in tab order.
    QList<QWidget *> TabChain() const;
    // The amount inputs, which the dialog bounds alike.
    QList<TCurrencyEdit *> Amounts() const;
    // The list's fields that Import reads, in load order.
    QStringList ListFields() const;

    // A control's value as the documents carry it: a box's code, an edit's text as typed, a
    // date as vyDateToStr writes it, an amount as AmountText writes it.
    static QString ControlValue(const QWidget *control);

private:
    QList<const TRecordField *> SaveOrder() const;
    static void ImportName(const TRecordField &field, const QString &name, QStringList &problems);
    static void CheckChoice(const TRecordField &field, const QString &value, QStringList &problems);

    QList<TRecordField> FFields;
};
