/*
 * Carries a record between a record set, the input controls and the save document, driven by one
 * table of fields. Load and Import walk the table in its own order and run each field's change
 * hook; saving sorts it by SaveAt and the tab chain by TabAt. Import also names the values that a
 * box does not offer. The table holds plain pointers to controls that the dialog owns, so it must
 * not be used after they are gone.
 */
#include "TRecordFields.h"

#include "Base_dlgform.h"
#include "OptionDialogParts.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"
#include "Vydate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPair>

#include <algorithm>
#include <stdexcept>

namespace {

// The input's caption as its label shows it, without the required mark and the spacing.
QString caption(const QWidget *control)
{
    // Only labels directly in the same parent are searched; an input without a buddy label is
    // named by its object name.
    for (const QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == control)
            return label->text().remove(u'＊').remove(u' ');
    }
    return control->objectName();
}

} // namespace

TRecordFields::TRecordFields(QList<TRecordField> fields) : FFields(std::move(fields))
{
}

void TRecordFields::Load(const std::shared_ptr<TRecordSet> &record) const
{
    // Table order matters: a field's hook runs before the later fields are filled, so a hook that
    // resets or refills a later input does not wipe out its loaded value.
    for (const TRecordField &field : FFields) {
        if (!field.Control || field.ItemField.isEmpty())
            continue;
        TBaseDialogForm::ShowData(record, {field.Control}, {field.ItemField});
        if (field.Changed)
            field.Changed();
    }
}

void TRecordFields::Import(const std::shared_ptr<TRecordSet> &record, QStringList &problems) const
{
    for (const TRecordField &field : FFields) {
        if (!field.Control || field.ItemField.isEmpty())
            continue;
        const QString name = field.ListField.isEmpty() ? field.ItemField : field.ListField;
        // A missing field throws and ends the import, as it would be missing for every row; a bad
        // value only adds a problem.
        const QString text = record->TextAt(1, RequiredField(*record, name)).trimmed();
        if (field.ListShowsName) {
            ImportName(field, text, problems);
        } else {
            TBaseDialogForm::ShowData(record, {field.Control}, {name});
            CheckChoice(field, text, problems);
        }
        if (field.Changed)
            field.Changed();
    }
}

// With value "01" and caption "01_Main", both "Main" and "01_Main" match. Exactly one match is
// selected; none or several clear the box and add a problem. An empty name clears the box silently
// and leaves the verdict to the dialog's checks.
void TRecordFields::ImportName(const TRecordField &field, const QString &name, QStringList &problems)
{
    auto *box = qobject_cast<TvyComboBoxValue *>(field.Control);
    if (!box)
        throw std::logic_error("a field shown by name needs a value box");
    const QStringList captions = box->Items();
    const QStringList values = box->Values();
    QList<int> matches;
    for (int i = 0; i < captions.size() && !name.isEmpty(); ++i) {
        if (captions[i] == name || captions[i] == values.value(i) + u'_' + name)
            matches.append(i);
    }
    box->SetItemIndex(matches.size() == 1 ? matches.first() : -1);
    if (name.isEmpty() || matches.size() == 1)
        return;
    problems.append(matches.isEmpty() ? QStringLiteral("%1“%2”不存在").arg(caption(box), name)
                                      : QStringLiteral("%1“%2”对应多个账户，无法确定是哪一个").arg(caption(box), name));
}

