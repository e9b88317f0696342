// The parser under the SOAP and WSDL readers: the tree it makes of every construct a reply may
// hold (text as an element's value or as nodes of its own, white space, line ends, CDATA, what is
// passed over), and where it stops on markup that is not well-formed, or on a document that ends
// too soon. Then the parser with the reader's checks (SoapXmlReader) against Qt's own XML reader,
// document by document: the same verdict and, where both take it, the same tree; every cut of a
// reply; and documents made to cost time or memory, within bounds.

#include <QXmlStreamReader>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/http/soap/SoapXmlReader.h"
#include "services/http/soap/WsdlDefinition.h"
#include "services/http/soap/XmlTree.h"

#include "fuzz/XmlTreeForms.h"

// The slots up to handlesWalkTheTree() drive XmlTree alone, which accepts things a reply may not
// hold, such as two roots or unknown entities. The later ones go through SoapXmlReader or
// WsdlDefinition, where those are refused. A new case belongs with the layer that gives the
// verdict.
class TestXmlTree : public QObject
{
    Q_OBJECT

private slots:
    void treeOfEveryConstruct_data();
    void treeOfEveryConstruct();
    void stopsWhereTheMarkupIsWrong_data();
    void stopsWhereTheMarkupIsWrong();
    void handlesWalkTheTree();
    void agreesWithQtsReader_data();
    void agreesWithQtsReader();
    void everyCutOfAReplyIsTruncated_data();
    void everyCutOfAReplyIsTruncated();
    void hostileShapesStayLinear_data();
    void hostileShapesStayLinear();
    void aReplyAtTheCapFits();
};

namespace {

// A node as text: E(name attr=value ...)"value"[children], T"text", C"cdata".
QByteArray dump(XmlNode n)
{
    QByteArray out;
    // The switch writes the part that differs by type. A type not named here, such as the
    // document's, adds nothing of its own and shows just its children.
    switch (n.type()) {
    case XmlType::Element:
        out += "E(" + QByteArray(n.name());
        for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute())
            out += ' ' + QByteArray(a.name()) + '=' + QByteArray(a.value());
        out += ')';
        // An element without a value and one with an empty value both come out without quotes, so
        // <e/> and <e></e> give the same dump.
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
    // Text and CDATA nodes get their quotes even when empty, so an empty CDATA section still
    // shows, as C"".
    if (n.type() == XmlType::Text || n.type() == XmlType::CData)
        out += '"' + QByteArray(n.value()) + '"';
    // Children follow in brackets, each dumped by a call of its own: <a>x<b/>y</a> becomes
    // E(a)"x"[E(b),T"y"]. The recursion goes as deep as the document, which is fine for the short
    // ones used here.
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
    // The array was taken by value, and data() detaches it from any copy that shares its bytes.
    // Whatever the parser writes into the buffer, the caller's document stays as it was. The
    // buffer also outlives the walk below.
    const XmlTree::Result r = tree.parse(xml.data(), size_t(xml.size()));
    if (result)
        *result = r;
    QByteArray out;
    // The walk is made whether or not the parse succeeded, so the rows with faulty markup also
    // check that a half-built tree can be read to its end.
    for (XmlNode n = tree.document().firstChild(); n; n = n.nextSibling())
        out += dump(n) + (n.nextSibling() ? "," : "");
    return out;
}

} // namespace

