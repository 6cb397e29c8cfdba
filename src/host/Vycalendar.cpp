/*
 * Date edits that tell the user's changes from the program's, and a variant whose tick says
 * whether the date counts. The dateChanged handler stays quiet while a program change runs and
 * otherwise calls a virtual hook; the base only fires the change there, while the picker ticks its
 * box first. Assigned dates go through two more hooks, which do nothing in the base and set the
 * tick in the picker.
 */
#include "Vycalendar.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

TvyfCommonCalendar::TvyfCommonCalendar(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(ShortDateFormat());
    connect(this, &QDateEdit::dateChanged, this, [this] {
        // setDate emits dateChanged before it returns, so the flag raised by programChange is
        // still up here. Calling the inherited setDate directly bypasses the flag and counts as a
        // user's change.
        if (!FProgram)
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
    const bool opensCalendar = event->key() == Qt::Key_F4
        || ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up));
    if (isReadOnly() && opensCalendar)
        event->ignore();
    else
        QDateEdit::keyPressEvent(event);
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
