/*
 * Checks TXMLOperator by comparing its output character for character, by reading written values
 * back with pugixml, and by feeding it input it must refuse. The exact-text cases are a parameter
 * table run through one test body. Refused calls must throw std::invalid_argument and leave the
 * document as it was.
 */
#include "QtPrinters.h"
#include "Vyxmloperate.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <stdexcept>

namespace {

// One SetElement call: the document before, the element path from the root (empty for the root
// itself), names and values paired by position, and the exact text after.
struct SetCase
{
    const char *start;
    const char *path;
    QStringList names;
    QStringList values;
    const char *expected;
};

class XmlOperatorSet : public ::testing::TestWithParam<SetCase>
{
};

TEST_P(XmlOperatorSet, WritesExactText)
{
    const SetCase &c = GetParam();
    TXMLOperator xml(QString::fromUtf8(c.start));
    xml.SetElement(QString::fromUtf8(c.path), c.names, c.values);
    EXPECT_EQ(xml.XML(), QString::fromUtf8(c.expected));
}

// Beyond the escaping, the cases show that the XML declaration and outer line breaks are not
// written back, that missing elements on a path are created, that the first of several equal
// siblings is the one changed, and that CDATA and child text survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlOperatorSet,
    ::testing::Values(
        SetCase{"<param/>", "", {"ZTBH", "StartDate", "EndDate"}, {"1,2", "2024-01-01", "2024-01-31"},
                R"(<param ZTBH="1,2" StartDate="2024-01-01" EndDate="2024-01-31"/>)"},
        // Replacing keeps the attribute's place; new ones go to the end in the given order.
        SetCase{R"(<Param A="1" B="2"/>)", "", {"C", "A", "B"}, {"3", "9", ""}, R"(<Param A="9" B="" C="3"/>)"},
        // Escaping is pugixml's; a value that looks like a tag end stays as it is.
        SetCase{"<param/>", "", {"v", "w"}, {"A&B<\"中文'>", "x /> y"},
                R"(<param v="A&amp;B&lt;&quot;中文'>" w="x /> y"/>)"},
        SetCase{"<param/>", "", {"t"}, {"a\tb\nc"}, R"(<param t="a&#09;b&#10;c"/>)"},
        SetCase{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<param/>\n", "", {"a"}, {"1"}, R"(<param a="1"/>)"},
        SetCase{"<Params/>", "Rows/Row", {"a"}, {"1"}, R"(<Params><Rows><Row a="1"/></Rows></Params>)"},
        SetCase{R"(<p><r x="1"/><r x="2"/></p>)", "r", {"y"}, {"2"}, R"(<p><r x="1" y="2"/><r x="2"/></p>)"},
        SetCase{"<p><![CDATA[a />b]]><q>t &gt; u</q></p>", "", {"a"}, {"1"},
                R"(<p a="1"><![CDATA[a />b]]><q>t &gt; u</q></p>)"},
        SetCase{"<param/>", "", {}, {}, "<param/>"}));

TEST(XmlOperator, ValuesReadBackUnchanged)
{
    // Line breaks and tabs come back only if written as character references: a parser turns raw
    // ones inside an attribute into spaces.
    const QStringList values = {QStringLiteral("O'Brien & \"Sons\" <Ltd>"), QStringLiteral("换行\r\n制表\t"),
                                QStringLiteral(" lead and trail ")};
    TXMLOperator xml(QStringLiteral("<param/>"));
    xml.SetElement(QString(), {"a", "b", "c"}, values);

    pugi::xml_document doc;
    const QByteArray text = xml.XML().toUtf8();
    ASSERT_TRUE(doc.load_buffer(text.constData(), std::size_t(text.size())));
    const char *names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QString::fromUtf8(doc.document_element().attribute(names[i]).value()), values[i]) << names[i];
}

TEST(XmlOperator, RejectsBadInput)
{
    // Blank text, an unclosed tag, two roots and an unquoted attribute are all refused by the
    // constructor.
    for (const char *text : {"", "   ", "<param>", "not xml", "<a/><b/>", "<a b=1/>"})
        EXPECT_THROW(TXMLOperator(QString::fromUtf8(text)), std::invalid_argument) << text;

    TXMLOperator xml(QStringLiteral("<param/>"));
    EXPECT_THROW(xml.SetElement(QString(), {"a", "b"}, {"1"}), std::invalid_argument);
    // These would break the tag or are no XML names: a name cannot be empty, hold a space, or
    // start with a digit, hyphen or dot.
    for (const char *name : {"", "a b", "a\"b", "a=b", "a>", "1a", "-a", ".a"})
        EXPECT_THROW(xml.SetElement(QString(), {QString::fromUtf8(name)}, {"1"}), std::invalid_argument) << name;
    // The first three contain an empty step. An empty path as a whole is allowed and means the
    // root.
    for (const char *path : {"/", "a//b", "a/", "a b"})
        EXPECT_THROW(xml.SetElement(QString::fromUtf8(path), {"x"}, {"1"}), std::invalid_argument) << path;
    EXPECT_THROW(xml.SetElement(QString(), {"a"}, {QStringLiteral("a") + QChar(0) + u'b'}), std::invalid_argument)
        << "a value cut short at U+0000";
    // The same object took all the refused SetElement calls above, so this one check covers them
    // together.
    EXPECT_EQ(xml.XML(), QStringLiteral("<param/>")) << "a refused call changes nothing";
}

} // namespace