// The expected text is what parsed() returns: the top-level nodes in dump() form, with commas
// between them. The rows hold documents that XmlTree must take without a fault.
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
    // The x stands before any child, so it becomes the value of a. The y and w come after a child
    // and become nodes, while z is the first text of c and so its value.
    QTest::newRow("first text is the value, later text its own node")
        << QByteArray("<a>x<b/>y<c>z</c>w</a>")
        << QByteArray("E(a)\"x\"[E(b),T\"y\",E(c)\"z\",T\"w\"]");
    // Once a CDATA node is there, the text after it can no longer be the element's value, so a has
    // none. The reference inside the section stays as written.
    QTest::newRow("CDATA is a node, text after it too")
        << QByteArray("<a><![CDATA[<b>&amp;]]>c</a>")
        << QByteArray("E(a)[C\"<b>&amp;\",T\"c\"]");
    QTest::newRow("text, then CDATA")
        << QByteArray("<a>x<![CDATA[y]]></a>")
        << QByteArray("E(a)\"x\"[C\"y\"]");
    // Blank text is dropped where an element has child elements, but the single space in c is
    // kept, as c holds nothing else.
    QTest::newRow("white space between elements goes")
        << QByteArray("<a>\n  <b/>\n  <c> </c>\n</a>\n")
        << QByteArray("E(a)[E(b),E(c)\" \"]");
    QTest::newRow("white space alone in an element stays")
        << QByteArray("<a>  </a>") << QByteArray("E(a)\"  \"");
    // None of these three elements has a child element, so their blanks are content. In b the
    // comment leaves no node but still splits the text: the first space is the value of b, the
    // second a text node.
    QTest::newRow("white space around CDATA and comments in a leaf is text")
        << QByteArray("<r><a> <![CDATA[x]]> </a><b> <!-- c --> </b><c>x<?pi?> </c></r>")
        << QByteArray("E(r)[E(a)\" \"[C\"x\",T\" \"],E(b)\" \"[T\" \"],E(c)\"x\"[T\" \"]]");
    QTest::newRow("the XML declaration in full")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes' ?>\n<a/>") << QByteArray("E(a)");
    // The sequence is forbidden in text alone. Here it stands in a value, a comment and an
    // instruction, and at the end the ']]' is text while the '>' is inside a CDATA section, so the
    // two never meet.
    QTest::newRow("']]>' where it is no CDATA end")
        << QByteArray("<a b=\"]]>\"><!-- ]]> --><?pi ]]>?>]]<![CDATA[>]]></a>")
        << QByteArray("E(a b=]]>)\"]]\"[C\">\"]");
    // The literals are split before the b because it is a hexadecimal digit: written in one piece,
    // the escape would take it in.
    QTest::newRow("name characters beyond ASCII")
        << QByteArray("<\xC3\xA9:\xC3\xBC xmlns:\xC3\xA9=\"u\" a\xC2\xB7" "b=\"1\" \xE4\xB8\xAD=\"2\"/>")
        << QByteArray("E(\xC3\xA9:\xC3\xBC xmlns:\xC3\xA9=u a\xC2\xB7" "b=1 \xE4\xB8\xAD=2)");
    // The comment before t does not keep t from being the value of a, since it leaves no node. The
    // instruction after it ends that text, so u becomes a node of its own.
    QTest::newRow("comments, processing instructions, the declaration passed over")
        << QByteArray("<?xml version=\"1.0\"?><!-- c --><a><!-- <b/> -->t<?pi <x/> ?>u</a><!---->")
        << QByteArray("E(a)\"t\"[T\"u\"]");
    // A carriage return with a line feed counts as one line end, and a lone carriage return as one
    // too; both become a single line feed, in text and in CDATA alike.
    QTest::newRow("line ends in text and CDATA")
        << QByteArray("<a>x\r\ny\rz\n<![CDATA[1\r\n2]]></a>")
        << QByteArray("E(a)\"x\ny\nz\n\"[C\"1\n2\"]");
    // In a value, a tab or a line end becomes a space, and the pair after the 2 makes one space,
    // not two.
    QTest::newRow("white space in attribute values")
        << QByteArray("<a b=\"1\t2\r\n3\n4\r5\"/>") << QByteArray("E(a b=1 2 3 4 5)");
    // The tree neither resolves references nor checks them, so even an undeclared entity passes
    // here. SoapXmlReader is where it is refused, as the rows of agreesWithQtsReader_data() ask.
    QTest::newRow("references left as they are")
        << QByteArray("<a b=\"&amp;&#60;\">&lt;&unknown;</a>")
        << QByteArray("E(a b=&amp;&#60;)\"&lt;&unknown;\"");
    QTest::newRow("a quote of the other kind in a value")
        << QByteArray("<a b=\"it's\" c='say \"x\"'/>") << QByteArray("E(a b=it's c=say \"x\")");
    QTest::newRow("prefixes, dots, dashes and UTF-8 in names")
        << QByteArray("<p:a-b.c xmlns:p=\"urn:p\"><\xC3\xA9l\xC3\xA9ment/></p:a-b.c>")
        << QByteArray("E(p:a-b.c xmlns:p=urn:p)[E(\xC3\xA9l\xC3\xA9ment)]");
    // The tree keeps what it finds at the top level, in order. That a reply has one root and no
    // text beside it is for SoapXmlReader to enforce.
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
    // A document type declaration also ends in a good result, so the flag is checked apart from
    // ok.
    QVERIFY(!result.doctype);
}

