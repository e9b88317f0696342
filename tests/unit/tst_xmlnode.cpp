// XmlNode reads pugixml's node records in place where the library is the one they were written
// against, and goes through the library's accessors elsewhere: either way every accessor must
// answer as the library's own does, on every kind of node, or the readers walk garbage.

#include <QtTest>

#include <pugixml.hpp>

#include "services/http/soap/XmlNode.h"

class TestXmlNode : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithPugixmlOnEveryNode_data();
    void agreesWithPugixmlOnEveryNode();
    void nullNodeAndAttribute_data();
    void nullNodeAndAttribute();

private:
    void compareDocument(bool inlineRecords, bool embedded);
};

namespace {

// Comments, processing instructions, the declaration and the doctype are left out of the tree by
// default, so without these flags such nodes would go uncompared. Escapes are not expanded, so the
// &amp; in the sample stays as written.
constexpr unsigned FLAGS = pugi::parse_cdata | pugi::parse_doctype | pugi::parse_eol | pugi::parse_wconv_attribute
    | pugi::parse_ws_pcdata_single | pugi::parse_fragment | pugi::parse_comments | pugi::parse_pi
    | pugi::parse_declaration;

template<class Node> void compare(pugi::xml_node expected, Node actual, int *seen)
{
    ++*seen;
    QCOMPARE(actual.key(), static_cast<const void *>(expected.internal_object()));
    QCOMPARE(int(actual.type()), int(expected.type()));
    QCOMPARE(QByteArray(actual.name()), QByteArray(expected.name()));
    QCOMPARE(QByteArray(actual.value()), QByteArray(expected.value()));
    QCOMPARE(actual.parent().key(), static_cast<const void *>(expected.parent().internal_object()));
    QCOMPARE(actual.nextSibling().key(), static_cast<const void *>(expected.next_sibling().internal_object()));
    QCOMPARE(pugi::xml_node(actual), expected);

    pugi::xml_attribute e = expected.first_attribute();
    auto a = actual.firstAttribute();
    for (; e; e = e.next_attribute(), a = a.nextAttribute()) {
        QVERIFY(a);
        QCOMPARE(QByteArray(a.name()), QByteArray(e.name()));
        QCOMPARE(QByteArray(a.value()), QByteArray(e.value()));
    }
    QVERIFY(!a);

    pugi::xml_node child = expected.first_child();
    Node c = actual.firstChild();
    for (; child; child = child.next_sibling(), c = c.nextSibling()) {
        QVERIFY(c);
        compare(child, c, seen);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(!c);
}

template<class Node> void checkNull()
{
    const Node none;
    QVERIFY(!none);
    QCOMPARE(int(none.type()), int(pugi::node_null));
    QCOMPARE(QByteArray(none.name()), QByteArray());
    QCOMPARE(QByteArray(none.value()), QByteArray());
    QVERIFY(!none.firstChild());
    QVERIFY(!none.nextSibling());
    QVERIFY(!none.parent());
    QVERIFY(!none.firstAttribute());
    QVERIFY(!pugi::xml_node(none));
    const decltype(none.firstAttribute()) noAttribute;
    QVERIFY(!noAttribute);
    QCOMPARE(QByteArray(noAttribute.name()), QByteArray());
    QVERIFY(!noAttribute.nextAttribute());
}

// The ways of reading a node this build has: the library's accessors always, the records in
// place where the library is the one they were written against.
void accessRows()
{
    QTest::addColumn<bool>("inlineRecords");
    QTest::newRow("public accessors") << false;
#if SKARNEL_XMLNODE_INLINE
    QTest::newRow("records read inline") << true;
#endif
}

// Calls f with a null node of the way the row names.
template<class F> void withAccess(bool inlineRecords, F f)
{
#if SKARNEL_XMLNODE_INLINE
    if (inlineRecords) {
        f(XmlNodeAccess::InlineNode());
        return;
    }
#else
    Q_UNUSED(inlineRecords);
#endif
    f(XmlNodeAccess::PublicNode());
}

} // namespace

void TestXmlNode::agreesWithPugixmlOnEveryNode_data()
{
    accessRows();
}

void TestXmlNode::agreesWithPugixmlOnEveryNode()
{
    QFETCH(bool, inlineRecords);
    // The readers parse with an element's first text as its value (parse_embed_pcdata): read
    // that way too, the values of elements are texts.
    for (const bool embedded : { false, true }) {
        compareDocument(inlineRecords, embedded);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestXmlNode::compareDocument(bool inlineRecords, bool embedded)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<!-- before -->"
                     "<r xmlns:p=\"urn:p\" a=\"1\" p:b=\"two  words\" c=\"\">"
                     "text<e/><![CDATA[raw <cdata>]]><?pi data?><!-- inside -->"
                     "<p:e x=\"y\">inner<deep><deeper z=\"&amp;\">last</deeper></deep></p:e>tail</r>"
                     "<second/>";
    pugi::xml_document doc;
    const unsigned flags = FLAGS | (embedded ? unsigned(pugi::parse_embed_pcdata) : 0u);
    QVERIFY(doc.load_buffer_inplace(xml.data(), size_t(xml.size()), flags, pugi::encoding_utf8));
    if (embedded)
        QCOMPARE(QByteArray(doc.document_element().value()), QByteArray("text"));
    int seen = 0;
    withAccess(inlineRecords, [&](auto none) { compare(doc, decltype(none)(doc), &seen); });
    if (QTest::currentTestFailed())
        return;
    // the document, the declaration, the doctype, the comment; r and its seven children, the three
    // below p:e and the two below those; the second root. Embedded, "text", "inner" and "last"
    // are the values of their elements.
    QCOMPARE(seen, embedded ? 14 : 17);
}

void TestXmlNode::nullNodeAndAttribute_data()
{
    accessRows();
}

void TestXmlNode::nullNodeAndAttribute()
{
    QFETCH(bool, inlineRecords);
    withAccess(inlineRecords, [](auto none) { checkNull<decltype(none)>(); });
}

QTEST_GUILESS_MAIN(TestXmlNode)
#include "tst_xmlnode.moc"
