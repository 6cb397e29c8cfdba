#pragma once

// Builder of parameter documents on pugixml.
//
// XML() gives the document as compact text without an XML declaration or trailing newline,
// empty elements closed as "/>", attributes in document order, values escaped by pugixml:
//   TXMLOperator x("<param/>");
//   x.SetElement("", {"ZTBH", "HYBH"}, {"1,2", "A&B"});
//   x.XML() == R"(<param ZTBH="1,2" HYBH="A&amp;B"/>)"

#include <QString>
#include <QStringList>

#include <memory>

class TXMLOperator
{
public:
    // Throws std::invalid_argument with the parser's reason when the text is not a
    // well-formed document (an empty text included).
    explicit TXMLOperator(const QString &xml);
    ~TXMLOperator();
    TXMLOperator(const TXMLOperator &) = delete;
    TXMLOperator &operator=(const TXMLOperator &) = delete;

    // Sets names[i] = values[i] in the given order on one element: with an empty path the
    // document element; otherwise a '/'-separated path of child elements below the document
    // element ("Rows/Row"), each step taking the first child of that name and creating it when
    // missing. A new attribute is appended; an existing one keeps its position and gets the
    // new value. Throws std::invalid_argument when the lists differ in length, the path has
    // an empty or invalid step, a name is no XML name or a value holds U+0000.
    void SetElement(const QString &path, const QStringList &names, const QStringList &values);

    // The document element's attribute text; empty when it has none of that name.
    QString GetAttribute(const QString &name) const;

    QString XML() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