// Offsets count bytes from 0 and name the first place that cannot be right. When the input simply
// stops, endOfInput is set and the offset is the document's length, which the rows write as -1.
void TestXmlTree::stopsWhereTheMarkupIsWrong_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("endOfInput");
    QTest::addColumn<int>("offset"); // -1: the end
    // clang-format off
    QTest::newRow("end tag of another element") << QByteArray("<a><b></a>") << false << 8;
    QTest::newRow("end tag longer than the start") << QByteArray("<a></ab>") << false << 5;
    // With nothing open there is no name to compare, so the tag as a whole is at fault, from its
    // '<'.
    QTest::newRow("end tag without a start") << QByteArray("</a>") << false << 0;
    QTest::newRow("end tag not closed by '>'") << QByteArray("<a></a b>") << false << 7;
    QTest::newRow("value without quotes") << QByteArray("<a b=1/>") << false << 5;
    // The fault is where the '=' was expected, right after the name.
    QTest::newRow("attribute without value") << QByteArray("<a b/>") << false << 4;
    QTest::newRow("attributes run together") << QByteArray("<a b=\"1\"c=\"2\"/>") << false << 8;
    QTest::newRow("space after '<'") << QByteArray("< a/>") << false << 1;
    QTest::newRow("'/' apart from '>'") << QByteArray("<a/ >") << false << 3;
    QTest::newRow("unknown markup") << QByteArray("<a><!ELEMENT a></a>") << false << 3;
    QTest::newRow("processing instruction without a name") << QByteArray("<a><? x ?></a>") << false << 5;
    QTest::newRow("element not closed") << QByteArray("<a><b>text") << true << -1;
    QTest::newRow("start tag cut") << QByteArray("<a b=\"1\"") << true << -1;
    // With the closing quote missing, the value runs on over the rest of the document, so this is
    // an end of input and not a wrong character.
    QTest::newRow("attribute value cut") << QByteArray("<a b=\"1></a>") << true << -1;
    QTest::newRow("comment cut") << QByteArray("<a><!-- x</a>") << true << -1;
    // The ']]' is followed by '<', which does not end the section; the search goes on to the end.
    QTest::newRow("CDATA cut") << QByteArray("<a><![CDATA[x]]</a>") << true << -1;
    QTest::newRow("processing instruction cut") << QByteArray("<a><?pi x</a>") << true << -1;
    QTest::newRow("'<' at the end") << QByteArray("<a/><") << true << -1;
    // Two dashes may stand in a comment only as part of its end. The offset is that of the first
    // of them, and <!-- x ---> in the next row fails at the same byte, 10.
    QTest::newRow("'--' in a comment") << QByteArray("<a><!-- x -- y --></a>") << false << 10;
    QTest::newRow("comment closed by '--->'") << QByteArray("<a><!-- x ---></a>") << false << 10;
    // White space may stand outside the root, but not as a CDATA section, even one that holds just
    // a line end.
    QTest::newRow("CDATA outside the root") << QByteArray("<a/>\n<![CDATA[\n]]>") << false << 5;
    QTest::newRow("'<!' and a letter") << QByteArray("<a/><!x>") << false << 4;
    QTest::newRow("']]>' in text") << QByteArray("<a>x]]>y</a>") << false << 4;
    QTest::newRow("XML declaration after white space") << QByteArray(" <?xml version=\"1.0\"?><a/>") << false << 1;
    // The name xml is reserved in any mix of case, so away from the start it is refused as a
    // declaration and not passed over as an instruction.
    QTest::newRow("XML declaration inside, in capitals") << QByteArray("<a><?XML version=\"1.0\"?></a>") << false << 3;
    QTest::newRow("XML declaration without version") << QByteArray("<?xml?><a/>") << false << 5;
    // The version must come first and be one of the 1.x kind. When it is missing, wrong or late,
    // the offset is 5, just past '<?xml'; a fault in a later part is placed at that part, 20 in
    // the two rows further down.
    QTest::newRow("XML declaration, version 2") << QByteArray("<?xml version=\"2.0\"?><a/>") << false << 5;
    QTest::newRow("XML declaration, encoding first")
        << QByteArray("<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>") << false << 5;
    QTest::newRow("XML declaration, unknown pseudo-attribute")
        << QByteArray("<?xml version=\"1.0\" foo=\"x\"?><a/>") << false << 20;
    QTest::newRow("XML declaration, standalone maybe")
        << QByteArray("<?xml version=\"1.0\" standalone=\"maybe\"?><a/>") << false << 20;
    QTest::newRow("processing instruction target run on") << QByteArray("<a><?pi<b/>?></a>") << false << 7;
    // Colons are allowed in names of elements and attributes, once and with a name on both sides,
    // but not in the target of an instruction.
    QTest::newRow("processing instruction target with a colon") << QByteArray("<?p:i?><a/>") << false << 3;
    QTest::newRow("two colons in a name") << QByteArray("<a:b:c/>") << false << 4;
    QTest::newRow("no local name") << QByteArray("<a:/>") << false << 3;
    QTest::newRow("attribute without prefix before its colon") << QByteArray("<a :b=\"1\"/>") << false << 3;
    QTest::newRow("two colons in an attribute name") << QByteArray("<a b:c:d=\"1\"/>") << false << 6;
    QTest::newRow("local name starting with a digit") << QByteArray("<a:1/>") << false << 3;
    // The offset is the start of the name, 1, and not that of the bad character at 2.
    QTest::newRow("a character no name holds") << QByteArray("<a\xC3\x97/>") << false << 1;
    // The middle dot is allowed inside a name, as the rows of treeOfEveryConstruct_data() show,
    // but cannot begin one. After a prefix the local name starts afresh, so the fault is at 3.
    QTest::newRow("a name character that starts none") << QByteArray("<a:\xC2\xB7" "b/>") << false << 3;
    QTest::newRow("end tag with a prefix more") << QByteArray("<a></a:b>") << false << 5;
    QTest::newRow("cut after a prefix") << QByteArray("<a><b:") << true << -1;
    QTest::newRow("cut in '<!-'") << QByteArray("<a><!-") << true << -1;
    QTest::newRow("cut in '<![CDA'") << QByteArray("<a><![CDA") << true << -1;
    QTest::newRow("cut in a comment's end") << QByteArray("<a><!-- x --") << true << -1;
    QTest::newRow("cut in the XML declaration") << QByteArray("<?xml version=\"1.0\"") << true << -1;
    QTest::newRow("cut after '<?xml'") << QByteArray("<?xml") << true << -1;
    // The name must end at the quote even though the tag is refused there: the walk in the test
    // below has to read html, not the text that follows it.
    QTest::newRow("a quote after the name") << QByteArray("<html\"x\" and what follows>") << false << 5;
    // clang-format on
}

