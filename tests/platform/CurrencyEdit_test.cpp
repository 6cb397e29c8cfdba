#include "TCurrencyEdit.h"

#include <QSignalSpy>

#include <cmath>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CurrencyEditTest : public ::testing::Test
{
protected:
    // Focus moves take effect only in an active window, so a failed wait aborts the setup and
    // gtest skips the test body. The focus starts on the other edit so that each test enters the
    // field itself.
    void SetUp() override
    {
        auto *layout = new QWidget(&window);
        edit = new TCurrencyEdit(layout);
        other = new TCurrencyEdit(layout);
        other->move(0, 40);
        edit->SetMaxLength(21);
        edit->SetMinValue(-99999999999.99);
        edit->SetMaxValue(99999999999.99);
        edit->OnChange = [this](TCurrencyEdit *) { ++changes; };
        edit->OnRangeError = [this](TCurrencyEdit *, double refused) { refusedValue = refused; };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }

    // Focus the edit, replace its text by typing, then leave it.
    void typeAndLeave(const QString &text)
    {
        // Clearing with Backspace makes an empty text a real input: the field is then left with
        // nothing in it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        other->setFocus();
    }

    // Owns both edits through the layout widget, so they are not deleted separately.
    QWidget window;
    TCurrencyEdit *edit = nullptr;
    TCurrencyEdit *other = nullptr;
    int changes = 0;
    double refusedValue = 0;
};

TEST_F(CurrencyEditTest, ProgramValueIsShownFormattedAndEmitsNothing)
{
    QSignalSpy spy(edit, &TCurrencyEdit::valueChanged);
    edit->SetValue(-1234567.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-1,234,567.50"));
    EXPECT_DOUBLE_EQ(edit->Value(), -1234567.5);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(changes, 0);
}

// Values are compared exactly, so the parser must yield the same double as the literal. Each case
// starts from 7, which no case types, so each must report exactly one change. In "0.1x2" the x is
// dropped and the 2 lands behind the 1, giving 0.12.
TEST_F(CurrencyEditTest, TypedInputIsParsedAsDecimalWhenEditingEnds)
{
    struct Case { QString typed; double value; QString shown; };
    const Case cases[] = {
        {QStringLiteral("1234.5"), 1234.5, QStringLiteral("1,234.50")},
        {QStringLiteral("1,234,567.89"), 1234567.89, QStringLiteral("1,234,567.89")},
        {QStringLiteral("-0.01"), -0.01, QStringLiteral("-0.01")},
        {QStringLiteral("99999999999.99"), 99999999999.99, QStringLiteral("99,999,999,999.99")},
        {QStringLiteral("12345678901.23"), 12345678901.23, QStringLiteral("12,345,678,901.23")},
        {QStringLiteral("0.1x2"), 0.12, QStringLiteral("0.12")}, // letters never get in
        {QString(), 0, QStringLiteral("0.00")},
    };
    for (const Case &c : cases) {
        edit->SetValue(7);
        changes = 0;
        QSignalSpy spy(edit, &TCurrencyEdit::valueChanged);
        typeAndLeave(c.typed);
        EXPECT_EQ(edit->Value(), c.value) << c.typed.toStdString();
        EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(spy.count(), 1) << c.typed.toStdString();
        EXPECT_EQ(changes, 1) << c.typed.toStdString();
    }
}

// The first two inputs are numbers just outside the bounds: 100000000000 exceeds 99999999999.99 by
// 0.01. The last two are no numbers at all and report NaN as the refused value.
TEST_F(CurrencyEditTest, RefusedInputKeepsTheValueAndTheTypedText)
{
    struct Case { QString typed; bool number; };
    for (const Case &c : {Case{QStringLiteral("100000000000"), true}, Case{QStringLiteral("-100000000000.00"), true},
                          Case{QStringLiteral("-"), false}, Case{QStringLiteral(",."), false}}) {
        edit->SetValue(500);
        QSignalSpy changed(edit, &TCurrencyEdit::valueChanged);
        QSignalSpy refused(edit, &TCurrencyEdit::rangeError);
        typeAndLeave(c.typed);
        EXPECT_EQ(edit->Value(), 500.0) << c.typed.toStdString();
        EXPECT_EQ(edit->text(), c.typed) << "the user corrects what he typed";
        EXPECT_TRUE(edit->HasRefusedInput());
        EXPECT_EQ(refused.count(), 1);
        EXPECT_EQ(std::isnan(refusedValue), !c.number) << c.typed.toStdString();
        EXPECT_EQ(changed.count(), 0);

        // Entering and leaving without an edit must not report the same refusal again.
        edit->setFocus();
        other->setFocus();
        EXPECT_EQ(refused.count(), 1) << "told once until corrected";
    }

    // The text is still ",." from the last case. Backspace removes the point and typing makes it
    // ",5", which reads as 5 because commas only group.
    edit->setFocus();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("5"));
    other->setFocus();
    EXPECT_FALSE(edit->HasRefusedInput());
    EXPECT_EQ(edit->Value(), 5.0);

    edit->SetMinValue(0);
    edit->SetMaxValue(0); // both 0: no bounds
    typeAndLeave(QStringLiteral("100000000000"));
    EXPECT_EQ(edit->Value(), 100000000000.0);
}

