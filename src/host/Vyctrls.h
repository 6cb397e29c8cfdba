#pragma once

// The value combo: a drop-down list whose items carry a value.

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <functional>

class QCompleter;
class QStringListModel;
class QStyleOptionComboBox;
class QStylePainter;

// A drop-down painted as an input: its field in the palette's Base colour (white, or #F0F0F0
// once made read-only), the arrow as the style draws it. A style paints a plain list as a
// button otherwise, which looks the same read-only or not.
void DrawComboBoxAsInput(QStylePainter &painter, const QStyleOptionComboBox &option, const QWidget *widget);

// Items (captions) and Values, index by index, and a second pair of lists (Items2/Values2)
// that is the search list of the type-ahead filter (SetAutoFilter). ItemIndex -1 = nothing
// selected. Program changes never fire OnChange; a user's change of the selected item fires
// it once. Editable boxes (setEditable) keep their text equal to the selected item: when
// editing ends on a text that is no caption, the selected item's caption comes back.
class TvyComboBoxValue : public QComboBox
{
    Q_OBJECT
public:
    explicit TvyComboBoxValue(QWidget *parent = nullptr);

    void AddItemValue(const QString &caption, const QString &value);
    QStringList Items() const;
    QStringList Values() const;

    void AddItemValue2(const QString &caption, const QString &value);
    QStringList Items2() const { return FItems2; }
    QStringList Values2() const { return FValues2; }

    // Empties both pairs of lists, the selection and the text.
    void Clear();

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);

    // The selected item's value, "" when none is selected.
    QString Value() const;
    // Selects the first item with that value; none when no item has it.
    void SetValue(const QString &value);

    // No choice by the user (mouse, keys, wheel, typing); the program still may.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    // Type-ahead filter: the box becomes editable and what the user types drops down the
    // captions of Items2 that contain it (any case); picking one selects the item with its
    // value in Values2. Off: the box is a plain list again (if it was one).
    bool AutoFilter() const { return FAutoFilter; }
    void SetAutoFilter(bool on);

    std::function<void()> OnChange;

    void showPopup() override;

Q_SIGNALS:
    void Changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void report();
    void programSelect(int index);
    void completed(int row);
    void editingDone();
    void restoreCaption();

    QStringList FItems2;
    QStringList FValues2;
    bool FReadOnly = false;
    bool FAutoFilter = false;
    bool FEditableByFilter = false;
    int FReported = -1;
    QCompleter *FCompleter = nullptr;
    QStringListModel *FCompleterModel = nullptr;
};