void TestXmlTree::stopsWhereTheMarkupIsWrong()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, endOfInput);
    QFETCH(int, offset);
    // A row's -1 is replaced by this length.
    const qsizetype size = xml.size();
    XmlTree::Result result;
    parsed(xml, &result);
    QVERIFY(!result.ok);
    QVERIFY(*result.description);
    QCOMPARE(result.endOfInput, endOfInput);
    QCOMPARE(qsizetype(result.offset), offset < 0 ? size : offset);
    // What was read of the tree before the fault still reads: each element's name is its name
    // alone (a reader names the root in its message).
    XmlTree tree;
    // Parsed once more, because parsed() keeps its tree to itself. The xml here is still as
    // fetched, since that call worked on its own copy.
    tree.parse(xml.data(), size_t(xml.size()));
    // This follows the first child at each level, not the siblings, down to where the parser
    // stopped. A name that had not been ended properly would run on into the characters looked for
    // here.
    for (XmlNode n = tree.document().firstChild(); n; n = n.firstChild()) {
        if (n.isElement())
            QVERIFY2(!std::strpbrk(n.name(), " \"'<>=/"), n.name());
    }

    // A document type declaration ends the parse where it stands, whatever follows: the readers
    // refuse it.
    for (const QByteArray &doctype :
        { QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"), QByteArray("<a><!DOCTYPE a></a>") }) {
        // The second document never closes its root and still has to give ok, which shows that
        // nothing after the declaration is read. Callers must therefore look at doctype as well as
        // ok before they use a tree.
        parsed(doctype, &result);
        QVERIFY(result.ok);
        QVERIFY(result.doctype);
    }
}

// Walks a small tree by hand: r holds a, the text t and c, and a holds b. The t is a node and not
// the value of r because a comes before it.
void TestXmlTree::handlesWalkTheTree()
{
    QByteArray xml("<r><a k=\"1\" l=\"2\"><b/></a>t<c/></r>");
    XmlTree tree;
    QVERIFY(tree.parse(xml.data(), size_t(xml.size())).ok);
    const XmlNode r = tree.documentElement();
    QCOMPARE(QByteArray(r.name()), QByteArray("r"));
    QCOMPARE(r.parent(), tree.document());
    // The document is the top of the tree: a root's parent is the document, and the document's
    // parent is a null node.
    QVERIFY(!tree.document().parent());
    const XmlNode a = r.firstChild();
    const XmlNode b = a.firstChild();
    QCOMPARE(b.parent(), a);
    QVERIFY(!b.firstChild());
    QVERIFY(!b.nextSibling());
    QVERIFY(!b.firstAttribute());
    const XmlNode t = a.nextSibling();
    QCOMPARE(t.type(), XmlType::Text);
    // This sibling is c. Its parent must be r, although it was reached by way of a text node.
    QCOMPARE(t.nextSibling().parent(), r);
    QVERIFY(!t.nextSibling().nextSibling());
    const XmlAttribute k = a.firstAttribute();
    QCOMPARE(QByteArray(k.nextAttribute().name()), QByteArray("l"));
    QVERIFY(!k.nextAttribute().nextAttribute());
    QVERIFY(a.key() != b.key());
    // A key stands for the node and not for the handle: two handles got by separate walks share
    // it, and different nodes differ in it.
    QCOMPARE(a.key(), r.firstChild().key());
    // A null node and attribute answer, with "" for texts.
    const XmlNode none;
    QCOMPARE(none.type(), XmlType::Null);
    QCOMPARE(QByteArray(none.name()), QByteArray(""));
    QVERIFY(!none.firstChild() && !none.nextSibling() && !none.parent() && !none.firstAttribute());
    QCOMPARE(QByteArray(XmlAttribute().value()), QByteArray(""));
}

