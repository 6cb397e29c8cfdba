#pragma once

// Strict readers of the value texts that parameter documents carry, and the text forms the
// services store and answer with. A text that does not read is an error, never zero.

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class TValueText
{
public:
    // "yyyy-MM-dd", as the plug-in's date helper writes it.
    static std::optional<QDate> IsoDate(const QString &text);
    // "yyyyMMdd", as the opening flows and the contract details write it.
    static std::optional<QDate> CompactDate(const QString &text);

    // Plain decimal text ("-1234.5", "0", "12.30"), at most 15 significant digits and two
    // decimals once trailing zeros are dropped, as exact cents.
    static std::optional<qint64> Cents(const QString &text);
    // As Cents, or the text a money edit shows (",0.00;-,0.00": "-1,234.50"), whose
    // thousands separators must group by three.
    static std::optional<qint64> ShownCents(const QString &text);
    // "1234.50", "-0.05": the text a BCD field with scale 2 takes.
    static QString CentsText(qint64 cents);

    // A positive whole number ("12"), no sign, no blanks.
    static std::optional<qint64> PositiveId(const QString &text);

    // Account sets: "3" or "3,7" (blanks around numbers allowed); "-1" is the empty list.
    static std::optional<QVector<int>> AccountSets(const QString &text);

    // The dates a record may carry: none before the books of such business were kept, none
    // past what a contract can run to.
    static QDate FirstRecordDate() { return QDate(1990, 1, 1); }
    static QDate LastRecordDate() { return QDate(2099, 12, 31); }

    // Storage form of dates.
    static QString StoredDate(const QDate &date) { return date.toString(Qt::ISODate); }
};
