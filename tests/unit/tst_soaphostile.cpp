// Replies under the size cap that are built to make the decoder (or the connection under it) hold
// too much: every case must end in a clear fault, quickly and within a bounded address space (set
// below for the whole process, so that a regression fails here instead of exhausting the machine).

#include <QtTest>

#include <sys/resource.h>

#include "services/http/Sk.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "tst_soap_support.h"

Q_DECLARE_METATYPE(ServiceFault::Kind)

namespace {

using namespace SoapTest;

constexpr rlim_t ADDRESS_SPACE = rlim_t(1) << 30; // the test process itself takes some 220 MB
constexpr qsizetype REPLY_CAP = 32 * 1024 * 1024; // the connection's reply size cap

SoapReplyDecoder::ResultType getTree()
{
    return SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
}

// A getTree reply whose page node carries `lists` child lists, as rpc/encoded arrays; `item` is
// repeated `items` times in each. `inNode` goes into the page node, `inTree` after it.
QByteArray pageWithLists(
    int lists, int items, const QByteArray &item, const QByteArray &inNode = {}, const QByteArray &inTree = {})
{
    QByteArray body = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:A=\"http://schemas.xmlsoap.org/soap/encoding/\"><E:Body><ns1:getTreeResponse>"
                      "<return xsi:type=\"ns1:Tree\"><node xsi:type=\"ns1:Treenode\">";
    // The first cast makes the product 64-bit. Reserving up front keeps a body of some 32 MB from
    // being copied again and again as it grows, which would count against the address space limit.
    // `inNode` and `inTree` are not counted; the array simply grows for them.
    body.reserve(qsizetype(lists) * items * item.size() + 1024);
    for (int l = 0; l < lists; ++l) {
        body += "<node A:arrayType=\"ns1:Treenode[]\" xsi:type=\"ns1:resargs\">";
        for (int i = 0; i < items; ++i)
            body += item;
        body += "</node>";
    }
    body += inNode + "</node>" + inTree + "</return></ns1:getTreeResponse></E:Body></E:Envelope>";
    return body;
}

} // namespace

class TestSoapHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit limit { ADDRESS_SPACE, ADDRESS_SPACE };
        QCOMPARE(setrlimit(RLIMIT_AS, &limit), 0);