namespace {

// A file that cannot be opened comes back as an empty array, without a message.
// everyCutOfAReplyIsTruncated() tests for that first, since its loop would otherwise have nothing
// to check.
QByteArray fileData(const char *name)
{
    QFile f(QStringLiteral(SKARNEL_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `job` in a child process within a processor time and an address space: a document that
// costs more than linear time or memory ends the child instead of holding up the machine.
bool withinBounds(const std::function<bool()> &job, rlim_t seconds, rlim_t bytes, QByteArray *why)
{
    // The child starts with a copy of this process's memory, so the job can use what it captured,
    // while the limits set below bind the child alone.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit cpu { seconds, seconds };
        setrlimit(RLIMIT_CPU, &cpu);
        // The address space includes what the child inherits from the test program, so the bound
        // must leave room for that besides the job's own use.
        const rlimit space { bytes, bytes };
        setrlimit(RLIMIT_AS, &space);
        // The child must end here: if it returned, a second copy of the test run would carry on.
        // _exit() also skips exit handlers and the flushing of output buffers inherited from the
        // parent. Status 3 says that the job ran to its end and answered no.
        _exit(job() ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    // A crash lands here as well, such as a stack overflow from deep recursion, or the abort that
    // follows an allocation failure nobody catches.
    if (WIFSIGNALED(status)) {
        *why = "killed by signal " + QByteArray::number(WTERMSIG(status))
            + (WTERMSIG(status) == SIGXCPU ? " (over its processor time)" : "");
    } else {
        *why = "exit status " + QByteArray::number(WEXITSTATUS(status));
    }
    return false;
}

} // namespace

// Each row is read by both readers. With qtRight true, the verdict must be the one Qt's reader
// gives; with false, the opposite one.
void TestXmlTree::agreesWithQtsReader_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Where Qt's reader takes a document that XML refuses, or the reverse, the verdict is ours.
    QTest::addColumn<bool>("qtRight");
    // clang-format off
    // Documents XML takes.
    QTest::newRow("a captured reply") << fileData("soap/php/getTree-main.xml") << true;
    QTest::newRow("a captured description") << fileData("soap/sk-doclit.wsdl") << true;
    QTest::newRow("declaration, comments, instructions around the root")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n<?pi x?>\n<r/>\n<!-- after -->\n<?pi?>\n") << true;
    QTest::newRow("namespaces, default and prefixed, rebound inside")
        << QByteArray("<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:x p:y=\"1\" z=\"2\"><x xmlns=\"urn:b\" xmlns:p=\"urn:q\">"
                      "<p:y p:z=\"3\"/></x><y xmlns=\"\"/></p:x></r>") << true;
    QTest::newRow("a default namespace declared below the root")
        << QByteArray("<r><a/><b xmlns=\"urn:b\"><c/></b><d/><p:e xmlns:p=\"urn:p\"/></r>") << true;
    QTest::newRow("the xml prefix") << QByteArray("<r xml:lang=\"da\"><a xml:space=\"preserve\"> </a></r>") << true;
    // The numbers lie at the edges of what XML allows: U+D7FF and U+E000 on either side of the
    // surrogates, U+10FFFF the highest, and 9, one of the few control characters permitted.
    QTest::newRow("references")
        << QByteArray("<r a=\"&lt;&#x41;&#66;&amp;&quot;&apos;&gt;\">&lt;&#x1F600;&#9;&#x10FFFF;&#xD7FF;&#xE000;</r>") << true;
    // A tab or line end written in a value becomes a space, but one given by a reference stays
    // what it is, so a normalises to "x y z w" while b keeps its three characters.
    QTest::newRow("white space in values, line ends in text")
        << QByteArray("<r a=\"x\ty\r\nz\rw\" b=\"&#10;&#9;&#13;\">a\r\nb\rc\r\n<![CDATA[d\r\ne]]></r>") << true;
    QTest::newRow("CDATA, text, comments and instructions in a leaf")
        << QByteArray("<r><a> <![CDATA[<x>&amp;]]> t <!--c--> <?p q?> </a><b><!----></b><c><![CDATA[]]></c></r>") << true;
    QTest::newRow("'>' and ']]' in text and values") << QByteArray("<r a=\">]]>\">a>b]]c]</r>") << true;
    QTest::newRow("quotes and spaces") << QByteArray("<r a = 'x\"y' b\n=\n\"'\"\t></r\n>") << true;
    QTest::newRow("names beyond ASCII")
        << QByteArray("<r\xC3\xA9 xmlns:\xCF\x80=\"urn:p\" \xCF\x80:\xC3\xBC=\"1\"><\xCF\x80:x\xC2\xB7y/><\xE4\xB8\xAD/></r\xC3\xA9>") << true;
    QTest::newRow("names with dots, dashes, digits, underscores")
        << QByteArray("<_r.1-a xmlns:p-2=\"urn:p\"><p-2:_.x-9/></_r.1-a>") << true;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?><r>x</r>") << true;
    QTest::newRow("a namespace with a reference") << QByteArray("<p:r xmlns:p=\"urn:&amp;x\" p:a=\"1\"/>") << true;
    // Inside q:z the prefix q means urn:Q, as &#x51; is the letter Q, and a means urn:a2. After
    // its end tag the q:x must be back in urn:17, so leaving an element has to restore the outer
    // bindings.
    QTest::newRow("a prefix rebound, many declarations")
        << QByteArray("<r xmlns:a=\"urn:1\" xmlns:b=\"urn:2\" xmlns:c=\"urn:3\" xmlns:d=\"urn:4\" xmlns:e=\"urn:5\" xmlns:f=\"urn:6\" "
                      "xmlns:g=\"urn:7\" xmlns:h=\"urn:8\" xmlns:i=\"urn:9\" xmlns:j=\"urn:10\" xmlns:k=\"urn:11\" xmlns:l=\"urn:12\" "
                      "xmlns:m=\"urn:13\" xmlns:n=\"urn:14\" xmlns:o=\"urn:15\" xmlns:p=\"urn:16\" xmlns:q=\"urn:17\" xmlns:s=\"urn:18\">"
                      "<a:x b:y=\"1\"><q:z xmlns:q=\"urn:&#x51;\" xmlns:a=\"urn:a2\"><a:w s:v=\"2\" q:u=\"3\"/></q:z></a:x><q:x/></r>") << true;
    // This character is a byte order mark only as the first of the document. Anywhere else it is
    // content, and a conversion that drops it at the start of each string would lose it.
    QTest::newRow("U+FEFF first in texts and values")
        << QByteArray("<r a=\"&#xFEFF;x\" b=\"\xEF\xBB\xBFy\"><c>&#xFEFF;z</c><d>\xEF\xBB\xBFw</d><e><![CDATA[\xEF\xBB\xBFv]]></e>"
                      "<f>u<!---->\xEF\xBB\xBFt</f></r>") << true;
    // Documents XML refuses.
    QTest::newRow("nothing") << QByteArray() << true;
    QTest::newRow("only a comment") << QByteArray("<!-- c -->") << true;
    QTest::newRow("two roots") << QByteArray("<a/><b/>") << true;
    QTest::newRow("text after the root") << QByteArray("<a/>x") << true;
    QTest::newRow("text before the root") << QByteArray("x<a/>") << true;
    QTest::newRow("CDATA after the root") << QByteArray("<a/><![CDATA[x]]>") << true;
    // Blank text before the root is allowed, a blank CDATA section is not, so the check cannot go
    // by the content alone.
    QTest::newRow("blank CDATA before the root") << QByteArray("<![CDATA[ ]]><a/>") << true;
    QTest::newRow("not closed") << QByteArray("<a><b></b>") << true;
    QTest::newRow("mismatched") << QByteArray("<a><b></a></b>") << true;
    QTest::newRow("end tag after the root") << QByteArray("<a/></a>") << true;
    QTest::newRow("end tag without the prefix") << QByteArray("<p:a xmlns:p=\"u\"></a>") << true;
    QTest::newRow("attribute twice") << QByteArray("<a b=\"1\" b=\"2\"/>") << true;
    // The two names differ, but both prefixes mean u, which makes them the same attribute. The
    // declarations come after their use, so the comparison has to wait until the whole tag is
    // read.
    QTest::newRow("attribute twice by namespace")
        << QByteArray("<a x:b=\"1\" y:b=\"2\" xmlns:x=\"u\" xmlns:y=\"u\"/>") << true;
    QTest::newRow("value without quotes") << QByteArray("<a b=1/>") << true;
    QTest::newRow("attribute without value") << QByteArray("<a b/>") << true;
    QTest::newRow("attribute without '='") << QByteArray("<a b \"1\"/>") << true;
    QTest::newRow("'<' in a value") << QByteArray("<a b=\"x<y\"/>") << true;
    QTest::newRow("attributes run together") << QByteArray("<a b=\"1\"c=\"2\"/>") << true;
    QTest::newRow("space after '<'") << QByteArray("< a/>") << true;
    QTest::newRow("'/' apart from '>'") << QByteArray("<a/ >") << true;
    QTest::newRow("'--' in a comment") << QByteArray("<a><!-- x -- y --></a>") << true;
    QTest::newRow("']]>' in text") << QByteArray("<a>x]]>y</a>") << true;
    QTest::newRow("XML declaration not first") << QByteArray(" <?xml version=\"1.0\"?><a/>") << true;
    QTest::newRow("XML declaration inside") << QByteArray("<a><?xml version=\"1.0\"?></a>") << true;
    QTest::newRow("XML declaration without version") << QByteArray("<?xml?><a/>") << true;
    QTest::newRow("XML declaration, standalone maybe")
        << QByteArray("<?xml version=\"1.0\" standalone=\"maybe\"?><a/>") << true;
    QTest::newRow("XML declaration, unknown pseudo-attribute") << QByteArray("<?xml version=\"1.0\" x=\"1\"?><a/>") << true;
    QTest::newRow("processing instruction target run on") << QByteArray("<a><?pi<b/>?></a>") << true;
    QTest::newRow("reference to NUL") << QByteArray("<a>&#0;</a>") << true;
    QTest::newRow("reference to a surrogate") << QByteArray("<a>&#xD800;</a>") << true;
    QTest::newRow("reference beyond Unicode") << QByteArray("<a>&#x110000;</a>") << true;
    QTest::newRow("reference to a non-character") << QByteArray("<a b=\"&#xFFFE;\"/>") << true;
    QTest::newRow("reference to a control character") << QByteArray("<a>&#1;</a>") << true;
    QTest::newRow("undeclared entity") << QByteArray("<a>&nbsp;</a>") << true;
    QTest::newRow("undeclared entity in a value") << QByteArray("<a b=\"&x;\"/>") << true;
    QTest::newRow("a lone '&'") << QByteArray("<a>AT&T</a>") << true;
    QTest::newRow("reference without ';'") << QByteArray("<a>&lt</a>") << true;
    QTest::newRow("reference with a capital X") << QByteArray("<a>&#X41;</a>") << true;
    QTest::newRow("reference without digits") << QByteArray("<a>&#x;</a>") << true;
    QTest::newRow("control character") << QByteArray("<a>\x01</a>") << true;
    QTest::newRow("invalid UTF-8") << QByteArray("<a>\xFF</a>") << true;
    QTest::newRow("overlong UTF-8") << QByteArray("<a>\xC0\xAF</a>") << true;
    QTest::newRow("UTF-8 of a surrogate") << QByteArray("<a>\xED\xA0\x80</a>") << true;
    QTest::newRow("unbound prefix") << QByteArray("<p:a/>") << true;
    QTest::newRow("unbound attribute prefix") << QByteArray("<a p:b=\"1\"/>") << true;
    // The binding of p ends with b, so its sibling cannot use it.
    QTest::newRow("prefix bound out of scope") << QByteArray("<a><b xmlns:p=\"u\"/><p:c/></a>") << true;
    QTest::newRow("the xmlns prefix declared") << QByteArray("<a xmlns:xmlns=\"u\"/>") << true;
    QTest::newRow("the xml prefix rebound") << QByteArray("<a xmlns:xml=\"urn:x\"/>") << true;
    QTest::newRow("another prefix for xml's namespace")
        << QByteArray("<a xmlns:p=\"http://www.w3.org/XML/1998/namespace\"/>") << true;
    QTest::newRow("two colons in a name") << QByteArray("<a:b:c xmlns:a=\"u\"/>") << true;
    QTest::newRow("two colons in an attribute name") << QByteArray("<a b:c:d=\"1\" xmlns:b=\"u\"/>") << true;
    QTest::newRow("no local name") << QByteArray("<a: xmlns:a=\"u\"/>") << true;
    QTest::newRow("a colon first") << QByteArray("<:a/>") << true;
    QTest::newRow("a character no name holds") << QByteArray("<a\xC3\x97" "b/>") << true;
    QTest::newRow("a name character that starts none") << QByteArray("<\xC2\xB7" "a/>") << true;
    QTest::newRow("cut short") << QByteArray("<a><b>text") << true;
    QTest::newRow("unknown markup") << QByteArray("<a><!ELEMENT a></a>") << true;
    // Qt's reader is not right in these.
    QTest::newRow("a prefix declared twice") << QByteArray("<a xmlns:x=\"u\" xmlns:x=\"v\"/>") << false;
    QTest::newRow("the default namespace declared twice") << QByteArray("<a xmlns=\"u\" xmlns=\"u\"/>") << false;
    QTest::newRow("an instruction target starting with a name character")
        << QByteArray("<?\xC2\xB7x?><a/>") << false;
    // XML 1.0 (fifth edition) reads a document of version 1.x as its own; Qt's reader refuses it.
    QTest::newRow("version 1.1") << QByteArray("<?xml version='1.1'?><a/>") << false;
    // clang-format on
}

void TestXmlTree::agreesWithQtsReader()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, qtRight);
    // Such documents cannot be compared: our parser stops at the declaration and the readers
    // refuse it, while Qt's reader goes on through it.
    QVERIFY(!xml.contains("<!DOCTYPE"));
    QString qtError;
    const QString qt = XmlTreeForms::qtTree(xml, &qtError);
    const SoapXmlReader ours(xml, 256, 1000000);
    const bool qtTakes = qtError.isEmpty();
    // For <a b=1/> Qt refuses and is right, so an error is expected. For the prefix declared twice
    // Qt accepts and is wrong, so again an error. For version 1.1 Qt refuses and is wrong, so
    // none.
    QVERIFY2(ours.hasError() == (qtRight ? !qtTakes : qtTakes),
        qPrintable(QStringLiteral("ours: %1; Qt's: %2")
                       .arg(ours.hasError() ? ours.error().message() : QStringLiteral("taken"),
                           qtTakes ? QStringLiteral("taken") : qtError)));
    // Trees are compared where there are two of them; in the rows where Qt is wrong, one side has
    // refused the document.
    if (!ours.hasError() && qtTakes)
        QCOMPARE(XmlTreeForms::ourTree(ours, ours.root()), qt);
}

void TestXmlTree::everyCutOfAReplyIsTruncated_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("a captured reply") << fileData("soap/php/getTree-main.xml");
    // Every construct, and characters of two, three and four bytes to cut through.
    QTest::newRow("every construct") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- before -->\r\n<?pi x?>\r\n"
        "<s:E xmlns:s=\"urn:s\" a='1' s:b = \"&lt;&#x1F600;\">\r\n"
        "  <s:\xC3\xA9l\xE4\xB8\xAD>t\xC3\xA6\xE4\xB8\xAD\xF0\x9F\x98\x80&amp;&#65;<![CDATA[<c>]]><!-- c --><?p q?>"
        "</s:\xC3\xA9l\xE4\xB8\xAD>\r\n"
        "  <e/><f x=\"\"></f>\r\n"
        "</s:E>\r\n");
}

