#pragma once

// Date pickers: a date edit with a drop-down calendar in the short date form, and the picker
// with an optional tick box beside the date.

#include <QDateEdit>
#include <QDateTime>
#include <QString>

#include <functional>

class QCheckBox;

// Dates only. Program changes never fire OnChange; each change of the date by the user
// (typing, keys, the calendar) fires it once. Typing in the year (the box just entered or
// clicked there, or all of it selected) takes a whole date in one go: 20260901, 2026-09-01,
// 2026/9/1 or 2026.9.1, read when editing ends; a text that is no date is refused with a
// warning naming it, and the box keeps its date. Elsewhere a typed digit edits its section.
class TvyfCommonCalendar : public QDateEdit
{
    Q_OBJECT
public:
    explicit TvyfCommonCalendar(QWidget *parent = nullptr);

    static QString ShortDateFormat(); // "yyyy-MM-dd"

    // The shown date at midnight. An invalid DateTime keeps the shown date and calls
    // ShowNoDate; a valid one calls ShowDate.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime &dateTime);
    QDate Date() const { return date(); }
    void SetDate(const QDate &date);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);

    std::function<void()> OnChange;

    // The date a typed text names, in any of the forms above; invalid when it names none.
    static QDate ParseTypedDate(const QString &text);

Q_SIGNALS:
    void Changed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Program changes run inside; the date's change then is no user's.
    template <typename F>
    void programChange(F &&change)
    {
        const bool was = FProgram;
        FProgram = true;
        change();
        FProgram = was;
    }
    virtual void userChangedDate();
    virtual void ShowNoDate() {}
    virtual void ShowDate() {}
    void fireChange();

private:
    bool typeWholeDate(QKeyEvent *event);
    void showTyped();
    bool finishTyping();
    void showDateText();

    bool FProgram = false;
    bool FTyping = false;
    QString FTyped; // the whole date as typed so far
    QDate FDateBeforeTyping;
};

// With ShowCheckbox a tick box stands left of the date: unticked means "no date" (DateTime
// still holds the shown date). Ticking or unticking by the user fires OnChange; a user's
// change of the date ticks the box. Assigning a date ticks it too; assigning an invalid
// DateTime unticks the box and shows it, so a missing date is never shown as a real one.
class TvyfDateTimePicker : public TvyfCommonCalendar
{
    Q_OBJECT
public:
    explicit TvyfDateTimePicker(QWidget *parent = nullptr);

    bool ShowCheckbox() const { return FShowCheckbox; }
    // Hiding the box ticks it: a picker without a box always holds a date.
    void SetShowCheckbox(bool show);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);

    // The tick box (object name "CheckBox").
    QCheckBox *CheckBox() const { return FBox; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void userChangedDate() override;
    void ShowNoDate() override;
    void ShowDate() override;

private:
    void applyChecked(bool checked);
    void placeBox();

    QCheckBox *FBox = nullptr;
    bool FShowCheckbox = false;
    bool FChecked = true;
};
