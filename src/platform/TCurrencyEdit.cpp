#include "TCurrencyEdit.h"

#include "DecimalText.h"
#include "FormatFloat.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

// QLineEdit's own length limit stays at its default: it would cut what is typed or shown.
TCurrencyEdit::TCurrencyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetDecimalPlaces(decimalPlaces_);
    connect(this, &QLineEdit::textEdited, this, [this] {
        refused_ = false;
        if (formatOnEditing_)
            regroup();
    });
    showValue();
}

double TCurrencyEdit::Value() const
{
    double typed = 0;
    if (isModified() && InputFault() == TInputFault::None && parse(text(), typed))
        return typed;
    return value_;
}

TCurrencyEdit::TInputFault TCurrencyEdit::InputFault() const
{
    if (!isModified())
        return TInputFault::None;
    if (TooLong())
        return TInputFault::TooLong;
    QString digits = text();
    digits.remove(QLatin1Char(',')).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0 && digits.size() - point - 1 > decimalPlaces_)
        return TInputFault::TooManyDecimals;
    QString whole = point < 0 ? digits : digits.left(point);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > MaxIntegerDigits)
        return TInputFault::TooManyDigits;
    double typed = 0;
    if (!parse(text(), typed))
        return TInputFault::NotANumber;
    return InRange(typed) ? TInputFault::None : TInputFault::OutOfRange;
}

void TCurrencyEdit::SetValue(double value)
{
    value_ = value;
    refused_ = false;
    showValue();
}

void TCurrencyEdit::SetDisplayFormat(const QString &format)
{
    displayFormat_ = format;
    showValue();
}

void TCurrencyEdit::SetMaxLength(int length)
{
    maxLength_ = qMax(0, length);
}

void TCurrencyEdit::SetFormatOnEditing(bool on)
{
    formatOnEditing_ = on;
    showValue();
}

void TCurrencyEdit::SetDecimalPlaces(int places)
{
    decimalPlaces_ = qMax(0, places);
    // Thousands separators may be typed; they are dropped when the text is read. Decimals
    // beyond the places get in, to be refused with a word (InputFault).
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*(\\.[0-9]*)?")), this));
    showValue();
}

bool TCurrencyEdit::InRange(double value) const
{
    if (minValue_ == 0 && maxValue_ == 0)
        return true;
    return value >= minValue_ && value <= maxValue_;
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!formatOnEditing_ && !refused_)
        setText(editText());
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
    if (!refused_)
        showValue();
}

void TCurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commit();
    QLineEdit::keyPressEvent(event);
}

void TCurrencyEdit::commit()
{
    if (!isModified() || refused_)
        return;
    double typed = 0;
    const bool valid = parse(text(), typed);
    if (InputFault() != TInputFault::None) {
        // The text stays as typed: the user corrects it rather than types it again.
        refused_ = true;
        refusedValue_ = valid ? typed : qQNaN();
        Q_EMIT rangeError(refusedValue_);
        if (OnRangeError)
            OnRangeError(this, refusedValue_);
        return;
    }
    const bool changed = typed != value_;
    if (changed)
        value_ = typed;
    showValue();
    if (changed) {
        Q_EMIT valueChanged(value_);
        if (OnChange)
            OnChange(this);
    }
}

void TCurrencyEdit::showValue()
{
    const bool plain = hasFocus() && !formatOnEditing_;
    setText(plain ? editText() : FormatFloat(displayFormat_, value_));
}

// Puts the thousands separators back where they belong after each key, keeping the caret
// behind the same digit.
void TCurrencyEdit::regroup()
{
    const QString typed = text();
    const int digitsBeforeCaret = int(typed.left(cursorPosition()).remove(QLatin1Char(',')).size());
    const qsizetype point = typed.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? typed : typed.left(point);
    const QString rest = point < 0 ? QString() : typed.mid(point);
    whole.remove(QLatin1Char(','));
    const bool minus = whole.startsWith(QLatin1Char('-'));
    if (minus)
        whole.remove(0, 1);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    const QString grouped = (minus ? QStringLiteral("-") : QString()) + whole + rest;
    if (grouped == typed)
        return;
    setText(grouped);
    setModified(true); // setText cleared it; the text is still the user's
    int caret = 0;
    for (int seen = 0; caret < grouped.size() && seen < digitsBeforeCaret; ++caret)
        seen += grouped[caret] != QLatin1Char(',') ? 1 : 0;
    setCursorPosition(caret);
}

QString TCurrencyEdit::editText() const
{
    QString text = QString::number(value_, 'f', decimalPlaces_);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Decimal text, '.' as the point, thousands separators ignored; an empty text is 0. Read in
// the C locale so the nearest double to the typed decimal comes back whatever the user's locale.
bool TCurrencyEdit::parse(const QString &text, double &value) const
{
    QString digits = text;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (digits.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = IsDecimalText(digits) ? QLocale::c().toDouble(digits, &ok) : 0;
    return ok;
}