// By default the focused field shows the number without separators or padding zeros, so typing 6
// behind "1234.5" gives 1234.56. Return ends the editing and reports the change; leaving
// afterwards adds no second one.
TEST_F(CurrencyEditTest, EditingShowsPlainOrFormattedText)
{
    edit->SetValue(1234.5);
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5"));
    QTest::keyClicks(edit, QStringLiteral("6"));
    EXPECT_EQ(edit->Value(), 1234.56); // the typed text counts before editing ends
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(changes, 1);

    other->setFocus();
    edit->SetFormatOnEditing(true);
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("1,234.56"));
    // A read-only edit ignores the 9, so neither the value nor the change count moves.
    edit->SetReadOnly(true);
    QTest::keyClicks(edit, QStringLiteral("9"));
    other->setFocus();
    EXPECT_EQ(edit->Value(), 1234.56);
    EXPECT_EQ(changes, 1);
}

TEST_F(CurrencyEditTest, MaxLengthNeverCutsAShownValue)
{
    edit->SetMaxLength(10);
    edit->SetValue(1234567.89);
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567.89"));
    edit->SetValue(-12345678.5);
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("-12345678.5"));
    other->setFocus();
    EXPECT_EQ(edit->MaxLength(), 10);
}

// Typed text that does not fit is refused whole, never saved with a character dropped.
TEST_F(CurrencyEditTest, TypedTextLongerThanMaxLengthIsRefusedWhole)
{
    struct Case
    {
        int maxLength;
        bool grouped;
        QString typed;
        QString shown; // what the edit holds after leaving it
        bool refused;
    };
    const Case cases[] = {
        {10, false, QStringLiteral("1234567890"), QStringLiteral("1,234,567,890.00"), false},
        {10, false, QStringLiteral("12345678901"), QStringLiteral("12345678901"), true},
        {18, true, QStringLiteral("-999999999999.99"), QStringLiteral("-999,999,999,999.99"), true},
        {21, true, QStringLiteral("-999999999999.99"), QStringLiteral("-999,999,999,999.99"), false},
    };
    edit->SetMinValue(-999999999999.99);
    edit->SetMaxValue(999999999999.99);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in " + std::to_string(c.maxLength));
        edit->SetMaxLength(c.maxLength);
        edit->SetFormatOnEditing(c.grouped);
        edit->SetValue(5);
        refusedValue = 0;
        typeAndLeave(c.typed);
        EXPECT_EQ(edit->text(), c.shown) << "every typed character kept";
        EXPECT_EQ(edit->HasRefusedInput(), c.refused);
        EXPECT_EQ(edit->TooLong(), c.refused);
        EXPECT_EQ(edit->Value(), c.refused ? 5.0 : QString(c.shown).remove(u',').toDouble());
        EXPECT_EQ(refusedValue != 0, c.refused);
    }
}

// A third decimal or a sixteenth integer digit gets in and is refused with its reason, never
// dropped by the key.
TEST_F(CurrencyEditTest, TooManyDecimalsOrIntegerDigitsAreRefusedAsTyped)
{
    using Fault = TCurrencyEdit::TInputFault;
    struct Case
    {
        QString typed;
        Fault fault;
    };
    const Case cases[] = {
        {QStringLiteral("12.345"), Fault::TooManyDecimals},
        {QStringLiteral("-0.001"), Fault::TooManyDecimals},
        {QStringLiteral("1234567890123456"), Fault::TooManyDigits},
        {QStringLiteral("1,234,567,890,123,456.5"), Fault::TooManyDigits},
        {QStringLiteral("123456789012345"), Fault::None},
        {QStringLiteral("000000000000000012.3"), Fault::None}, // leading zeros are no digits of the amount
        {QStringLiteral("12.30"), Fault::None},
    };
    edit->SetMinValue(0);
    edit->SetMaxValue(0);
    edit->SetMaxLength(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        edit->SetValue(5);
        QSignalSpy refused(edit, &TCurrencyEdit::rangeError);
        typeAndLeave(c.typed);
        EXPECT_EQ(edit->HasRefusedInput(), c.fault != Fault::None);
        EXPECT_EQ(refused.count(), c.fault != Fault::None ? 1 : 0);
        if (c.fault != Fault::None) {
            EXPECT_EQ(edit->InputFault(), c.fault);
            EXPECT_EQ(edit->text(), c.typed) << "every typed character kept";
            EXPECT_EQ(edit->Value(), 5.0);
        } else {
            EXPECT_EQ(edit->Value(), QString(c.typed).remove(u',').toDouble());
        }
    }
    edit->SetDecimalPlaces(0);
    typeAndLeave(QStringLiteral("7.5"));
    EXPECT_EQ(edit->InputFault(), Fault::TooManyDecimals);
}

TEST_F(CurrencyEditTest, FormatOnEditingGroupsThousandsWhileTyping)
{
    edit->SetFormatOnEditing(true);
    edit->SetValue(0);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("-1234567"));
    EXPECT_EQ(edit->text(), QStringLiteral("-1,234,567"));
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());

    // A digit typed in the middle moves the separators; the caret stays behind it.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("-10,234,567"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral(".5"));
    EXPECT_EQ(edit->Value(), -10234567.5);

    other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("-10,234,567.50"));
    // Regrouping rewrites the text many times, yet the whole edit counts as one change.
    EXPECT_EQ(changes, 1);
}

} // namespace