// A code the box does not offer would leave it empty, and the check would blame the user for
// a choice not made: the value is named instead. A box may also be given a choice's caption.
void TRecordFields::CheckChoice(const TRecordField &field, const QString &value, QStringList &problems)
{
    // An account set box is judged by its value alone; it gets no second try by caption.
    if (auto *book = qobject_cast<TvyComboBook *>(field.Control)) {
        if (book->Value() != value)
            problems.append(QStringLiteral("%1“%2”不在您可录入的账套中").arg(caption(book), value));
        return;
    }
    auto *box = qobject_cast<TvyComboBoxValue *>(field.Control);
    if (!box || box->Value() == value)
        return;
    // The value was no code, so it is tried as a whole caption. indexOf gives -1 when nothing
    // fits, which clears the box; an empty value then counts as no choice, not as a problem.
    box->SetItemIndex(int(box->Items().indexOf(value)));
    if (box->ItemIndex() < 0 && !value.isEmpty())
        problems.append(QStringLiteral("%1“%2”不存在").arg(caption(box), value));
}

// The pointers refer to elements of FFields and hold only while the table is unchanged. Rows with
// SaveAt 3, 1, 2 come out as second, third, first; equal places keep table order.
QList<const TRecordField *> TRecordFields::SaveOrder() const
{
    QList<const TRecordField *> saved;
    for (const TRecordField &field : FFields) {
        if (!field.SaveName.isEmpty())
            saved.append(&field);
    }
    std::stable_sort(saved.begin(), saved.end(),
                     [](const TRecordField *a, const TRecordField *b) { return a->SaveAt < b->SaveAt; });
    return saved;
}

QStringList TRecordFields::SaveNames() const
{
    QStringList names;
    for (const TRecordField *field : SaveOrder())
        names.append(field->SaveName);
    return names;
}

QStringList TRecordFields::SaveValues() const
{
    QStringList values;
    // Goes through SaveOrder as SaveNames does, so name and value match by index. A saved row with
    // neither control nor SaveValue ends in the exception of ControlValue.
    for (const TRecordField *field : SaveOrder())
        values.append(field->SaveValue ? field->SaveValue() : ControlValue(field->Control));
    return values;
}

QList<QWidget *> TRecordFields::Inputs() const
{
    QList<QWidget *> inputs;
    for (const TRecordField &field : FFields) {
        if (field.Control)
            inputs.append(field.Control);
    }
    return inputs;
}

QList<QWidget *> TRecordFields::TabChain() const
{
    QList<QPair<int, QWidget *>> placed;
    for (qsizetype row = 0; row < FFields.size(); ++row) {
        const TRecordField &field = FFields[row];
        // Rows without a control still count for the place. An input in row 3 with TabAt 1 ties
        // with row 1 at its default place, and the stable sort keeps row 1 first.
        if (field.Control)
            placed.append({field.TabAt > 0 ? field.TabAt : int(row + 1), field.Control});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> chain;
    for (const auto &input : std::as_const(placed))
        chain.append(input.second);
    return chain;
}

QList<TCurrencyEdit *> TRecordFields::Amounts() const
{
    QList<TCurrencyEdit *> amounts;
    for (const TRecordField &field : FFields) {
        if (auto *amount = qobject_cast<TCurrencyEdit *>(field.Control))
            amounts.append(amount);
    }
    return amounts;
}

QStringList TRecordFields::ListFields() const
{
    QStringList fields;
    for (const TRecordField &field : FFields) {
        // The same condition and choice of name as in Import, so the fields promised here are
        // exactly those it asks for.
        if (field.Control && !field.ItemField.isEmpty())
            fields.append(field.ListField.isEmpty() ? field.ItemField : field.ListField);
    }
    return fields;
}

QString TRecordFields::ControlValue(const QWidget *control)
{
    // An amount is written from its number, because the displayed text carries thousands
    // separators.
    if (const auto *amount = qobject_cast<const TCurrencyEdit *>(control))
        return AmountText(amount->Value());
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *box = qobject_cast<const TvyComboBoxValue *>(control))
        return box->Value();
    if (const auto *book = qobject_cast<const TvyCustomComboBox *>(control))
        return book->Value();
    if (const auto *date = qobject_cast<const TvyfCommonCalendar *>(control))
        return vyDateToStr(date->DateTime());
    throw std::logic_error("a saved field needs an input control or its own value");
}
