#pragma once

#include <QString>
#include <QStringView>

// Number formatting with the format characters the system uses: '0' a required digit, '#' an
// optional one, ',' before the point turns thousands separators on, '.' the decimal point,
// ';' starts the section for negative values (written with the absolute value; a value that
// rounds to zero is shown as zero); any other character is copied. A third section is not
// supported and is ignored. Rounding is half away from zero on the decimal value the user
// typed (2.675 gives "2.68" with two decimals).
// NaN and infinities give "NAN", "INF" and "-INF"; an empty format gives up to 15 significant
// digits.
QString FormatFloat(const QString &format, double value);

// The same for exact decimal text ("-1234.5678", as integer and BCD fields give it), so values
// with more digits than a double holds format without loss. Text that is not such a number is
// returned unchanged.
QString FormatDecimal(const QString &format, QStringView decimal);