void TestXmlTree::everyCutOfAReplyIsTruncated()
{
    QFETCH(QByteArray, xml);
    // The loop below makes no pass over an empty document, so a missing file would otherwise count
    // as a success.
    QVERIFY(!xml.isEmpty());
    // The document is whole from the end of the root's end tag on; before it, each cut is refused
    // as one, whatever construct it splits.
    const qsizetype whole = xml.lastIndexOf('>') + 1;
    // The cuts start at length 0, so no input at all must also read as truncated. The last '>' has
    // to be that of the root's end tag, so a new row may have nothing but white space after its
    // root.
    for (qsizetype n = 0; n < xml.size(); ++n) {
        // The bytes are copied at exactly this length, so the reader cannot see what followed the
        // cut.
        const SoapXmlReader r(QByteArray(xml.constData(), n), 256, 1000000);
        const QString verdict = r.hasError() ? r.error().message() : QStringLiteral("taken");
        if (n < whole) {
            // The kind and the wording both count: a cut reported as some other fault, say a
            // mismatched tag, fails the row.
            QVERIFY2(r.hasError() && r.error().kind() == ServiceFault::Kind::Malformed
                    && verdict.contains(QLatin1String("truncated")),
                qPrintable(QStringLiteral("cut at %1: %2").arg(n).arg(verdict)));
        } else {
            QVERIFY2(!r.hasError(), qPrintable(QStringLiteral("cut at %1: %2").arg(n).arg(verdict)));
        }
    }
}

