#pragma once

#include <QString>
#include <QStringList>

// Values that the services take in SQL form and read back by a strict grammar.

// 'O''K': the text in single quotes, every quote inside doubled.
QString QuotedStr(const QString &text);

// The codes of a tick box's Value, each quoted: "A1,B2" gives 'A1' and 'B2'. Codes are split
// at commas only, as the box joins them, so a code holding blanks stays one code; empty
// parts are dropped.
QStringList QuotedCodes(const QString &codes);