#endif
        Record::registerMetaTypes();
        qRegisterMetaType<ServiceFault>();
    }
    void cleanup()
    {
        Elementstyle::resetCache();
    }

    // All rows are built before the first one runs, so the bodies near the cap are in memory
    // together and use up part of the limit. Each row is shaped to pass one particular bound while
    // staying under the others, and names that bound in `messagePart`.
    void refusedBeyondTheBudget_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("messagePart");
        const QByteArray empty = "<item/>";
        // One item takes 7 bytes, so leaving out 100 of them frees 700 bytes for the envelope and
        // the list tags.
        const int manyEmpty = int(REPLY_CAP / empty.size()) - 100;
        // clang-format off
        QTest::newRow("4.6 million empty items") << pageWithLists(1, manyEmpty, empty) << "more than 1000000 elements";
        // clang-format on
        const QByteArray unknown = QByteArray("<x/>").repeated(int(REPLY_CAP / 4) - 100);
        // clang-format off
        QTest::newRow("8 million unknown elements") << pageWithLists(0, 0, {}, unknown) << "more than 1000000 elements";
        QTest::newRow("the same with a reference")
            << pageWithLists(0, 0, {}, "<label href=\"#p\"/>" + unknown) << "more than 1000000 elements";
        // clang-format on
        QByteArray attributes = "<x";
        // The names are numbered because XML forbids duplicate attributes on an element. A single
        // element carries them all, so the element count stays tiny. Stopping 1000 bytes short
        // leaves room for the envelope.
        for (int i = 0; attributes.size() < REPLY_CAP - 1000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        // clang-format off
        QTest::newRow("4 million attributes")
            << pageWithLists(0, 0, {}, attributes + "/>") << "more than 2000000 attributes";
        QTest::newRow("one list too long") << pageWithLists(1, SoapReplyDecoder::MAX_LIST_ITEMS + 1, empty)
                                           << "Treenode.node has more than 100000 items";
        // 200000 / 29 gives 6896 items per list, far below the list bound, but 30 lists make
        // 206880 records. Only a total kept across lists can refuse this.
        QTest::newRow("records in many lists")
            << pageWithLists(30, SoapReplyDecoder::MAX_RECORDS / 29, empty) << "more than 200000 records";
        QTest::newRow("untyped items") << pageWithLists(
            0, 0, {}, "<type xsi:type=\"A:Array\">" + empty.repeated(SoapReplyDecoder::MAX_LIST_ITEMS + 1) + "</type>")
                                       << "Treenode.type has more than 100000 items";
        // No array wrapper here: the list arises from the repeated element itself. 100001 bullets
        // with one id each are about 200000 elements, well below the element bound.
        QTest::newRow("repeated literal elements") << pageWithLists(
            0, 0, {}, QByteArray("<bullet><id>1</id></bullet>").repeated(SoapReplyDecoder::MAX_LIST_ITEMS + 1))
                                                   << "Treenode.bullet has more than 100000 items";
        // clang-format on
    }
    void refusedBeyondTheBudget()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, messagePart);
        // A larger body would exceed the connection's cap and prove nothing about the decoder's
        // own budget.
        QVERIFY(body.size() <= REPLY_CAP);
        QElapsedTimer timer;
        timer.start();
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, getTree(), &fault);
        QCOMPARE(fault.kind(), ServiceFault::Kind::Refused);
        // The kind alone would also match a refusal for another reason; the text shows that the
        // intended bound was hit.
        QVERIFY2(fault.message().contains(messagePart), qPrintable(fault.message()));
        QVERIFY(!v.isValid());
        qInfo("refused after %lld ms: %s", timer.elapsed(), qPrintable(fault.message()));
    }

    // Qt stops a compressed reply that it cannot inflate (damaged, or past 40 times its size beyond
    // 10 MiB); the fault says so, not that the reply was empty or not well-formed where it was cut.
    void compressedReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ServiceFault::Kind>("kind");
        const QByteArray page = data(QStringLiteral("php/getTree-main.xml"));
        const auto deflated = [](const QByteArray &bytes) { return qCompress(bytes, 9).mid(4); }; // zlib stream
        QByteArray padded = page;
        padded.insert(page.indexOf("<SOAP-ENV:Body>"), QByteArray(12 * 1024 * 1024, ' ')); // between elements
        QByteArray damaged = deflated(page);
        damaged.replace(20, 2, "xy");
        // clang-format off
        QTest::newRow("a page, compressed") << deflated(page) << ServiceFault::Kind::None;
        QTest::newRow("inflates past the guard") << deflated(padded) << ServiceFault::Kind::Refused;
        QTest::newRow("damaged") << damaged << ServiceFault::Kind::Refused;
        // clang-format on
    }
    void compressedReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(ServiceFault::Kind, kind);
        QVERIFY(body.size() < 100 * 1024);
        Server server;
        server.replies.insert(QStringLiteral("getTree"), { 200, body, "deflate" });
        Sk sk(server.base());
        AsyncToken *token = sk.getTree(100, true);
        QSignalSpy fault(token, &AsyncToken::fault);
        QSignalSpy result(token, &AsyncToken::result);
        QTRY_COMPARE_WITH_TIMEOUT(fault.count() + result.count(), 1, 10000);
        if (kind == ServiceFault::Kind::None) {
            QCOMPARE(result.count(), 1);
            QVERIFY(qSharedPointerObjectCast<Tree>(result.first().first().value<RecordRef>()));
            return;
        }
        const ServiceFault f = fault.first().first().value<ServiceFault>();
        QCOMPARE(f.kind(), kind);
        QVERIFY2(f.message().startsWith(QStringLiteral("getTree failed: the compressed reply from 127.0.0.1:%1 "
                                                       "(deflate) was not inflated")
                                            .arg(server.port)),
            qPrintable(f.message()));
    }

    // What a real page holds stays well inside the budget.
    void aLargeRealPageDecodes()
    {
        // Each column has 63 elements: item, id, bullet and 20 times 3. 2000 columns give 126000
        // elements and 42000 typed items, against bounds of 1000000 elements and 200000 records.
        const QByteArray column = "<item xsi:type=\"ns1:Treenode\"><id>7</id><bullet A:arrayType=\"ns1:Bullet[]\" "
                                  "xsi:type=\"ns1:resargs\">"
            + QByteArray("<item xsi:type=\"ns1:Bullet\"><id>1</id><label>Check</label></item>").repeated(20)
            + "</bullet></item>";
        ServiceFault fault;
        // The cast yields null both for a failed decode and for a record of another type, so the
        // next check covers either.
        const auto tree = qSharedPointerObjectCast<Tree>(
            SoapReplyDecoder::decode(pageWithLists(1, 2000, column), getTree(), &fault).value<RecordRef>());
        QVERIFY2(tree, qPrintable(fault.message()));
        // The first nodeRef() is the page node, the second its list of child nodes.
        QCOMPARE(tree->nodeRef()->nodeRef()->size(), 2000);
    }
};

QTEST_GUILESS_MAIN(TestSoapHostile)
#include "tst_soaphostile.moc"
