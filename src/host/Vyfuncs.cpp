/*
 * Stateless one-step helpers for messages, values and text; the message box and the number test
 * are handed on to other units.
 */
#include "Vyfuncs.h"

#include "DecimalText.h"
#include "HostSeams.h"

int vyMsgBox(const QString &text, const QString &caption, int flags)
{
    return Seams::ShowMessageBox(text, caption, flags);
}

// Both values are worked out before the call, whichever is returned, so neither argument may rely
// on the condition holding.
QVariant IIF(bool condition, const QVariant &ifTrue, const QVariant &ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

QStringList StrToArray(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

QString vyStrReplace(const QString &text, const QString &oldText, const QString &newText, TReplaceFlags flags)
{
    if (oldText.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = flags.testFlag(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags.testFlag(rfReplaceAll))
        return QString(text).replace(oldText, newText, cs);
    const qsizetype at = text.indexOf(oldText, 0, cs);
    // Replacing "-" by "+" in "a-b-c" finds at = 1 and gives "a+b-c".
    return at < 0 ? text : QString(text).replace(at, oldText.size(), newText);
}

bool isNumeric(const QString &text)
{
    return IsDecimalText(text);
}
