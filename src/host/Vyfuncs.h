#pragma once

// Routines of the control package.

#include "TVariantList.h"
#include "Vydate.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVariant>

// The message box flags the program shows, with the Windows message box's values.
enum TMsgBoxFlags : int {
    mbError = 16,
    mbWarning = 48,
    mbInformation = 64,
    mbOkCancelQuestion = 289, // OK and Cancel, question icon, Cancel the default
};

// Message box through the message box seam; flags as TMsgBoxFlags. Returns 1 for OK, 2 for
// Cancel.
int vyMsgBox(const QString &text, const QString &caption, int flags);

QVariant IIF(bool condition, const QVariant &ifTrue, const QVariant &ifFalse);

// The parts of text between the separators, empty parts kept ("a,,b" -> "a", "", "b").
// An empty text gives no parts; an empty separator gives the whole text as one part.
QStringList StrToArray(const QString &text, const QString &separator);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

// Replaces the first occurrence of oldText, or every one with rfReplaceAll; rfIgnoreCase
// matches without case. An empty oldText leaves the text unchanged.
QString vyStrReplace(const QString &text, const QString &oldText, const QString &newText, TReplaceFlags flags);

// A plain decimal number: optional sign, digits, an optional '.' with digits ("-12.5", ".5",
// "3."); no blanks, exponent or thousands separators.
bool isNumeric(const QString &text);
