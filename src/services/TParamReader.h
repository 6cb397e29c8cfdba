#pragma once

// A service's parameter document read strictly: one element whose attributes are the inputs.
// The element's name is the caller's; attribute names are taken exactly as the plug-in writes
// them, case included, so a misspelt one is refused rather than read as missing. A malformed
// document, an attribute the service does not know, a duplicate, a missing attribute or a
// value that does not read throws EServiceError naming the attribute.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class TParamReader
{
public:
    TParamReader(const QString &document, const QStringList &known);
    // Services without inputs: an empty text, or an element without attributes.
    static void RequireNoInputs(const QString &document);

    bool Has(const QString &name) const;
    QString Text(const QString &name) const; // required, exactly as sent
    QString OptionalText(const QString &name) const; // empty when absent
    // Text, refused when longer than the column's width or holding a control or invisible
    // formatting character (TSchema).
    QString Field(const QString &name, const char *column) const;

    qint64 Id(const QString &name) const;
    int AccountSet(const QString &name) const;
    QVector<int> AccountSets(const QString &name) const;
    QDate IsoDate(const QString &name) const;
    QDate CompactDate(const QString &name) const;
    // A record's own date (not a list's range), refused outside the business range.
    static QDate RecordDate(const QString &name, const QDate &date);
    qint64 Cents(const QString &name) const;
    // The value must be one of the codes.
    QString Code(const QString &name, const QStringList &codes) const;

    // Error texts shared with the readers of quoted values.
    static QString BadValue(const QString &name, const QString &value, const QString &what);

private:
    QMap<QString, QString> values_; // name as sent -> value
};