void TestXmlTree::hostileShapesStayLinear_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("wsdl"); // through the service description's reader; else the reply's
    // Large enough to tell the two costs apart: comparing each of 100000 names with those before
    // it takes about 5,000,000,000 steps, against 100000 for one look-up each.
    constexpr int n = 100000;
    QByteArray declarations;
    for (int i = 0; i < n; ++i)
        declarations += " xmlns:a" + QByteArray::number(i) + "=\"u\"";
    // The same list as plain attributes, a0 to a99999. They are all different, so a check for
    // duplicates finds none and has to go through the lot.
    QByteArray attributes = declarations;
    attributes.replace("xmlns:", "");
    // Each prefix new: every binding once looked for among those before it.
    QTest::newRow("a great many prefixes")
        << "<r" + declarations + ">" + QByteArray("<x/>").repeated(n / 2) + "</r>" << false;
    // Two prefixes bound first, looked up in turn under all the others.
    QTest::newRow("lookups under a great many bindings") << "<r xmlns:p=\"u\" xmlns:q=\"v\"" + declarations + ">"
            + QByteArray("<p:x/><q:x q:y=\"1\"/>").repeated(n / 4)
            + "</r>" << false;
    // A prefix that means two namespaces: each element's namespace from the declarations up its
    // parents, where the root carries a great many.
    QTest::newRow("a prefix rebound under a great many declarations")
        << "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:p=\"urn:a\"" + declarations
            + "><types><p:x xmlns:p=\"urn:b\"/></types>" + QByteArray("<message/>").repeated(n) + "</definitions>"
        << true;
    QTest::newRow("a great many attributes on one element")
        << "<r" + attributes + ">" + QByteArray("<x/>").repeated(n / 2) + "</r>" << false;
    // About 7 MB of tags, with one element at each level. A parser or a destructor that called
    // itself for each level would run out of stack.
    QTest::newRow("nested a million deep")
        << QByteArray("<a>").repeated(999999) + QByteArray("</a>").repeated(999999) << false;
}

