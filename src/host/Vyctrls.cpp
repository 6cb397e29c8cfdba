/*
 * Keeps a code behind each caption of a combo box and tells a user's choice apart from the
 * program's. Program selections go through programSelect, which notes the row in FReported without
 * telling anyone; user choices reach report from activated, the completer or editingDone, and it
 * speaks only when the row differs from FReported. With the auto filter on, a second list of
 * captions and values feeds the completer, and a picked row leads back to a main item by its
 * value.
 */
#include "Vyctrls.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

TvyComboBoxValue::TvyComboBoxValue(QWidget *parent)
    : QComboBox(parent)
{
    setMaxVisibleItems(16);
    setInsertPolicy(QComboBox::NoInsert);
    FCompleterModel = new QStringListModel(this);
    // activated comes only from the user (mouse, keys, wheel), and also when the choice did
    // not change; report() keeps it to real changes.
    connect(this, &QComboBox::activated, this, &TvyComboBoxValue::report);
}

void TvyComboBoxValue::AddItemValue(const QString &caption, const QString &value)
{
    const int before = currentIndex();
    addItem(caption, value);
    // A plain combo selects its first item by itself; the choice stays the program's.
    programSelect(before);
}

QStringList TvyComboBoxValue::Items() const
{
    QStringList captions;
    for (int i = 0; i < count(); ++i)
        captions << itemText(i);
    return captions;
}

QStringList TvyComboBoxValue::Values() const
{
    QStringList values;
    for (int i = 0; i < count(); ++i)
        values << itemData(i).toString();
    return values;
}

// The two lists grow together, so one row number fits both. The drop-down itself gains no item
// here.
void TvyComboBoxValue::AddItemValue2(const QString &caption, const QString &value)
{
    FItems2 << caption;
    FValues2 << value;
    FCompleterModel->setStringList(FItems2);
}

void TvyComboBoxValue::Clear()
{
    clear();
    FItems2.clear();
    FValues2.clear();
    FCompleterModel->setStringList({});
    // Brings FReported to -1 too, so it does not keep the row of a removed item.
    programSelect(-1);
}

void TvyComboBoxValue::SetItemIndex(int index)
{
    programSelect(index);
}

QString TvyComboBoxValue::Value() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : itemData(index).toString();
}

// An unknown code gives -1 from findData and so clears the choice; of items with equal codes the
// first wins.
void TvyComboBoxValue::SetValue(const QString &value)
{
    programSelect(findData(value));
}

void DrawComboBoxAsInput(QStylePainter &painter, const QStyleOptionComboBox &option, const QWidget *widget)
{
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        widget->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, widget);
    // Covers what the style drew in the field, so the label has to be drawn after it.
    painter.fillRect(field, option.palette.color(QPalette::Base));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// An editable box's line edit paints its own field.
void TvyComboBoxValue::paintEvent(QPaintEvent *event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    DrawComboBoxAsInput(painter, option, this);
}

void TvyComboBoxValue::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly);
    if (readOnly)
        hidePopup();
}

void TvyComboBoxValue::SetAutoFilter(bool on)
{
    if (on == FAutoFilter)
        return;
    FAutoFilter = on;
    // Switching editable on or off can disturb the choice; programSelect puts this row back at the
    // end without a report.
    const int index = currentIndex();
    if (on) {
        if (!isEditable()) {
            setEditable(true);
            // Remembered so that switching the filter off undoes only an edit field the filter
            // itself added.
            FEditableByFilter = true;
        }
        if (!FCompleter) {
            // Owned by the combo rather than by the line edit, so it outlives setEditable(false)
            // and is used again next time.
            FCompleter = new QCompleter(FCompleterModel, this);
            FCompleter->setFilterMode(Qt::MatchContains);
            FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
            FCompleter->setCompletionMode(QCompleter::PopupCompletion);
            FCompleter->setMaxVisibleItems(16);
            connect(FCompleter, qOverload<const QModelIndex &>(&QCompleter::activated), this,
                    [this](const QModelIndex &index) {
                        // The index counts rows of the filtered list: the first match shown may be
                        // row 5 of FItems2, hence the mapping back.
                        const auto *proxy = qobject_cast<QAbstractProxyModel *>(FCompleter->completionModel());
                        completed(proxy ? proxy->mapToSource(index).row() : -1);
                    });
        }
        setCompleter(FCompleter);
        // A line edit just created starts writable, so the read-only state is applied again.
        lineEdit()->setReadOnly(FReadOnly);
    } else {
        if (FEditableByFilter)
            setEditable(false);
        else if (lineEdit())
            setCompleter(nullptr);
        FEditableByFilter = false;
    }
    programSelect(index);
}

void TvyComboBoxValue::completed(int row)
{
    if (row < 0 || row >= FValues2.size())
        return;
    // A value with no item in the main list yields -1, which leaves nothing chosen and an empty
    // text.
    setCurrentIndex(findData(FValues2[row]));
    restoreCaption();
    report();
}

void TvyComboBoxValue::report()
{
    if (currentIndex() == FReported)
        return;
    // Set before the listeners run, so a handler that selects another row has its own FReported
    // kept.
    FReported = currentIndex();
    Q_EMIT Changed();
    if (OnChange)
        OnChange();
}

void TvyComboBoxValue::programSelect(int index)
{
    // Any row out of range means no choice: with 3 items, both 3 and -5 become -1.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    restoreCaption();
    FReported = currentIndex();
}

void TvyComboBoxValue::restoreCaption()
{
    if (lineEdit())
        lineEdit()->setText(currentIndex() < 0 ? QString() : itemText(currentIndex()));
}

void TvyComboBoxValue::editingDone()
{
    if (!lineEdit())
        return;
    const QString text = lineEdit()->text();
    // Leaving early also keeps the right one of two equal captions: with "A" at rows 0 and 3 and
    // row 3 current, findText would jump to 0.
    if (currentIndex() >= 0 && text == itemText(currentIndex()))
        return;
    const int match = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match >= 0)
        setCurrentIndex(match);
    // Text that matches no caption exactly, case included, gives way to the caption of the item
    // still chosen.
    restoreCaption();
    report();
}

void TvyComboBoxValue::showPopup()
{
    if (!FReadOnly)
        QComboBox::showPopup();
}

void TvyComboBoxValue::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (FReadOnly) {
        event->ignore();
        return;
    }
    if (lineEdit() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        editingDone();
        event->ignore(); // the dialog still sees Enter
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TvyComboBoxValue::wheelEvent(QWheelEvent *event)
{
    if (FReadOnly)
        event->ignore();
    else
        QComboBox::wheelEvent(event);
}

void TvyComboBoxValue::mousePressEvent(QMouseEvent *event)
{
    if (FReadOnly)
        setFocus(Qt::MouseFocusReason);
    else
        QComboBox::mousePressEvent(event);
}

// Finishing the edit while a popup holds the focus would replace half-typed filter text with the
// old caption.
void TvyComboBoxValue::focusOutEvent(QFocusEvent *event)
{
    // The drop-down and the completer's list take the focus only for a while.
    if (event->reason() != Qt::PopupFocusReason)
        editingDone();
    QComboBox::focusOutEvent(event);
}
