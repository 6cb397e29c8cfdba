#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

// A money edit. The program sets Value silently; the user's input is parsed as decimal text
// when editing ends (focus out or Enter). Input outside MinValue..MaxValue, or no number, is
// refused: the value stays as it was, the typed text stays for the user to correct, and
// rangeError tells (with NaN for no number). Both bounds 0 = unbounded.
// Typed text longer than MaxLength (0 = no limit) is refused the same way (TooLong), never
// cut: a dropped digit would save another amount without a word. A value the program sets,
// and its formatted form, are always shown whole. With FormatOnEditing the text keeps its
// thousands separators while the user types, and they count towards MaxLength. More decimals
// than DecimalPlaces, or more than MaxIntegerDigits before the point, are typed and then
// refused the same way: a key that silently did nothing would leave the user guessing.
class TCurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Why the user's text is refused, in the order it is judged.
    enum class TInputFault { None, TooLong, TooManyDecimals, TooManyDigits, NotANumber, OutOfRange };
    static constexpr int MaxIntegerDigits = 15;

    explicit TCurrencyEdit(QWidget *parent = nullptr);

    // While the user edits, the value of the text typed so far when it is valid and in range.
    double Value() const;
    void SetValue(double value);

    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString &format);
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool FormatOnEditing() const { return formatOnEditing_; }
    void SetFormatOnEditing(bool on);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int places);

    bool InRange(double value) const;
    // The user's text has more characters than MaxLength allows.
    bool TooLong() const { return maxLength_ > 0 && isModified() && text().size() > maxLength_; }
    // What is wrong with the user's text; None for a program's value.
    TInputFault InputFault() const;
    // The shown text is input that was refused and not corrected since.
    bool HasRefusedInput() const { return refused_; }
    // What that input reads as: the out-of-range amount, NaN when it is no number.
    double RefusedValue() const { return refusedValue_; }

    // Called with the edit after the user changed the value.
    std::function<void(TCurrencyEdit *)> OnChange;
    // Called with the refused input's value, NaN when it is no number.
    std::function<void(TCurrencyEdit *, double refused)> OnRangeError;

Q_SIGNALS:
    void valueChanged(double value);
    void rangeError(double refused);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void commit();
    void showValue();
    void regroup();
    QString editText() const;
    bool parse(const QString &text, double &value) const;

    double value_ = 0;
    double minValue_ = 0;
    double maxValue_ = 0;
    QString displayFormat_ = QStringLiteral(",0.00;-,0.00");
    int decimalPlaces_ = 2;
    int maxLength_ = 0;
    bool formatOnEditing_ = false;
    bool refused_ = false;
    double refusedValue_ = 0;
};
