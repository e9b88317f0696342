// Reply decoding into records: golden replies of PHP's SoapServer, document/literal and
// multi-reference replies, and hostile ones.

#include <QtTest>

#include "services/http/RecordJson.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Browsermap.h"
#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Language.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Owner.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/SearchElement.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "services/valueObjects/Treepage.h"
#include "services/valueObjects/User.h"
#include "tst_soap_support.h"

using namespace SoapTest;

namespace {

// Finds what an operation returns, which the decoder needs beside the bytes. An unknown name stops
// the program, so a typing error in a test cannot pass for a decoding result.
SoapReplyDecoder::ResultType resultOf(const QString &operation)
{
    const OperationInfo *op = _Super_Sk::operation(operation);
    if (!op)
        qFatal("no operation %s", qPrintable(operation));
    return SoapReplyDecoder::ResultType::of(op);
}

// Leaves the fault to the caller. Tests that expect a fault use this or the decoder itself,
// because decodeAs and decodeList turn a fault into a warning, and init() makes warnings fail the
// test.
QVariant decode(const QString &file, const QString &operation, ServiceFault *fault)
{
    return SoapReplyDecoder::decode(data(file), resultOf(operation), fault);
}

// For replies that should decode. A fault is printed as a warning, which fails the test and names
// the file. The result is null after a fault and also when the record is of another type than T,
// so one QVERIFY on it covers both.
template<class T> QSharedPointer<T> decodeAs(const QString &file, const QString &operation)
{
    ServiceFault fault;
    const QVariant v = decode(file, operation, &fault);
    if (fault.isFault())
        qWarning("%s: %s", qPrintable(file), qPrintable(fault.message()));
    return qSharedPointerObjectCast<T>(v.value<RecordRef>());
}

// The counterpart of decodeAs for operations that return a list. The list is stored in the variant
// under its own pointer type, so it is taken out directly, without a cast from a record.
QSharedPointer<RecordList> decodeList(const QString &file, const QString &operation)
{
    ServiceFault fault;
    const QVariant v = decode(file, operation, &fault);
    if (fault.isFault())
        qWarning("%s: %s", qPrintable(file), qPrintable(fault.message()));
    return v.value<QSharedPointer<RecordList>>();
}

// A null list reads as an empty one here. Where absent and empty must be told apart, a test has to
// look at the pointer or call size() on it.
QVariantList elements(const QSharedPointer<RecordList> &list)
{
    return list ? *list->array() : QVariantList();
}

// Ids in the order of the list. A null list gives no ids, but each item has to be a T: a nil item
// comes back from recordAt as null and would be dereferenced here.
template<class T> QList<int> ids(const QSharedPointer<RecordList> &list)
{
    QList<int> out;
    for (int i = 0; list && i < list->size(); ++i)
        out.append(list->template recordAt<T>(i)->id());
    return out;
}

} // namespace

