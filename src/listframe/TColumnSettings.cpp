/*
 * Turns a settings text into the fields it names in a single pass. Parse upper-cases the text,
 * splits it into items, cuts each at its equals sign and hands key and value to applyItem, which
 * picks the reader for that key. The readers return an empty optional for a value they can't read,
 * and that keeps a bad item from touching the result.
 */
#include "TColumnSettings.h"

#include <QStringList>

namespace {

// Items are ';'-separated when the text has a ';', else ','-separated; blanks also separate,
// as in the delimited text of a string list.
QStringList splitItems(const QString &text)
{
    // One ';' anywhere makes ',' an ordinary character, so "Title=A,B;Width=60" keeps the title
    // "A,B".
    const QChar delimiter = text.contains(u';') ? u';' : u',';
    QStringList items;
    QString current;
    for (const QChar c : text) {
        if (c == delimiter || c.isSpace()) {
            if (!current.isEmpty())
                items.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last item has no delimiter after it and is added here.
    if (!current.isEmpty())
        items.append(current);
    return items;
}

std::optional<int> readInteger(const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// True/false words or numbers, 0 meaning false.
std::optional<bool> readBoolean(const QString &value)
{
    if (value == u"TRUE")
        return true;
    if (value == u"FALSE")
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<bool>(number != 0.0) : std::nullopt;
}

std::optional<Qt::Alignment> readAlignment(const QString &value)
{
    // A match anywhere in the value counts, so a longer word that contains LEFT works too.
    if (value.contains(u"LEFT"))
        return Qt::AlignLeft;
    if (value.contains(u"RIGHT"))
        return Qt::AlignRight;
    if (value.contains(u"CENTER"))
        return Qt::AlignHCenter;
    return std::nullopt;
}

void applyItem(TColumnSettings &spec, const QString &key, const QString &value)
{
    if (key == u"WIDTH") {
        // A repeated key overwrites the earlier value, but only with a readable one:
        // "Width=60;Width=x" stays 60.
        if (const auto width = readInteger(value))
            spec.Width = width;
    } else if (key == u"TITLE") {
        spec.Title = value;
    } else if (key == u"ALIGNMENT" || key == u"ALIGN") {
        if (const auto alignment = readAlignment(value))
            spec.Alignment = alignment;
    } else if (key == u"WORDWRAP") {
        if (const auto on = readBoolean(value))
            spec.WordWrap = on;
    } else if (key == u"CHECKBOX" || key == u"CHECKBOXS") {
        if (const auto on = readBoolean(value))
            spec.Checkbox = on;
    } else if (key == u"AUTOWIDTH") {
        if (const auto on = readBoolean(value))
            spec.AutoWidth = on;
    } else if (key == u"INDEX") {
        if (const auto index = readInteger(value))
            spec.Index = index;
    }
}

} // namespace

TColumnSettings TColumnSettings::Parse(const QString &text)
{
    TColumnSettings spec;
    const QStringList items = splitItems(text.toUpper());
    for (const QString &item : items) {
        // The first equals sign splits the item, so a value may itself contain one.
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString value = item.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            applyItem(spec, item.left(equals).trimmed(), value);
    }
    return spec;
}
