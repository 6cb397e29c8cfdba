#pragma once

// The tick combo: a drop-down list with a tick per item.

#include "Vypubedit.h"

// Items (texts) and Values (codes) index by index. Value: the codes of the ticked items
// joined by commas, in item order; assigning such a text ticks exactly the listed codes
// (',' separates them and blanks around a code are dropped, so a code may hold blanks;
// unknown codes are ignored, "" ticks none).
class TvyCheckComboBox : public TvyCustomComboBox
{
    Q_OBJECT
public:
    explicit TvyCheckComboBox(QWidget *parent = nullptr);

    QStringList Items() const;
    QStringList Values() const;
    void AddItem(const QString &text, const QString &value); // unticked
    // Empties the box: items, values, ticks, item index and text.
    void Clear();

    // The list's current row (-1 none); it does not tick anything.
    int ItemIndex() const { return CurrentRow(); }
    void SetItemIndex(int index) { SetCurrentRow(index); }

    bool DropDownAutoWidth() const { return AutoWidth(); }
    void SetDropDownAutoWidth(bool on) { SetAutoWidth(on); }
};
