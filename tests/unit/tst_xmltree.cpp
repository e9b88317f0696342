// The parser under the SOAP and WSDL readers: the tree it makes of every construct a reply may
// hold (text as an element's value or as nodes of its own, white space, line ends, CDATA, what is
// passed over), and where it stops on markup that is not well-formed, or on a document that ends
// too soon.

#include <QtTest>

#include "services/http/soap/XmlTree.h"

class TestXmlTree : public QObject
{
    Q_OBJECT

private slots:
    void treeOfEveryConstruct_data();
    void treeOfEveryConstruct();
    void stopsWhereTheMarkupIsWrong_data();
    void stopsWhereTheMarkupIsWrong();
    void handlesWalkTheTree();
};

namespace {

// A node as text: E(name attr=value ...)"value"[children], T"text", C"cdata".
QByteArray dump(XmlNode n)
{
    QByteArray out;
    switch (n.type()) {
    case XmlType::Element:
        out += "E(" + QByteArray(n.name());
        for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute())
            out += ' ' + QByteArray(a.name()) + '=' + QByteArray(a.value());
        out += ')';
        if (*n.value())
            out += '"' + QByteArray(n.value()) + '"';
        break;
    case XmlType::Text:
        out += 'T';
        break;
    case XmlType::CData:
        out += 'C';
        break;
    default:
        break;
    }
    if (n.type() == XmlType::Text || n.type() == XmlType::CData)
        out += '"' + QByteArray(n.value()) + '"';
    if (XmlNode child = n.firstChild()) {
        out += '[';
        for (; child; child = child.nextSibling())
            out += dump(child) + (child.nextSibling() ? "," : "");
        out += ']';
    }
    return out;
}

// The document's children, as dump() writes them.
QByteArray parsed(QByteArray xml, XmlTree::Result *result = nullptr)
{
    XmlTree tree;
    const XmlTree::Result r = tree.parse(xml.data(), size_t(xml.size()));
    if (result)
        *result = r;
    QByteArray out;
    for (XmlNode n = tree.document().firstChild(); n; n = n.nextSibling())
        out += dump(n) + (n.nextSibling() ? "," : "");
    return out;
}

} // namespace

void TestXmlTree::treeOfEveryConstruct_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("tree");
    // clang-format off
    QTest::newRow("elements and attributes")
        << QByteArray("<r a=\"1\" b='two words' c=\"\"><e/><f x=\"y\">v</f></r>")
        << QByteArray("E(r a=1 b=two words c=)[E(e),E(f x=y)\"v\"]");
    QTest::newRow("white space inside tags")
        << QByteArray("<a  b = \"1\"\n\tc='2' ></a ><d />")
        << QByteArray("E(a b=1 c=2),E(d)");
    QTest::newRow("first text is the value, later text its own node")
        << QByteArray("<a>x<b/>y<c>z</c>w</a>")
        << QByteArray("E(a)\"x\"[E(b),T\"y\",E(c)\"z\",T\"w\"]");
    QTest::newRow("CDATA is a node, text after it too")
        << QByteArray("<a><![CDATA[<b>&amp;]]>c</a>")
        << QByteArray("E(a)[C\"<b>&amp;\",T\"c\"]");
    QTest::newRow("text, then CDATA")
        << QByteArray("<a>x<![CDATA[y]]></a>")
        << QByteArray("E(a)\"x\"[C\"y\"]");
    QTest::newRow("white space between elements goes")
        << QByteArray("<a>\n  <b/>\n  <c> </c>\n</a>\n")
        << QByteArray("E(a)[E(b),E(c)\" \"]");
    QTest::newRow("white space alone in an element stays")
        << QByteArray("<a>  </a>") << QByteArray("E(a)\"  \"");
    QTest::newRow("comments, processing instructions, the declaration passed over")
        << QByteArray("<?xml version=\"1.0\"?><!-- c --><a><!-- <b/> -->t<?pi <x/> ?>u</a><!---->")
        << QByteArray("E(a)\"t\"[T\"u\"]");
    QTest::newRow("line ends in text and CDATA")
        << QByteArray("<a>x\r\ny\rz\n<![CDATA[1\r\n2]]></a>")
        << QByteArray("E(a)\"x\ny\nz\n\"[C\"1\n2\"]");
    QTest::newRow("white space in attribute values")
        << QByteArray("<a b=\"1\t2\r\n3\n4\r5\"/>") << QByteArray("E(a b=1 2 3 4 5)");
    QTest::newRow("references left as they are")
        << QByteArray("<a b=\"&amp;&#60;\">&lt;&unknown;</a>")
        << QByteArray("E(a b=&amp;&#60;)\"&lt;&unknown;\"");
    QTest::newRow("a quote of the other kind in a value")
        << QByteArray("<a b=\"it's\" c='say \"x\"'/>") << QByteArray("E(a b=it's c=say \"x\")");
    QTest::newRow("prefixes, dots, dashes and UTF-8 in names")
        << QByteArray("<p:a-b.c xmlns:p=\"urn:p\"><\xC3\xA9l\xC3\xA9ment/></p:a-b.c>")
        << QByteArray("E(p:a-b.c xmlns:p=urn:p)[E(\xC3\xA9l\xC3\xA9ment)]");
    QTest::newRow("text and roots outside the root, for the readers to refuse")
        << QByteArray("lead<a/>tail<b/>") << QByteArray("T\"lead\",E(a),T\"tail\",E(b)");
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    // clang-format on
}

