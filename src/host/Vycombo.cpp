/*
 * Presents the base combo's items as parallel text and code lists; adding an item copies the list
 * and hands the whole of it back.
 */
#include "Vycombo.h"

TvyCheckComboBox::TvyCheckComboBox(QWidget *parent)
    : TvyCustomComboBox(parent)
{
}

QStringList TvyCheckComboBox::Items() const
{
    QStringList texts;
    for (const Item &item : TvyCustomComboBox::Items())
        texts << item.Text;
    return texts;
}

QStringList TvyCheckComboBox::Values() const
{
    QStringList codes;
    for (const Item &item : TvyCustomComboBox::Items())
        codes << item.Code;
    return codes;
}

void TvyCheckComboBox::AddItem(const QString &text, const QString &value)
{
    QVector<Item> items = TvyCustomComboBox::Items();
    // The code is stored trimmed because assigning a Value text drops the blanks around each code.
    items.append({text, value.trimmed(), false});
    ReplaceItems(items);
}

void TvyCheckComboBox::Clear()
{
    CloseUp();
    ReplaceItems({});
    SetCurrentRow(-1);
}
