// Parameter documents: the first line is the document, the second the element path, then
// lines of name and value. Whatever is accepted gives a document that reads back with the
// values set.

#include "FuzzCheck.h"
#include "Vyxmloperate.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

pugi::xml_node elementAt(const pugi::xml_document &doc, const QString &path)
{
    pugi::xml_node element = doc.document_element();
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        element = element.child(step.toUtf8().constData());
    return element;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QLatin1Char('\n'));
    const QString path = lines.value(1);
    QStringList names, values;
    for (qsizetype i = 2; i + 1 < lines.size(); i += 2)
        names << lines[i], values << lines[i + 1];
    try {
        TXMLOperator xml(lines.value(0));
        xml.SetElement(path, names, values);
        const QString text = xml.XML();
        FUZZ_CHECK(TXMLOperator(text).XML() == text);
        pugi::xml_document doc;
        const QByteArray bytes = text.toUtf8();
        FUZZ_CHECK(doc.load_buffer(bytes.constData(), std::size_t(bytes.size())));
        const pugi::xml_node element = elementAt(doc, path);
        FUZZ_CHECK(element);
        // A name given twice keeps its last value.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.lastIndexOf(names[i]) == i)
                FUZZ_CHECK(QString::fromUtf8(element.attribute(names[i].toUtf8().constData()).value()) == values[i]);
        }
    } catch (const std::invalid_argument &) {
    }
    return 0;
}