void TestXmlTree::treeOfEveryConstruct()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, tree);
    XmlTree::Result result;
    QCOMPARE(parsed(xml, &result), tree);
    QVERIFY2(result.ok, result.description);
    QVERIFY(!result.doctype);
}

void TestXmlTree::stopsWhereTheMarkupIsWrong_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("endOfInput");
    QTest::addColumn<int>("offset"); // -1: the end
    // clang-format off
    QTest::newRow("end tag of another element") << QByteArray("<a><b></a>") << false << 8;
    QTest::newRow("end tag longer than the start") << QByteArray("<a></ab>") << false << 5;
    QTest::newRow("end tag without a start") << QByteArray("</a>") << false << 0;
    QTest::newRow("end tag not closed by '>'") << QByteArray("<a></a b>") << false << 7;
    QTest::newRow("value without quotes") << QByteArray("<a b=1/>") << false << 5;
    QTest::newRow("attribute without value") << QByteArray("<a b/>") << false << 4;
    QTest::newRow("attributes run together") << QByteArray("<a b=\"1\"c=\"2\"/>") << false << 8;
    QTest::newRow("space after '<'") << QByteArray("< a/>") << false << 1;
    QTest::newRow("'/' apart from '>'") << QByteArray("<a/ >") << false << 3;
    QTest::newRow("unknown markup") << QByteArray("<a><!ELEMENT a></a>") << false << 3;
    QTest::newRow("processing instruction without a name") << QByteArray("<a><? x ?></a>") << false << 5;
    QTest::newRow("element not closed") << QByteArray("<a><b>text") << true << -1;
    QTest::newRow("start tag cut") << QByteArray("<a b=\"1\"") << true << -1;
    QTest::newRow("attribute value cut") << QByteArray("<a b=\"1></a>") << true << -1;
    QTest::newRow("comment cut") << QByteArray("<a><!-- x</a>") << true << -1;
    QTest::newRow("CDATA cut") << QByteArray("<a><![CDATA[x]]</a>") << true << -1;
    QTest::newRow("processing instruction cut") << QByteArray("<a><?pi x</a>") << true << -1;
    QTest::newRow("'<' at the end") << QByteArray("<a/><") << true << -1;
    // clang-format on
}

void TestXmlTree::stopsWhereTheMarkupIsWrong()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, endOfInput);
    QFETCH(int, offset);
    const qsizetype size = xml.size();
    XmlTree::Result result;
    parsed(xml, &result);
    QVERIFY(!result.ok);
    QVERIFY(*result.description);
    QCOMPARE(result.endOfInput, endOfInput);
    QCOMPARE(qsizetype(result.offset), offset < 0 ? size : offset);

    // A document type declaration ends the parse where it stands, whatever follows: the readers
    // refuse it.
    for (const QByteArray &doctype :
        { QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"), QByteArray("<a><!DOCTYPE a></a>") }) {
        parsed(doctype, &result);
        QVERIFY(result.ok);
        QVERIFY(result.doctype);
    }
}

void TestXmlTree::handlesWalkTheTree()
{
    QByteArray xml("<r><a k=\"1\" l=\"2\"><b/></a>t<c/></r>");
    XmlTree tree;
    QVERIFY(tree.parse(xml.data(), size_t(xml.size())).ok);
    const XmlNode r = tree.documentElement();
    QCOMPARE(QByteArray(r.name()), QByteArray("r"));
    QCOMPARE(r.parent(), tree.document());
    QVERIFY(!tree.document().parent());
    const XmlNode a = r.firstChild();
    const XmlNode b = a.firstChild();
    QCOMPARE(b.parent(), a);
    QVERIFY(!b.firstChild());
    QVERIFY(!b.nextSibling());
    QVERIFY(!b.firstAttribute());
    const XmlNode t = a.nextSibling();
    QCOMPARE(t.type(), XmlType::Text);
    QCOMPARE(t.nextSibling().parent(), r);
    QVERIFY(!t.nextSibling().nextSibling());
    const XmlAttribute k = a.firstAttribute();
    QCOMPARE(QByteArray(k.nextAttribute().name()), QByteArray("l"));
    QVERIFY(!k.nextAttribute().nextAttribute());
    QVERIFY(a.key() != b.key());
    QCOMPARE(a.key(), r.firstChild().key());
    // A null node and attribute answer, with "" for texts.
    const XmlNode none;
    QCOMPARE(none.type(), XmlType::Null);
    QCOMPARE(QByteArray(none.name()), QByteArray(""));
    QVERIFY(!none.firstChild() && !none.nextSibling() && !none.parent() && !none.firstAttribute());
    QCOMPARE(QByteArray(XmlAttribute().value()), QByteArray(""));
}

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
