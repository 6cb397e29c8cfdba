#pragma once

#include <QStringView>

// Plain decimal text, the form amounts take in documents and edits: an optional sign, ASCII
// digits with at most one '.', at least one digit ("-12.5", ".5", "3."); no blanks, exponent
// or thousands separators.
bool IsDecimalText(QStringView text);