// Runs each document in a child process with 20 seconds of processor time and 2 GiB of address
// space, so a shape that costs too much fails its row and the next one still runs. The cast before
// the shift is needed, as 2 << 30 does not fit an int.
void TestXmlTree::hostileShapesStayLinear()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, wsdl);
    QByteArray why;
    // Well under a second each, linear: far within the bound, where a walk over the declarations
    // for each one or each element takes minutes.
    QVERIFY2(withinBounds(
                 [&] {
                     if (wsdl) {
                         QString error;
                         // The outcome is not looked at: for this reader the row asks just that it
                         // finishes within the bounds.
                         WsdlDefinition::parse(xml, &error);
                         return true;
                     }
                     const SoapXmlReader r(xml, 64, 1000000);
                     // The reader may take the document or turn it down as Refused. These
                     // documents are well-formed, so any other kind of fault is a failure.
                     return !r.hasError() || r.error().kind() == ServiceFault::Kind::Refused;
                 },
                 20, rlim_t(2) << 30, &why),
        why.constData());
}

void TestXmlTree::aReplyAtTheCapFits()
{
    // Just under the connection's cap of 32 MiB: past every width a narrower offset would have.
    constexpr qsizetype cap = 32 * 1024 * 1024;
    QByteArray xml("<r xmlns:x=\"urn:x\">");
    // Reserving the whole size at once spares the loop repeated growth and copying.
    xml.reserve(cap);
    int items = 0;
    const QByteArray close("</r>");
    for (;;) {
        const QByteArray number = QByteArray::number(items);
        const QByteArray item = "<x:item id=\"" + number + "\">a text of some length, " + number + "</x:item>";
        // The closing tag is counted in before an item is added, so the finished document never
        // goes over the cap.
        if (xml.size() + item.size() + close.size() > cap)
            break;
        xml += item;
        ++items;
    }
    xml += close;
    // An item with a six-digit number has 58 bytes, so the one that no longer fitted leaves a gap
    // of less than that. The check makes sure that the offsets really come close to 32 Mi.
    QVERIFY(xml.size() > cap - 100);
    const SoapXmlReader r(xml, 64, 1000000);
    QVERIFY2(!r.hasError(), qPrintable(r.error().message()));
    int count = 0;
    XmlNode last;
    // Going through all the siblings finds a link that was cut or wrapped round, and leaves the
    // handle of the last item for the checks below.
    for (XmlNode n = r.root().firstChild(); n; n = n.nextSibling()) {
        ++count;
        last = n;
    }
    QCOMPARE(count, items);
    // Items are numbered from 0. The last one lies at the highest offsets, where a field too
    // narrow would make its attribute or text point to an earlier place.
    QCOMPARE(QByteArray(SoapXmlReader::attribute(last, "id")), QByteArray::number(items - 1));
    QCOMPARE(SoapXmlReader::text(last), QStringLiteral("a text of some length, %1").arg(items - 1));
    // The prefix is declared at the very start and used here at the very end, so the namespace has
    // to be found across the whole document.
    QCOMPARE(XmlTreeForms::fromUtf8(r.namespaceOf(last)), QStringLiteral("urn:x"));
}

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