// Each slot is a test of its own. A slot with a partner ending in _data runs once per row of that
// partner, and init() runs before each of those runs. Results are checked on the decoded records,
// while faults are checked by kind and by a part of their message.
class TestSoapDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Record::registerMetaTypes(); }
    void init()
    {
        // The style registry is shared by the whole process. Without the reset, styles from one
        // test would still be found in the next, and the checks that a style is not registered
        // would depend on the order of the tests.
        Elementstyle::resetCache();
        // The pattern matches any warning. Qt drops this setting at the end of a test function, so
        // it has to be made again before each one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void logon()
    {
        const auto r = decodeAs<LogonResponse>(QStringLiteral("php/logon.xml"), QStringLiteral("logon"));
        QVERIFY(r);
        // The form is checked before the value: 32 lower-case hex digits and nothing else, so
        // blanks around the text would show as well.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(r->sessionId()).hasMatch());
        QCOMPARE(r->sessionId(), QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        const auto user = r->userDataRef();
        QVERIFY(user);
        QCOMPARE(user->ID(), 101);
        QCOMPARE(user->username(), QStringLiteral("anna"));
        QCOMPARE(user->firstName(), QStringLiteral("Anna"));
        // Group ids are plain numbers, not records, so the list is compared as variants holding
        // int. Elements left as texts would not be the declared integers.
        QCOMPARE(elements(user->groupRef()), QVariantList({ 10, 20 }));
        QCOMPARE(user->startNode(), 100);
        QCOMPARE(user->departmentID(), 2);
        QCOMPARE(user->editor(), true);
        QCOMPARE(user->language(), QStringLiteral("en"));
        const auto settings = r->settingsRef();
        QVERIFY(settings);
        QCOMPARE(elements(settings->allowedtypeRef()), QVariantList({ "pdf", "docx", "xlsx", "txt" }));
        QCOMPARE(settings->languageRef()->size(), 2);
        QCOMPARE(settings->languageRef()->recordAt<Language>(1)->name(), QStringLiteral("Deutsch"));
        QCOMPARE(settings->browsermapRef()->size(), 2);
        // The C++ literal doubles its backslashes: the decoded text starts with two, has one
        // between the folder names and ends with one.
        QCOMPARE(settings->browsermapRef()->recordAt<Browsermap>(0)->folder(), QStringLiteral("\\\\fs01\\process\\"));
        // The order is the one sent, not that of the ids: 220 stands before 212.
        QCOMPARE(ids<SearchElement>(settings->favoriteRef()), QList<int>({ 220, 212 }));
        const auto fav = settings->favoriteRef()->recordAt<SearchElement>(0);
        // The label is itself HTML. The decoder resolves XML references once, so the text still
        // holds an escaped ampersand. Resolving it a second time would give "R&D" and lose the
        // difference between markup and text.
        QCOMPARE(fav->label(), QStringLiteral("R&amp;D"));
        QCOMPARE(fav->pos(), 1);
        QCOMPARE(fav->parent(), 100);
        QCOMPARE(settings->favoriteRef()->recordAt<SearchElement>(1)->path(),
            QStringLiteral("Process Map|<p>Sales</p><p>Europe</p>"));
        QCOMPARE(settings->hidepath(), false);
        QCOMPARE(settings->defaultLanguage(), 1);
    }

    // Covers letters outside ASCII in a reply, along with lists that have no items.
    void logonWithUmlauts()
    {
        const auto r = decodeAs<LogonResponse>(QStringLiteral("php/logon-jmueller.xml"), QStringLiteral("logon"));
        QVERIFY(r);
        QCOMPARE(r->userDataRef()->ID(), 102);
        QCOMPARE(r->userDataRef()->firstName(), QStringLiteral("Jürgen"));
        QCOMPARE(r->userDataRef()->lastName(), QStringLiteral("Müller"));
        QCOMPARE(r->userDataRef()->startNode(), 220);
        // empty lists are present and empty, not absent
        QVERIFY(r->settingsRef()->browsermapRef());
        QCOMPARE(r->settingsRef()->browsermapRef()->size(), 0);
        QCOMPARE(r->settingsRef()->favoriteRef()->size(), 0);
    }

    // A refused logon is an ordinary reply, not a fault: the session id is the text "0" and the
    // user record is there with an id of 0. Code that looked only at the fault would take it for a
    // success.
    void logonRefused()
    {
        const auto r = decodeAs<LogonResponse>(QStringLiteral("php/logon-refused.xml"), QStringLiteral("logon"));
        QVERIFY(r);
        QCOMPARE(r->sessionId(), QStringLiteral("0"));
        // QCOMPARE finds a null and an empty QString equal, so the null check has to stand on its
        // own to show that the element was sent.
        const QString name = r->userDataRef()->username();
        QVERIFY(!name.isNull()); // sent empty, not absent
        QCOMPARE(name, QString(""));
        QCOMPARE(r->userDataRef()->ID(), 0);
        QCOMPARE(r->userDataRef()->groupRef()->size(), 0);
    }

    void mainPage()
    {
        const auto tree = decodeAs<Tree>(QStringLiteral("php/getTree-main.xml"), QStringLiteral("getTree"));
        QVERIFY(tree);
        QCOMPARE(tree->path(), QStringLiteral("Process Map"));
        QCOMPARE(tree->pathids(), QStringLiteral("100"));
        QCOMPARE(ids<Elementstyle>(tree->styleRef()), QList<int>({ 1, 2, 4 }));
        const auto node = tree->nodeRef();
        QCOMPARE(node->id(), 100);
        QCOMPARE(node->label(), QStringLiteral("Process Map"));
        QCOMPARE(node->type(), QVariant(QStringLiteral("mainpage")));
        QCOMPARE(node->childwidthratio(), 0.25);
        QCOMPARE(ids<Treenode>(node->nodeRef()), QList<int>({ 210, 220, 230, 300 }));
        // Calling size() on each child also shows that its list is present. These children have an
        // empty list, where a child without the element would have none.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(node->nodeRef()->recordAt<Treenode>(i)->nodeRef()->size(), 0);
        const auto sales = node->nodeRef()->recordAt<Treenode>(0);
        // QCOMPARE allows doubles a relative difference of about 1e-12, so the 14 digits sent here
        // need not match to the last bit.
        QCOMPARE(sales->widthratio(), 0.33333333333333);
        // rawLabel() gives the label with its HTML paragraphs, as it was sent.
        QCOMPARE(sales->rawLabel(), QStringLiteral("<p>Sales</p><p>Europe</p>"));
        QCOMPARE(sales->info(), QStringLiteral("Selling to customers in the EU.<br>Offers &amp; contracts included."));
        // A link address is plain text, not HTML. The ampersand is escaped once in the XML and
        // comes out bare, unlike the one in the label checked next.
        QCOMPARE(sales->linkRef()->recordAt<Link>(0)->status(),
            QStringLiteral("https://wiki.example.com/sales?team=eu&view=full"));
        QCOMPARE(node->nodeRef()->recordAt<Treenode>(1)->rawLabel(), QStringLiteral("R&amp;D"));
        QCOMPARE(node->nodeRef()->recordAt<Treenode>(3)->ownerRef()->email(), QString(""));
        // the styles registered themselves while the reply was decoded
        QCOMPARE(Elementstyle::getStyle(4), tree->styleRef()->recordAt<Elementstyle>(2));
        // 16777215 is 0xFFFFFF, the largest value of 24 bits.
        QCOMPARE(Elementstyle::getStyle(4)->lineColor(), 16777215);
        // The reply carries styles 1, 2 and 4. This holds only because init() emptied the registry
        // first.
        QVERIFY(!Elementstyle::getStyle(3));
    }

    // The root of the tree is the requested page, 210, not the main page. The path above it is
    // given by pathids, where 100 is the main page and the last id is the page itself.
    void processPage()
    {
        const auto tree = decodeAs<Tree>(QStringLiteral("php/getTree-process.xml"), QStringLiteral("getTree"));
        QVERIFY(tree);
        QCOMPARE(tree->pathids(), QStringLiteral("100|210"));
        const auto node = tree->nodeRef();
        QCOMPARE(node->id(), 210);
        QCOMPARE(node->type(), QVariant(QStringLiteral("process")));
        QCOMPARE(node->widthratio(), 0.33333333333333);
        QCOMPARE(node->heightratio(), 0.25);
        QCOMPARE(ids<Treenode>(node->nodeRef()), QList<int>({ 211, 212 }));
        const auto first = node->nodeRef()->recordAt<Treenode>(0);
        // Three bullets cover three cases of a link: a file with an id, a web address in status,
        // and none.
        QCOMPARE(ids<Bullet>(first->bulletRef()), QList<int>({ 5001, 5002, 5003 }));
        const auto b1 = first->bulletRef()->recordAt<Bullet>(0);
        QCOMPARE(b1->linkRef()->label(), QStringLiteral("Price list 2024.pdf"));
        QCOMPARE(b1->linkRef()->id(), 7001);
        QCOMPARE(b1->linkRef()->type(), QStringLiteral("file"));
        QCOMPARE(first->bulletRef()->recordAt<Bullet>(1)->linkRef()->status(),
            QStringLiteral("https://crm.example.com/leads?owner=me&status=open"));
        QCOMPARE(first->bulletRef()->recordAt<Bullet>(1)->info(), QString(""));
        // xsi:nil: an absent record
        QVERIFY(!first->bulletRef()->recordAt<Bullet>(2)->linkRef());
        const auto second = node->nodeRef()->recordAt<Treenode>(1);
        // The numeric reference belongs to the HTML of the label. It was escaped in the XML, so it
        // arrives as the characters of the reference and not as a dash.
        QCOMPARE(second->rawLabel(), QStringLiteral("Offer &#8211; contract"));
        QCOMPARE(second->bulletRef()->recordAt<Bullet>(0)->linkRef()->label(), QStringLiteral("Prüfliste.txt"));
        QCOMPARE(second->bulletRef()->recordAt<Bullet>(1)->rawLabel(),
            QStringLiteral("<p>Pricing rules</p><p>see R&amp;D</p>"));
        QCOMPARE(second->writeable(), false);
        // 16773836 is 0xFFF2CC.
        QCOMPARE(Elementstyle::getStyle(5)->bgColor(), 16773836);
    }

    // Both replies carry style 2, and the later one wins. Style 1 comes only with the first reply
    // and has to survive the second, so a new reply adds to the registry and does not clear it.
    void stylesOfALaterReplyReplaceEarlierOnes()
    {
        const auto main = decodeAs<Tree>(QStringLiteral("php/getTree-main.xml"), QStringLiteral("getTree"));
        const auto process = decodeAs<Tree>(QStringLiteral("php/getTree-process.xml"), QStringLiteral("getTree"));
        // These compare pointers: the registry must hand out the very record that stands in the
        // reply's tree, not a copy with equal values.
        QCOMPARE(Elementstyle::getStyle(2), process->styleRef()->recordAt<Elementstyle>(0));
        QCOMPARE(Elementstyle::getStyle(1), main->styleRef()->recordAt<Elementstyle>(0));
    }

    // A reply that ends in a fault leaves the registry as it was: a page cached earlier keeps its
    // styles, whatever part of the bad reply was read before the fault.
    void faultyReplyRegistersNoStyle_data()
    {
        QTest::addColumn<QByteArray>("reply");
        const QByteArray good = data(QStringLiteral("php/getTree-main.xml"));
        // The pattern is 29 bytes long, so cutting at 40 bytes from its start keeps style 2's id
        // and 11 bytes more. Style 1 is complete by then and style 2 is half read. If the pattern
        // were not found, the row would cut near the start and test no style at all, hence the
        // check.
        const qsizetype cut = good.indexOf("<id xsi:type=\"xsd:int\">2</id>");
        QVERIFY(cut > 0);
        // clang-format off
        QTest::newRow("cut after a style's id") << good.left(cut + 40);
        // clang-format on
        QByteArray wrong = good;
        // Here the styles have been read in full when the fault comes: only the id of the node,
        // further on in the reply, is not a number.
        wrong.replace("<id xsi:type=\"xsd:int\">100</id>", "<id xsi:type=\"xsd:int\">a hundred</id>");
        // clang-format off
        QTest::newRow("bad value after the styles") << wrong;
        // The reply is good to its last byte and the second root comes after it. Styles may
        // therefore be registered only once the whole document has been accepted.
        QTest::newRow("garbage after the document") << good + "<x/>";
        // clang-format on
    }
    void faultyReplyRegistersNoStyle()
    {
        QFETCH(QByteArray, reply);
        // The earlier reply registers style 2, which the faulty one carries as well. The variable
        // also keeps that tree in place until the checks are done.
        const auto earlier = decodeAs<Tree>(QStringLiteral("php/getTree-process.xml"), QStringLiteral("getTree"));
        const QSharedPointer<Elementstyle> style2 = Elementstyle::getStyle(2);
        QVERIFY(style2);
        ServiceFault fault;
        // Calls the decoder directly, as the fault is expected and decodeAs would turn it into a
        // failing warning.
        const QVariant v = SoapReplyDecoder::decode(reply, resultOf(QStringLiteral("getTree")), &fault);
        QVERIFY(fault.isFault());
        QVERIFY(!v.isValid());
        // Compares pointers, so a replaced style shows even if its values were the same.
        QCOMPARE(Elementstyle::getStyle(2), style2);
        QVERIFY(!Elementstyle::getStyle(1)); // only the faulty reply carries style 1
        QVERIFY(!Elementstyle::getStyle(4));
    }

    // A nil item keeps its place: a saved column index or a hit's position counts items as sent.
    void nilItemsKeepTheirPlace_data()
    {
        QTest::addColumn<QByteArray>("columns");
        // QByteArray::replace changes the array it is called on, so the rows fill in the id on
        // copies of this template.
        const QByteArray column = "<item xsi:type=\"ns1:Treenode\"><id xsi:type=\"xsd:int\">%1</id></item>";
        // clang-format off
        QTest::newRow("rpc/encoded") << QByteArray(
            "<node SOAP-ENC:arrayType=\"ns1:Treenode[3]\" xsi:type=\"ns1:resargs\">"
            + QByteArray(column).replace("%1", "211") + "<item xsi:nil=\"true\"/>"
            + QByteArray(column).replace("%1", "213") + "</node>");
        // In this form there is no array element: the list is the repeated node element itself,
        // and the nil one stands between its neighbours. No element names a type, so the decoder
        // has to know from the record that an id is a number.
        QTest::newRow("document/literal")
            << QByteArray("<node><id>211</id></node><node xsi:nil=\"true\"/><node><id>213</id></node>");
        // clang-format on
    }
    void nilItemsKeepTheirPlace()
    {
        QFETCH(QByteArray, columns);
        // One frame serves both rows, because each of them supplies what follows the id of the
        // outer node. The prefixes used by the rows are bound here; without the one for xsi, the
        // nil attribute would not be readable as such.
        const QByteArray body
            = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:getTreeResponse>"
              "<return><node><id>210</id>"
            + columns + "</node></return></ns1:getTreeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        ServiceFault fault;
        const auto tree = qSharedPointerObjectCast<Tree>(
            SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getTree")), &fault).value<RecordRef>());
        // Shows the decoder's own message when there is no tree, which tells more than a null
        // pointer does.
        QVERIFY2(tree, qPrintable(fault.message()));
        const auto list = tree->nodeRef()->nodeRef();
        QCOMPARE(list->size(), 3);
        QCOMPARE(list->recordAt<Treenode>(0)->id(), 211);
        // The nil item is in the list as a null record, so code that walks a list has to expect
        // null between records.
        QVERIFY(!list->recordAt(1));
        QCOMPARE(list->recordAt<Treenode>(2)->id(), 213);
        // configure() is what numbers the children. With items 211, nil and 213, the last one gets
        // index 2; had the nil been dropped, it would get 1. It also has to be known as the last
        // child although a null stands before it.
        tree->configure();
        QCOMPARE(list->recordAt<Treenode>(2)->index(), 2.0);
        QVERIFY(list->recordAt<Treenode>(2)->isLastChild());
    }

    void searchHits()
    {
        const auto hits = decodeList(QStringLiteral("php/searchNodes.xml"), QStringLiteral("searchNodes"));
        QVERIFY(hits);
        QCOMPARE(ids<SearchElement>(hits), QList<int>({ 211, 5002, 5003 }));
        // The three hits show the difference between parent and page. Hit 211 is a step on page
        // 210, so both are 210. Hits 5002 and 5003 are bullets of step 211: their parent is 211,
        // but the page to open is still 210.
        QList<int> pos, parent, page;
        for (int i = 0; i < hits->size(); ++i) {
            pos << hits->recordAt<SearchElement>(i)->pos();
            parent << hits->recordAt<SearchElement>(i)->parent();
            page << hits->recordAt<SearchElement>(i)->parentPage();
        }
        QCOMPARE(pos, QList<int>({ 0, 1, 2 }));
        QCOMPARE(parent, QList<int>({ 210, 211, 211 }));
        QCOMPARE(page, QList<int>({ 210, 210, 210 }));
        // The parts of a path are separated by a bar and keep their HTML, while the hit itself is
        // not among them.
        QCOMPARE(hits->recordAt<SearchElement>(2)->path(),
            QStringLiteral("Process Map|<p>Sales</p><p>Europe</p>|Acquire customers"));
        QCOMPARE(hits->recordAt<SearchElement>(1)->label(), QStringLiteral("Log the lead in the CRM"));
    }

    void user()
    {
        const auto u = decodeAs<User>(QStringLiteral("php/getUser.xml"), QStringLiteral("getUser"));
        QVERIFY(u);
        QCOMPARE(u->ID(), 102);
        QCOMPARE(u->username(), QStringLiteral("jmueller"));
        QCOMPARE(u->lastName(), QStringLiteral("Müller"));
        QCOMPARE(elements(u->groupRef()), QVariantList({ 20, 30 }));
    }

    // An error reported by the service has a kind of its own, apart from the faults the decoder
    // raises about a reply it cannot read. The code is kept with its prefix, as sent, and no
    // result comes with it.
    void soapFault()
    {
        ServiceFault fault;
        const QVariant v = decode(QStringLiteral("php/getTree-unknown.xml"), QStringLiteral("getTree"), &fault);
        QVERIFY(!v.isValid());
        QCOMPARE(fault.kind(), ServiceFault::Kind::Soap);
        QCOMPARE(fault.code(), QStringLiteral("SOAP-ENV:Client"));
        QCOMPARE(fault.message(), QStringLiteral("Unknown node 999"));
    }

    void documentLiteralTree()
    {
        const auto tree = decodeAs<Tree>(QStringLiteral("doclit-getTree.xml"), QStringLiteral("getTree"));
        QVERIFY(tree);
        // The styles register in this form too, so the registry does not depend on how the reply
        // was encoded.
        QCOMPARE(ids<Elementstyle>(tree->styleRef()), QList<int>({ 2, 3 }));
        QCOMPARE(Elementstyle::getStyle(3)->shape(), QStringLiteral("chevron"));
        const auto node = tree->nodeRef();
        QCOMPARE(node->id(), 210);
        QCOMPARE(node->info(), QString(""));
        QCOMPARE(node->searchable(), true);
        QCOMPARE(node->ownerRef()->owner(), 101);
        QCOMPARE(ids<Treenode>(node->nodeRef()), QList<int>({ 211, 212 }));
        const auto first = node->nodeRef()->recordAt<Treenode>(0);
        // Bullet 5003 has no link record here, just as in the encoded reply, so callers see the
        // same result from both forms.
        QCOMPARE(ids<Bullet>(first->bulletRef()), QList<int>({ 5001, 5003 }));
        QCOMPARE(first->bulletRef()->recordAt<Bullet>(0)->linkRef()->id(), 7001);
        QVERIFY(!first->bulletRef()->recordAt<Bullet>(1)->linkRef());
        QCOMPARE(first->widthratio(), 0.5);
        QVERIFY(std::isnan(first->heightratio())); // not sent: stays as a new record has it
        // A list field whose element was not sent stays null. That differs from the encoded
        // replies, where a list without items is sent and comes out empty, so callers have to
        // allow for both.
        QVERIFY(!node->nodeRef()->recordAt<Treenode>(1)->bulletRef());
        QCOMPARE(tree->pathids(), QStringLiteral("100|210"));
    }

    // The values asked for here match those of the encoded logon, apart from a shorter list of
    // allowed types: the form of the reply must not show in the records.
    void documentLiteralLogon()
    {
        const auto r = decodeAs<LogonResponse>(QStringLiteral("doclit-logon.xml"), QStringLiteral("logon"));
        QVERIFY(r);
        QCOMPARE(r->sessionId(), QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        QCOMPARE(elements(r->userDataRef()->groupRef()), QVariantList({ 10, 20 }));
        QCOMPARE(r->userDataRef()->startNode(), 100);
        QCOMPARE(elements(r->settingsRef()->allowedtypeRef()), QVariantList({ "pdf" }));
        QCOMPARE(ids<SearchElement>(r->settingsRef()->favoriteRef()), QList<int>({ 220, 212 }));
    }

    // A list result has no element around it in this form. The response holds one return element
    // per hit, and the decoder has to gather them into a single list.
    void documentLiteralRepeatedResults()
    {
        const auto hits = decodeList(QStringLiteral("doclit-searchNodes.xml"), QStringLiteral("searchNodes"));
        QVERIFY(hits);
        QCOMPARE(ids<SearchElement>(hits), QList<int>({ 211, 5002 }));
        QCOMPARE(hits->recordAt<SearchElement>(1)->parent(), 211);
    }

    // Repeated document/literal elements are records even when an unknown field comes first.
    void documentLiteralUnknownFieldFirst()
    {
        // The field score is not known to the record. It comes first in one hit and last in the
        // other, so neither the first child nor the order of the fields can decide whether an
        // element is a record. Unknown fields are passed over, and the known ones after them are
        // still read.
        const QByteArray body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                "<searchNodesResponse xmlns=\"urn:sk:doclit\">"
                                "<return><score>0.9</score><label>Acquire customers</label><id>211</id></return>"
                                "<return><id>5002</id><score>0.5</score></return>"
                                "</searchNodesResponse></s:Body></s:Envelope>";
        ServiceFault fault;
        const auto hits = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("searchNodes")), &fault)
                              .value<QSharedPointer<RecordList>>();
        QVERIFY2(hits, qPrintable(fault.message()));
        QCOMPARE(ids<SearchElement>(hits), QList<int>({ 211, 5002 }));
        QCOMPARE(hits->recordAt<SearchElement>(0)->label(), QStringLiteral("Acquire customers"));
    }

    // A reference must lead to the record it stands for; anything else would pass as a record of
    // zeros and empty texts.
    void referenceToNoRecord_data()
    {
        QTest::addColumn<QByteArray>("target");
        // clang-format off
        QTest::newRow("other fields") << QByteArray("<multiRef id=\"u\"><colour>red</colour></multiRef>");
        // A text where a record belongs must be a fault too, and must not be dropped in favour of
        // an empty record.
        QTest::newRow("a plain text") << QByteArray("<multiRef id=\"u\">anna</multiRef>");
        QTest::newRow("empty") << QByteArray("<multiRef id=\"u\"/>");
        // clang-format on
    }
    void referenceToNoRecord()
    {
        QFETCH(QByteArray, target);
        // The result only points to #u, and the element with that id stands beside the response in
        // the body. This is how replies with multiple references are laid out.
        const QByteArray body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                "<getUserResponse><return href=\"#u\"/></getUserResponse>"
            + target + "</s:Body></s:Envelope>";
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getUser")), &fault);
        // The kind is Decode, because the XML and the envelope are fine and only the content does
        // not fit. The message names both the reference and the record type that was expected
        // there.
        QCOMPARE(fault.kind(), ServiceFault::Kind::Decode);
        QVERIFY2(fault.message().contains(QLatin1String("refers to #u, which holds no field of User")),
            qPrintable(fault.message()));
        QVERIFY(!v.isValid());
    }

    void noHitsIsAnEmptyList_data()
    {
        QTest::addColumn<QByteArray>("response");
        // clang-format off
        QTest::newRow("document/literal, no element") << QByteArray("<searchNodesResponse xmlns=\"urn:sk:doclit\"/>");
        // The prefix A is bound to the encoding namespace in the frame below. Usual prefixes such
        // as SOAP-ENC are a habit, not a rule, so attributes have to be recognised by their
        // namespace.
        QTest::newRow("rpc/encoded, empty array")
            << QByteArray("<ns1:searchNodesResponse xmlns:ns1=\"urn:sk\"><return A:arrayType=\"ns1:SearchElement[0]\" "
                          "xsi:type=\"A:Array\"/></ns1:searchNodesResponse>");
        // A nil result of a list operation becomes an empty list. This differs from a nil item
        // inside a list, which stays as a null in its place.
        QTest::newRow("rpc/encoded, nil")
            << QByteArray("<ns1:searchNodesResponse xmlns:ns1=\"urn:sk\"><return xsi:nil=\"true\"/>"
                          "</ns1:searchNodesResponse>");
        // clang-format on
    }
    void noHitsIsAnEmptyList()
    {
        QFETCH(QByteArray, response);
        const QByteArray body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                "xmlns:A=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
            + response + "</s:Body></s:Envelope>";
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("searchNodes")), &fault);
        QVERIFY2(!fault.isFault(), qPrintable(fault.message()));
        const auto hits = v.value<QSharedPointer<RecordList>>();
        // Callers can go through the hits without a null check, as the list is there even when
        // nothing was found.
        QVERIFY(hits);
        QCOMPARE(hits->size(), 0);
        // The JSON has to be an empty array as well, not a null.
        QCOMPARE(RecordJson::write(v, 2), QByteArray("[]"));
    }

    // The record is spread over several elements that refer to each other by id. After decoding,
    // nothing of that is left: the fields read as they do in an inline reply.
    void multiReferences()
    {
        const auto r = decodeAs<LogonResponse>(QStringLiteral("multiref-logon.xml"), QStringLiteral("logon"));
        QVERIFY(r);
        QCOMPARE(r->sessionId(), QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        QCOMPARE(r->userDataRef()->ID(), 101);
        QCOMPARE(r->userDataRef()->username(), QStringLiteral("anna"));
        QCOMPARE(elements(r->userDataRef()->groupRef()), QVariantList({ 10, 20 }));
        const auto favorites = r->settingsRef()->favoriteRef();
        // The first two items refer to the same element and both keep their place in the list.
        // Sharing a record does not remove a duplicate.
        QCOMPARE(ids<SearchElement>(favorites), QList<int>({ 220, 220, 212 }));
        // one element referred to twice is one record
        QCOMPARE(favorites->recordAt<SearchElement>(0), favorites->recordAt<SearchElement>(1));
    }

    void inlineReferences()
    {
        const auto tree = decodeAs<Tree>(QStringLiteral("inline-ref-getTree.xml"), QStringLiteral("getTree"));
        QVERIFY(tree);
        const auto node = tree->nodeRef();
        QCOMPARE(ids<Treenode>(node->nodeRef()), QList<int>({ 211, 212 }));
        // Compares pointers: the owner of the first child is the same record as the owner of the
        // page, so a change made through one would be seen through the other.
        QCOMPARE(node->nodeRef()->recordAt<Treenode>(0)->ownerRef(), node->ownerRef());
        QCOMPARE(node->nodeRef()->recordAt<Treenode>(1)->ownerRef()->owner(), 101);
    }

    // Owners of plain values that come again are one record; what could decode otherwise is not
    // shared: other values, a nil against an empty text, the same bytes where a prefix means
    // another namespace.
    void repeatedOwnersShareOneRecord_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("secondScope"); // attributes of the elements around the second
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("secondEmail");
        QTest::addColumn<bool>("firstNil");
        // The owners are built from these pieces. The prefix q is deliberately not declared in
        // them, so its meaning comes from the element around the owner and the same bytes can mean
        // two things.
        const QByteArray anna = "<owner>4</owner><email>anna@example.com</email>";
        const QByteArray nilEmail = "<email q:nil=\"true\"/>";
        const QByteArray xsi = "xmlns:q=\"http://www.w3.org/2001/XMLSchema-instance\"";
        // clang-format off
        QTest::newRow("the same") << anna << anna << xsi << true << "anna@example.com" << false;
        // An ampersand reference in the value must not prevent sharing, nor may it stay unresolved
        // in the shared record.
        QTest::newRow("the same with a reference") << QByteArray("<email>a&amp;b</email>")
            << QByteArray("<email>a&amp;b</email>") << xsi << true << "a&b" << false;
        QTest::newRow("another address") << anna << QByteArray("<owner>4</owner><email>bert@example.com</email>")
            << xsi << false << "bert@example.com" << false;
        // Differs from the first owner in the number alone, as the row before differs in the
        // address alone, so each field has to count in the comparison.
        QTest::newRow("another owner") << anna << QByteArray("<owner>5</owner><email>anna@example.com</email>")
            << xsi << false << "anna@example.com" << false;
        // Both owners read "abc" once their texts are run together: "ab" and "c" against "a" and
        // "bc". A comparison that forgot where elements end would share them. The expected "bc"
        // also shows that the last of two equal elements sets the field.
        QTest::newRow("text split") << QByteArray("<email>ab</email><email>c</email>")
            << QByteArray("<email>a</email><email>bc</email>") << xsi << false << "bc" << false;
        // A nil address is a null string and an empty element is an empty one. They print alike,
        // but the records differ.
        QTest::newRow("nil, then empty") << nilEmail << QByteArray("<email></email>") << xsi << false << "" << true;
        // The bytes are identical, but around the second owner q stands for urn:other. There the
        // attribute does not mean nil, so the address is empty and not null.
        QTest::newRow("a prefix bound to another namespace") << nilEmail << nilEmail
            << QByteArray("xmlns:q=\"urn:other\"") << false << "" << true;
        // clang-format on
    }
    void repeatedOwnersShareOneRecord()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, secondScope);
        QFETCH(bool, shared);
        QFETCH(QString, secondEmail);
        QFETCH(bool, firstNil);
        // Puts the declaration of q on the item and not on the owner, so the bytes of the owner
        // stay the same whatever q means.
        auto bullet = [](int id, const QByteArray &scope, const QByteArray &owner) {
            return "<item " + scope + "><id>" + QByteArray::number(id) + "</id><owner>" + owner + "</owner></item>";
        };
        const QByteArray xsi = "xmlns:q=\"http://www.w3.org/2001/XMLSchema-instance\"";
        // Each owner comes twice in a row: bullets 10 and 11 carry the first, 12 and 13 the
        // second. That allows comparing repeats of one owner as well as the first against the
        // second.
        const QByteArray body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                "<getTreeResponse><return><node><id>2</id><bullet>"
            + bullet(10, xsi, first) + bullet(11, xsi, first) + bullet(12, secondScope, second)
            + bullet(13, secondScope, second) + "</bullet></node></return></getTreeResponse></e:Body></e:Envelope>";
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getTree")), &fault);
        QVERIFY2(!fault.isFault(), qPrintable(fault.message()));
        const auto node = qSharedPointerObjectCast<Tree>(v.value<RecordRef>())->nodeRef();
        QCOMPARE(ids<Bullet>(node->bulletRef()), QList<int>({ 10, 11, 12, 13 }));
        const auto owner = [&](int i) { return node->bulletRef()->recordAt<Bullet>(i)->ownerRef(); };
        // In the last row q has two meanings within one reply. Then no owner is shared at all, not
        // even between bullets 10 and 11, whose bytes and surroundings are the same.
        const bool flat = secondScope == xsi; // else no prefix means the same everywhere
        QCOMPARE(owner(0) == owner(1), flat);
        QCOMPARE(owner(2) == owner(3), flat);
        QCOMPARE(owner(1) == owner(2), shared);
        QCOMPARE(owner(2)->email(), secondEmail);
        // Holds in each row: the second owner's address was either sent with a text or sent empty,
        // and in the last row the attribute is not a nil.
        QVERIFY(!owner(2)->email().isNull());
        QCOMPARE(owner(0)->email().isNull(), firstNil);
        // The JSON says each owner in full, shared or not.
        QCOMPARE(RecordJson::write(v, 0).count("\"owner\":{"), 4);
        // A later reply makes records of its own.
        const QVariant again = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getTree")), &fault);
        // The first result is still held by v and node, so its records are alive and a new record
        // cannot happen to get the address of an old one. Without that, comparing the pointers
        // would prove nothing.
        const auto later = qSharedPointerObjectCast<Tree>(again.value<RecordRef>())->nodeRef();
        QVERIFY(later->bulletRef()->recordAt<Bullet>(0)->ownerRef() != owner(0));
    }

    void hostile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ServiceFault::Kind>("kind");
        QTest::addColumn<QString>("messagePart");
        // clang-format off
        QTest::newRow("truncated") << "hostile-truncated.xml"
                                   << "getTree" << ServiceFault::Kind::Malformed << "truncated";
        // The message gives the record, the field and the text as sent. Digits followed by letters
        // are not read as far as they go: "5002abc" is a fault, not 5002.
        QTest::newRow("not an int") << "hostile-wrong-int.xml"
                                    << "getTree" << ServiceFault::Kind::Decode
                                    << "Bullet.id is not a 32-bit integer: \"5002abc\"";
        // A number that is written correctly can still be too large. It must end in a fault and
        // not wrap round to some other id.
        QTest::newRow("int overflow") << "hostile-int-overflow.xml"
                                      << "getTree" << ServiceFault::Kind::Decode
                                      << "Treenode.id is not a 32-bit integer";
        QTest::newRow("not a bool") << "hostile-wrong-bool.xml"
                                    << "getTree" << ServiceFault::Kind::Decode << "Elementstyle.depth is not a boolean";
        // Elements where a number belongs are reported, not skipped, so the field cannot end up
        // with its default.
        QTest::newRow("record for int") << "hostile-record-for-int.xml"
                                        << "getTree" << ServiceFault::Kind::Decode << "Treenode.style holds elements";
        // Refused stands for input the decoder will not process further, as against Malformed for
        // broken XML and Decode for content that does not fit the record.
        QTest::newRow("deeply nested") << "hostile-deep.xml"
                                       << "getTree" << ServiceFault::Kind::Refused << "deeper than 128 levels";
        // The two entity rows expect the same answer: the DTD itself is the reason to refuse,
        // whatever its entities would expand to or load.
        QTest::newRow("entity expansion") << "hostile-entities.xml"
                                          << "getUser" << ServiceFault::Kind::Refused << "DTD";
        QTest::newRow("external entity") << "hostile-external-entity.xml"
                                         << "getUser" << ServiceFault::Kind::Refused << "DTD";
        // Following the references would not end, so the decoder has to notice that it came back
        // to a value it is still reading.
        QTest::newRow("reference cycle") << "multiref-cycle.xml"
                                         << "getPages" << ServiceFault::Kind::Decode << "reference cycle";
        QTest::newRow("missing reference") << "multiref-missing.xml"
                                           << "getUser" << ServiceFault::Kind::Decode << "refers to #nowhere";
        // This row expects no fault. An empty text is contained in any message, so the second
        // check passes and the row tests the kind alone.
        QTest::newRow("a request, not a reply") << "php/request-logon.xml"
                                                << "getUser" << ServiceFault::Kind::None << "";
        // clang-format on
    }

    void hostile()
    {
        QFETCH(QString, file);
        QFETCH(QString, operation);
        QFETCH(ServiceFault::Kind, kind);
        QFETCH(QString, messagePart);
        ServiceFault fault;
        // The value is left aside and only the fault counts. The helper decode is used because
        // decodeAs would turn the expected fault into a failing warning.
        decode(file, operation, &fault);
        QCOMPARE(fault.kind(), kind);
        QVERIFY2(fault.message().contains(messagePart), qPrintable(fault.message()));
    }

    // References chain values as deep as they like while the XML stays two levels deep; a long chain
    // must end in a fault, not in a stack overflow. A shorter one still decodes.
    void referenceChains_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<ServiceFault::Kind>("kind");
        // clang-format off
        QTest::newRow("within the bound") << 100 << ServiceFault::Kind::None;
        // Many times more than the first row, so the answer does not hang on where exactly the
        // bound lies.
        QTest::newRow("far beyond it") << 20000 << ServiceFault::Kind::Refused;
        // clang-format on
    }
    void referenceChains()
    {
        QFETCH(int, links);
        QByteArray body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                          "<getPagesResponse><return href=\"#p0\"/></getPagesResponse>";
        // Each element holds a page list with one item that refers to the next element. With links
        // set to 2, p0 leads to p1 and p1 to p2, which is the plain page added after the loop. All
        // of them stand side by side in the body, so the limit on nested XML levels does not
        // apply.
        for (int i = 0; i < links; ++i)
            body += "<multiRef id=\"p" + QByteArray::number(i) + "\"><p><item href=\"#p" + QByteArray::number(i + 1)
                + "\"/></p></multiRef>";
        body += "<multiRef id=\"p" + QByteArray::number(links) + "\"><lbl>last</lbl></multiRef></e:Body></e:Envelope>";
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getPages")), &fault);
        QFETCH(ServiceFault::Kind, kind);
        // Both rows check the kind. The message is looked at only for the long chain, where it
        // must name the depth and not a cycle or a missing target.
        QCOMPARE(fault.kind(), kind);
        if (kind == ServiceFault::Kind::None)
            QVERIFY(v.isValid());
        else
            QVERIFY2(fault.message().contains(QLatin1String("levels deep")), qPrintable(fault.message()));
    }

    void notSoap_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("messagePart");
        // clang-format off
        QTest::newRow("html") << QByteArray("<html><body>Bad gateway</body></html>") << "not a SOAP envelope";
        // What a failing script may print in place of XML. The fault is about the syntax, while
        // the HTML page before it is sound XML and fails for not being an envelope.
        QTest::newRow("text") << QByteArray("Fatal error: out of memory") << "not well-formed";
        // An empty body and a missing one are told apart by their messages, as the two rows show.
        QTest::newRow("empty body") << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                  "<e:Body/></e:Envelope>")
                                    << "body is empty";
        QTest::newRow("no body") << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>")
                                 << "no SOAP body";
        // The version is recognised by the namespace of the envelope. Naming it tells the reader
        // more than saying that this is no SOAP envelope.
        QTest::newRow("soap 1.2") << QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\">"
                                                "<e:Body/></e:Envelope>")
                                  << "SOAP 1.2";
        // A Fault counts as one only in the envelope's namespace. This one is therefore not
        // reported as a fault of the service, and as nothing else is in the body, there is no
        // response either.
        QTest::newRow("only a Fault of another namespace") << QByteArray(
            "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
            "<x:Fault xmlns:x=\"urn:other\"><faultcode>Server</faultcode><faultstring>boom</faultstring></x:Fault>"
            "</e:Body></e:Envelope>")
            << "no response, only a Fault of namespace urn:other";
        // The reply is complete before the stray tag starts. Reading has to go on to the end of
        // the document before a result is given out.
        QTest::newRow("garbage after") << QByteArray(
            "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<e:Body><r><return>1</return></r></e:Body></e:Envelope><x>")
                                       << "not well-formed";
        // clang-format on
    }

    // Two elements with one id: a reference to it could mean either, so the reply is refused. Ids
    // that nothing refers to are left alone.
    void idTwice_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<ServiceFault::Kind>("kind");
        // clang-format off
        QTest::newRow("referred to") << QByteArray("<return href=\"#u\"/>") << ServiceFault::Kind::Malformed;
        QTest::newRow("not referred to") << QByteArray("<return><username>carl</username></return>")
                                         << ServiceFault::Kind::None;
        // clang-format on
    }
    void idTwice()
    {
        QFETCH(QByteArray, result);
        QFETCH(ServiceFault::Kind, kind);
        // Both elements carry the id u with different names, so whichever one was picked, the
        // result would look right. The row decides only whether anything refers to them.
        const QByteArray body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                "<getUserResponse>"
            + result
            + "</getUserResponse>"
              "<multiRef id=\"u\"><username>anna</username></multiRef>"
              "<multiRef id=\"u\"><username>bert</username></multiRef></e:Body></e:Envelope>";
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getUser")), &fault);
        QCOMPARE(fault.kind(), kind);
        if (kind == ServiceFault::Kind::None) {
            // The user written inside the response is returned, untouched by the two elements
            // beside it.
            QCOMPARE(qSharedPointerObjectCast<User>(v.value<RecordRef>())->username(), QStringLiteral("carl"));
            return;
        }
        QVERIFY(!v.isValid());
        QVERIFY2(
            fault.message().contains(QLatin1String("two elements carry the id \"u\"")), qPrintable(fault.message()));
    }

    void notSoap()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, messagePart);
        ServiceFault fault;
        SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getUser")), &fault);
        // The kind is the same for all rows, so it has no column: a body that is not a SOAP reply
        // is Malformed, whatever is wrong with it.
        QCOMPARE(fault.kind(), ServiceFault::Kind::Malformed);
        QVERIFY2(fault.message().contains(messagePart), qPrintable(fault.message()));
    }

    // The reader's rules hold whatever the parser under it lets through.
    void notWellFormed_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<ServiceFault::Kind>("kind");
        QTest::addColumn<QString>("messagePart");
        // Bad references are expected as Refused and the other errors as Malformed. Keeping the
        // two apart matters, since the tests check the kind as well as the message.
        const auto refused = ServiceFault::Kind::Refused;
        const auto malformed = ServiceFault::Kind::Malformed;
        // clang-format off
        QTest::newRow("undeclared entity") << QByteArray("<item>&nbsp;</item>") << refused << "undeclared entity";
        QTest::newRow("entity in an attribute")
            << QByteArray("<item a=\"&x;\">1</item>") << refused << "undeclared entity";
        QTest::newRow("character reference to NUL")
            << QByteArray("<item>&#0;</item>") << refused << "character reference";
        // U+D800 is half of a surrogate pair and not a character, so a reference to it is as wrong
        // as one to NUL.
        QTest::newRow("reference to a surrogate")
            << QByteArray("<item>&#xD800;</item>") << refused << "character reference";
        // Without the semicolon this is no reference to an ampersand. It has to be refused and not
        // read as the text "a & b".
        QTest::newRow("unterminated reference")
            << QByteArray("<item>a &amp b</item>") << refused << "undeclared entity";
        QTest::newRow("invalid UTF-8") << QByteArray("<item>\xFF</item>") << malformed << "invalid UTF-8";
        // C0 AF would give 0x2F, a slash, written in two bytes where one is enough. UTF-8 allows
        // just the shortest form.
        QTest::newRow("overlong UTF-8") << QByteArray("<item>\xC0\xAF</item>") << malformed << "invalid UTF-8";
        // ED A0 80 works out to U+D800, which UTF-8 does not allow to be encoded. It is the byte
        // form of the reference tested above.
        QTest::newRow("UTF-8 of a surrogate")
            << QByteArray("<item>\xED\xA0\x80</item>") << malformed << "invalid UTF-8";
        // These three bytes are correct UTF-8 for U+FFFF, so the encoding check lets them pass and
        // a separate check on the character has to catch them.
        QTest::newRow("U+FFFF") << QByteArray("<item>\xEF\xBF\xBF</item>") << malformed << "U+FFFF, which XML does not allow";
        QTest::newRow("control character") << QByteArray("<item>\x01</item>") << malformed << "control character";
        // The length is given because the text holds a NUL, at which a plain literal would end: 6
        // bytes for the start tag, 3 for the content and 7 for the end tag make 16.
        QTest::newRow("NUL byte") << QByteArray("<item>a\0b</item>", 16) << malformed << "control character";
        QTest::newRow("attribute twice") << QByteArray("<item a=\"1\" a=\"2\">x</item>") << malformed << "twice";
        // The names p:a and q:a differ as written, but both prefixes stand for urn:a, so it is one
        // attribute given twice. This can be seen only after the prefixes have been resolved.
        QTest::newRow("attribute twice by namespace")
            << QByteArray("<item xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:a=\"1\" q:a=\"2\">x</item>") << malformed
            << "twice";
        QTest::newRow("'<' in an attribute") << QByteArray("<item a=\"<\">x</item>") << malformed << "'<'";
        QTest::newRow("unbound element prefix") << QByteArray("<u:item>x</u:item>") << malformed << "not bound";
        QTest::newRow("unbound attribute prefix") << QByteArray("<item u:a=\"1\">x</item>") << malformed << "not bound";
        // An empty namespace may take back the default one, but not that of a prefix.
        QTest::newRow("prefix bound to nothing")
            << QByteArray("<item xmlns:p=\"\">x</item>") << malformed << "bound to no";
        QTest::newRow("mismatched end tag") << QByteArray("<item>x</itme>") << malformed << "not well-formed";
        // clang-format on
    }
    void notWellFormed()
    {
        QFETCH(QByteArray, value);
        QFETCH(ServiceFault::Kind, kind);
        QFETCH(QString, messagePart);
        // The operation returns a list of texts, so no conversion to a number or a record can fail
        // here and the fault must come from reading the XML.
        const QByteArray body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r><return>"
            + value + "</return></r></e:Body></e:Envelope>";
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getFileList")), &fault);
        QCOMPARE(fault.kind(), kind);
        QVERIFY2(fault.message().contains(messagePart), qPrintable(fault.message()));
        QVERIFY(!v.isValid());
    }

    // The bytes are checked many at a time: a character is judged wherever it falls in such a run,
    // also when it straddles two, and the byte named is the one at fault.
    void charactersCheckedAtEveryOffset()
    {
        const QByteArray head = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r><return>"
                                "<item>";
        const QByteArray tail = "</item></return></r></e:Body></e:Envelope>";
        const auto type = resultOf(QStringLiteral("getFileList"));
        // 40 offsets in a row cover each position within a run of 8, 16 or 32 bytes, wherever in
        // the document the run starts.
        for (int pad = 0; pad < 40; ++pad) {
            // A character of three bytes, the euro sign, and one of four, U+1F600, followed by a
            // plain letter. Moving them along puts the border of a run between each pair of their
            // bytes at some offset.
            const QByteArray text = QByteArray(pad, 'a') + "\xE2\x82\xAC\xF0\x9F\x98\x80z";
            ServiceFault fault;
            const QVariant v = SoapReplyDecoder::decode(head + text + tail, type, &fault);
            QVERIFY2(!fault.isFault(), qPrintable(QStringLiteral("pad %1: %2").arg(pad).arg(fault.message())));
            QCOMPARE(v.value<QSharedPointer<RecordList>>()->at(0).toString(), QString::fromUtf8(text));

            // The first fault is a character of three bytes whose last byte is a letter. The
            // second is a control character, 0x1F, which the message gives as 31.
            const struct
            {
                QByteArray bad;
                const char *message;
            } faults[] = { { "\xE2\x82z", "invalid UTF-8 at byte " }, { "\x1F", "control character 31 at byte " } };
            for (const auto &f : faults) {
                // The good character of two bytes before the fault makes sure that bytes are
                // counted, not characters.
                const QByteArray body = head + QByteArray(pad, 'a') + "\xC3\xBC" + f.bad + tail;
                SoapReplyDecoder::decode(body, type, &fault);
                QCOMPARE(fault.kind(), ServiceFault::Kind::Malformed);
                // Counted from 0, the fault lies after the head, the padding and the two bytes of
                // the good character. With a padding of 5 that is head.size() + 7. For the broken
                // character, it is its first byte and not the letter that interrupts it. endsWith
                // compares the number to its last digit.
                const QString expected = QLatin1String(f.message) + QString::number(head.size() + pad + 2);
                QVERIFY2(fault.message().endsWith(expected), qPrintable(fault.message()));
            }
        }
        // A fault in the last bytes, which are looked at one by one.
        ServiceFault fault;
        SoapReplyDecoder::decode(head + "x" + tail + "\xFF", type, &fault);
        QVERIFY2(fault.message().contains(QLatin1String("invalid UTF-8")), qPrintable(fault.message()));
    }

    // A document whose every '&' starts a good reference skips the look for references in the
    // tree: a bad one is found wherever it falls among the bytes looked at many at a time, in a
    // text or an attribute, while a '&' in a comment or CDATA section is no reference at all.
    void referencesCheckedAtEveryOffset()
    {
        const QByteArray head = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r><return>";
        const QByteArray tail = "</return></r></e:Body></e:Envelope>";
        const auto type = resultOf(QStringLiteral("getFileList"));
        // Returns the text of the last item, or a null string if there is no list, so that a bad
        // reply cannot stop the loop. It hides the helper of the same name that reads files.
        auto decode = [&](const QByteArray &items, ServiceFault *fault) {
            const QVariant v = SoapReplyDecoder::decode(head + items + tail, type, fault);
            const auto list = v.value<QSharedPointer<RecordList>>();
            return list && list->size() > 0 ? list->at(list->size() - 1).toString() : QString();
        };
        for (int pad = 0; pad < 40; ++pad) {
            const QByteArray a(pad, 'a');
            const QString where = QStringLiteral("pad %1").arg(pad);
            ServiceFault fault;
            // Two good references side by side, one by name and one by number: 0x41 is the letter
            // A. They show that the padding alone causes no fault.
            QCOMPARE(decode("<item>" + a + "&amp;&#x41;</item>", &fault), QString::fromLatin1(a + "&A"));
            QVERIFY2(!fault.isFault(), qPrintable(where + fault.message()));
            // The bad reference comes in turn after a good one in the same text, within an
            // attribute, in the item after a good one, and without its semicolon right before a
            // tag. A good reference earlier on must not end the search.
            for (const QByteArray &bad : { "<item>&amp;" + a + "&x;</item>", "<item a=\"" + a + "&x;\">1</item>",
                     "<item>&lt;</item><item>" + a + "&#0;</item>", "<item>" + a + "&amp</item>" }) {
                decode(bad, &fault);
                QCOMPARE(fault.kind(), ServiceFault::Kind::Refused);
                QVERIFY2(fault.message().contains(QLatin1String("reference")), qPrintable(where + fault.message()));
            }
        }
        ServiceFault fault;
        // The comment is passed over and the CDATA text is taken literally, so its "&y;" is the
        // value and not an undeclared entity.
        QCOMPARE(decode("<!-- &x; --><item>&amp;</item><item><![CDATA[&y;]]></item>", &fault), QStringLiteral("&y;"));
        QVERIFY2(!fault.isFault(), qPrintable(fault.message()));
        // The opposite case: a CDATA section before it must not hide a bad reference in the text
        // that follows.
        decode("<item><![CDATA[&y;]]></item><item>&z;</item>", &fault);
        QCOMPARE(fault.kind(), ServiceFault::Kind::Refused);
        // The last byte, looked at on its own.
        SoapReplyDecoder::decode(head + "<item>&amp;</item>" + tail + "&", type, &fault);
        // A lone ampersand after the root is no reference in a value, so it is reported as broken
        // XML and not as refused.
        QCOMPARE(fault.kind(), ServiceFault::Kind::Malformed);
    }

    void documentLevel_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ServiceFault::Kind>("kind");
        QTest::addColumn<QString>("messagePart");
        // Good on its own: logoff may come back without a return element. Any fault in the rows
        // built from it is thus caused by what the row puts before or after.
        const QByteArray envelope
            = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r/></e:Body></e:Envelope>";
        // clang-format off
        QTest::newRow("two roots") << envelope + envelope << ServiceFault::Kind::Malformed << "more than one root";
        QTest::newRow("text after the root")
            << envelope + "trailing" << ServiceFault::Kind::Malformed << "text outside";
        // The parser takes the last byte for its own end mark: one character alone is seen too.
        QTest::newRow("one character after the root")
            << envelope + "x" << ServiceFault::Kind::Malformed << "text outside";
        // The line end after the root is allowed, but it must not hide the character before it.
        QTest::newRow("one character and a line end after the root") << envelope + "x\r\n"
                                                                     << ServiceFault::Kind::Malformed << "text outside";
        QTest::newRow("text before the root")
            << "leading" + envelope << ServiceFault::Kind::Malformed << "text outside";
        // This DTD declares nothing, yet it is refused like those with entities, so the decision
        // does not depend on what the DTD holds.
        QTest::newRow("doctype without a subset")
            << "<!DOCTYPE e:Envelope>" + envelope << ServiceFault::Kind::Refused << "DTD";
        QTest::newRow("unknown encoding") << "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + envelope
                                          << ServiceFault::Kind::Malformed << "encoding that is not supported";
        // The document ends before any root has started, which is reported in the same way as a
        // reply that was cut off.
        QTest::newRow("nothing but a comment")
            << QByteArray("<!-- -->") << ServiceFault::Kind::Malformed << "truncated";
        // clang-format on
    }
    void documentLevel()
    {
        QFETCH(QByteArray, body);
        QFETCH(ServiceFault::Kind, kind);
        QFETCH(QString, messagePart);
        ServiceFault fault;
        SoapReplyDecoder::decode(body, resultOf(QStringLiteral("logoff")), &fault);
        QCOMPARE(fault.kind(), kind);
        QVERIFY2(fault.message().contains(messagePart), qPrintable(fault.message()));
    }

    // Text as it reads: references resolved, CDATA taken as it stands, other encodings converted.
    void textForms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // Puts the text into a list of file names, where it comes out as a string without any
        // conversion, so the rows see just what the reader made of it.
        auto reply = [](const QByteArray &item) {
            return "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r><return><item>" + item
                + "</item></return></r></e:Body></e:Envelope>";
        };
        // clang-format off
        QTest::newRow("references") << reply("&lt;&#x41;&#66;&amp;&quot;&apos;&gt;&#x1F600;")
                                    << QString::fromUtf8("<AB&\"'>\xF0\x9F\x98\x80");
        // The tag and the reference inside the section stay as written, and the section is joined
        // with the text on both sides into one value.
        QTest::newRow("CDATA") << reply("a<![CDATA[<b>&amp;]]>c") << "a<b>&amp;c";
        // Blanks are content in a value that holds nothing else. They are neither trimmed nor
        // taken for layout.
        QTest::newRow("blank") << reply("  ") << "  ";
        // XML turns each of CR LF and a lone CR into one line feed.
        QTest::newRow("line ends") << reply("a\r\nb\rc") << "a\nb\nc";
        // The literal is split because a hex escape in C++ takes all hex digits that follow, and
        // the f of the next part is one.
        QTest::newRow("UTF-8") << reply("Pr\xC3\xBC"
                                        "fliste")
                               << QString::fromUtf8("Pr\xC3\xBC"
                                                    "fliste");
        // At the very start of the document the three bytes only mark the encoding and are not
        // part of any text.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + reply("x") << "x";
        // In a text it is a character of its own (ZERO WIDTH NO-BREAK SPACE), first or after CDATA.
        QTest::newRow("U+FEFF first in a text") << reply("\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + u'x';
        QTest::newRow("U+FEFF as a reference") << reply("&#xFEFF;x") << QString(QChar(0xFEFF)) + u'x';
        QTest::newRow("U+FEFF after CDATA") << reply("<![CDATA[a]]>\xEF\xBB\xBF" "b") << u'a' + QString(QChar(0xFEFF)) + u'b';
        // The byte FC is a u with two dots in Latin-1 but is not valid UTF-8. The encoding in the
        // declaration has to be applied before the bytes are judged.
        QTest::newRow("Latin-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                + reply("Pr\xFC"
                        "fliste")
                                 << QString::fromUtf8("Pr\xC3\xBC"
                                                      "fliste");
        // clang-format on
        const QString utf16Text = QString::fromUtf8(reply("\xC3\xA6\xC3\xB8"));
        // FF FE marks UTF-16 with the low byte first. There is no XML declaration, so this mark
        // alone tells the encoding. The size is doubled because it counts units of two bytes.
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
        // clang-format off
        QTest::newRow("UTF-16") << utf16 << QString::fromUtf8("\xC3\xA6\xC3\xB8");
        // clang-format on
    }
    void textForms()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, resultOf(QStringLiteral("getFileList")), &fault);
        QVERIFY2(!fault.isFault(), qPrintable(fault.message()));
        const auto list = v.value<QSharedPointer<RecordList>>();
        QVERIFY(list);
        QCOMPARE(list->at(0).toString(), expected);
    }

    void simpleResults_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QVariant>("expected");
        // clang-format off
        QTest::newRow("boolean") << "logoff" << QByteArray("<return xsi:type=\"xsd:boolean\">true</return>")
                                 << QVariant(true);
        // With no return element the result is an invalid variant and no fault. Callers tell this
        // from false by asking whether the value is valid.
        QTest::newRow("absent") << "logoff" << QByteArray() << QVariant();
        // The nil in the middle keeps its place among plain values as well, as an invalid variant
        // between 7 and -9.
        QTest::newRow("int list") << "getGroupMembers"
                                  << QByteArray("<return SOAP-ENC:arrayType=\"xsd:int[2]\" xsi:type=\"ns1:resargs\">"
                                                "<item xsi:type=\"xsd:int\">7</item><item xsi:nil=\"true\"/>"
                                                "<item xsi:type=\"xsd:int\">-9</item></return>")
                                  << QVariant(QVariantList { 7, QVariant(), -9 });
        // The second item carries no type of its own and is read like the first, since the
        // operation says what the items are.
        QTest::newRow("string list")
            << "getFileList"
            << QByteArray("<return SOAP-ENC:arrayType=\"xsd:string[2]\" xsi:type=\"ns1:resargs\">"
                          "<item xsi:type=\"xsd:string\">a.pdf</item><item>b &amp; c.txt</item></return>")
            << QVariant(QVariantList { "a.pdf", "b & c.txt" });
        // clang-format on
    }

    void simpleResults()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, result);
        QFETCH(QVariant, expected);
        // The response element is called x, a name that fits none of the operations in the rows.
        // The result is found by its place in the body, not by the name around it.
        const QByteArray body
            = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:x>"
            + result + "</ns1:x></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        ServiceFault fault;
        QVariant v = SoapReplyDecoder::decode(body, resultOf(operation), &fault);
        QVERIFY2(!fault.isFault(), qPrintable(fault.message()));
        // A list arrives as a RecordList and is unpacked to compare with the expected values. A
        // single value or an invalid variant gives a null pointer here and is compared as it is.
        if (auto list = v.value<QSharedPointer<RecordList>>())
            v = *list->array();
        QCOMPARE(v, expected);
    }
};

// The tests need an event loop's application object at most, not a display, so they also run where
// there is no screen.
QTEST_GUILESS_MAIN(TestSoapDecoder)
#include "tst_soapdecoder.moc"
