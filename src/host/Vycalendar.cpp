#include "Vycalendar.h"

#include "HostSeams.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>

TvyfCommonCalendar::TvyfCommonCalendar(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(ShortDateFormat());
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!FProgram && !FTyping)
            userChangedDate();
    });
}

QString TvyfCommonCalendar::ShortDateFormat()
{
    return QStringLiteral("yyyy-MM-dd");
}

QDateTime TvyfCommonCalendar::DateTime() const
{
    return QDateTime(date(), QTime(0, 0));
}

void TvyfCommonCalendar::SetDateTime(const QDateTime &dateTime)
{
    if (dateTime.isValid())
        SetDate(dateTime.date());
    else
        ShowNoDate();
}

void TvyfCommonCalendar::SetDate(const QDate &date)
{
    programChange([&] { setDate(date); });
    // Runs even when the date is the one already shown and no dateChanged came, so assigning it
    // again still ticks an unticked picker.
    ShowDate();
}

void TvyfCommonCalendar::SetReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
}

void TvyfCommonCalendar::mousePressEvent(QMouseEvent *event)
{
    // A read-only picker opens no calendar.
    if (isReadOnly())
        setFocus(Qt::MouseFocusReason);
    else
        QDateEdit::mousePressEvent(event);
}

void TvyfCommonCalendar::keyPressEvent(QKeyEvent *event)
{
    if (typeWholeDate(event))
        return;
    const bool opensCalendar = event->key() == Qt::Key_F4
        || ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up));
    if (isReadOnly() && opensCalendar)
        event->ignore();
    else
        QDateEdit::keyPressEvent(event);
}

void TvyfCommonCalendar::focusOutEvent(QFocusEvent *event)
{
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

QDate TvyfCommonCalendar::ParseTypedDate(const QString &text)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})\\z"));
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})\\z"));
    QRegularExpressionMatch match = compact.match(text);
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    match = separated.match(text);
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    return QDate();
}

// Digits and separators typed from the start of the text collect into one date; the keys that
// end editing read it, Backspace takes a character back and Escape drops what was typed.
bool TvyfCommonCalendar::typeWholeDate(QKeyEvent *event)
{
    if (isReadOnly() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString key = event->text();
    const bool dateCharacter = key.size() == 1 && (key.at(0).isDigit() || QStringLiteral("-/.").contains(key));
    if (!FTyping) {
        // In the first section (the year): where a click, Tab or a selection of all puts the user.
        const QLineEdit *edit = lineEdit();
        const bool atStart = edit->hasSelectedText() ? edit->selectionStart() == 0 : currentSectionIndex() == 0;
        if (!dateCharacter || !key.at(0).isDigit() || !atStart)
            return false;
        FTyping = true;
        FTyped.clear();
        FDateBeforeTyping = date();
    }
    if (dateCharacter) {
        constexpr int kLongestDate = 10;
        if (FTyped.size() < kLongestDate)
            FTyped += key;
        showTyped();
    } else if (event->key() == Qt::Key_Backspace) {
        FTyped.chop(1);
        showTyped();
    } else if (event->key() == Qt::Key_Escape) {
        FTyping = false;
        showDateText();
    } else if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // A whole date was typed: Tab leaves the box rather than walk its sections.
        if (finishTyping())
            QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab); // not the date edit's own, which walks sections
    } else {
        finishTyping();
        return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    }
    return true;
}

// Shown as typed; the spin box must not read a half-typed text as a date on the way.
void TvyfCommonCalendar::showTyped()
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(FTyped);
    lineEdit()->setCursorPosition(int(FTyped.size()));
}

// False when the typed text was refused: the box keeps its date and the user is back in it.
bool TvyfCommonCalendar::finishTyping()
{
    if (!FTyping)
        return true;
    FTyping = false;
    // The date edit may have read the half-typed text on its own meanwhile: what counts is
    // the date before the typing and the whole text typed.
    const QDate typed = ParseTypedDate(FTyped);
    const bool taken = typed.isValid() && typed >= minimumDate() && typed <= maximumDate();
    programChange([&] { setDate(taken ? typed : FDateBeforeTyping); });
    showDateText();
    if (taken) {
        if (typed != FDateBeforeTyping)
            userChangedDate(); // the user's change, told once
        return true;
    }
    Seams::ShowMessageBox(QStringLiteral("“%1”不是有效的日期，请按 20260901、2026-09-01 或 2026/9/1 的样子输入。").arg(FTyped),
                          window()->windowTitle(), 48);
    setFocus();
    selectAll();
    return false;
}

// Through the date edit's own path, so its sections match the text again; no change is told.
void TvyfCommonCalendar::showDateText()
{
    const QDate shown = date();
    programChange([&] {
        setDate(shown == maximumDate() ? shown.addDays(-1) : shown.addDays(1));
        setDate(shown);
        // Where the edit kept the typed text all the same, it must not read it later.
        const QString text = shown.toString(displayFormat());
        if (lineEdit()->text() != text)
            lineEdit()->setText(text);
    });
}

void TvyfCommonCalendar::userChangedDate()
{
    fireChange();
}

void TvyfCommonCalendar::fireChange()
{
    Q_EMIT Changed();
    if (OnChange)
        OnChange();
}

TvyfDateTimePicker::TvyfDateTimePicker(QWidget *parent)
    : TvyfCommonCalendar(parent)
{
    FBox = new QCheckBox(this);
    FBox->setObjectName(QStringLiteral("CheckBox"));
    FBox->setFocusPolicy(Qt::NoFocus);
    FBox->setChecked(true);
    FBox->hide();
    // clicked comes only from the user, not from setChecked, so applyChecked does not lead back
    // here.
    connect(FBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (ReadOnly()) {
            // The box has already flipped itself by now, so the tick held in FChecked is put back.
            FBox->setChecked(FChecked);
            return;
        }
        applyChecked(checked);
        fireChange();
    });
}

void TvyfDateTimePicker::SetShowCheckbox(bool show)
{
    FShowCheckbox = show;
    FBox->setVisible(show);
    if (!show)
        applyChecked(true);
    placeBox();
}

void TvyfDateTimePicker::SetChecked(bool checked)
{
    applyChecked(checked);
}

void TvyfDateTimePicker::applyChecked(bool checked)
{
    FChecked = checked;
    FBox->setChecked(checked);
    // An unticked date is shown grey: it is no value.
    QPalette palette;
    if (!checked)
        palette.setColor(QPalette::Text, this->palette().color(QPalette::Disabled, QPalette::Text));
    lineEdit()->setPalette(palette);
}

void TvyfDateTimePicker::ShowNoDate()
{
    // The box stays visible afterwards: a later valid date only ticks it.
    SetShowCheckbox(true);
    applyChecked(false);
}

void TvyfDateTimePicker::ShowDate()
{
    applyChecked(true);
}

void TvyfDateTimePicker::userChangedDate()
{
    // Ticked before firing, so a handler that reads Checked already sees the date as a value.
    if (!FChecked)
        applyChecked(true);
    fireChange();
}

void TvyfDateTimePicker::keyPressEvent(QKeyEvent *event)
{
    // The box takes no focus, so the space bar has to toggle the tick from here.
    if (FShowCheckbox && !ReadOnly() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        applyChecked(!FChecked);
        fireChange();
        return;
    }
    TvyfCommonCalendar::keyPressEvent(event);
}

void TvyfDateTimePicker::resizeEvent(QResizeEvent *event)
{
    TvyfCommonCalendar::resizeEvent(event);
    placeBox();
}

void TvyfDateTimePicker::placeBox()
{
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int margin = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2;
    FBox->setGeometry(margin, (height() - side) / 2, side, side);
    FBox->raise();
    // Keeps the text clear of the box: with a 16-pixel indicator and a 1-pixel frame the margin is
    // 3, the box covers x 3 to 18 and the text area starts 19 pixels further in.
    lineEdit()->setTextMargins(FShowCheckbox ? side + margin : 0, 0, 0, 0);
}
