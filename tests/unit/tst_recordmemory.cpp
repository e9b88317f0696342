// What a decoded page costs in memory: at most 1 KiB of records per node and bullet line of a large
// process page, measured on the heap through the real reply decoder; and the weight the page-tree
// cache gives the page (Record::footprint()) close to it.

#include <QtTest>

#include <malloc.h>

#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

namespace {

// The value goes in unescaped, which lets callers nest elements but obliges them to escape text
// themselves, as the bullet labels do with &lt;p&gt;.
QByteArray typed(const char *name, const char *type, const QByteArray &value)
{
    return QByteArray("<") + name + " xsi:type=\"" + type + "\">" + value + "</" + name + ">";
}

QByteArray owner()
{
    return "<owner xsi:type=\"ns1:Owner\">" + typed("owner", "xsd:int", "4")
        + typed("email", "xsd:string", "anna.berg@example.com") + "</owner>";
}

QByteArray flags()
{
    return typed("deftext", "xsd:boolean", "false") + typed("definfo", "xsd:boolean", "false")
        + typed("searchable", "xsd:boolean", "true") + typed("writeable", "xsd:boolean", "false");
}

// The item count is written into arrayType and has to match the elements that follow, so it is
// taken from the list itself. An empty list still gives an element, with a count of 0.
QByteArray array(const char *name, const QList<QByteArray> &items)
{
    QByteArray out = QByteArray("<") + name + " SOAP-ENC:arrayType=\"xsd:ur-type[" + QByteArray::number(items.size())
        + "]\" xsi:type=\"ns1:resargs\">";
    for (const QByteArray &item : items)
        out += item;
    return out + "</" + name + ">";
}

// A getTree reply as PHP's SoapServer writes it (rpc/encoded): a process page of `columns`
// columns of `bullets` bullet lines, each with an owner, every fourth with a link.
QByteArray processPageReply(int columns, int bullets)
{
    QList<QByteArray> nodes;
    for (int c = 0; c < columns; ++c) {
        QList<QByteArray> lines;
        for (int b = 0; b < bullets; ++b) {
            // With 50 bullets the link falls on b = 3, 7, ... 47, which is 12 per column; the
            // other 38 carry an explicit nil element.
            const QByteArray link = b % 4 == 3 ? "<link xsi:type=\"ns1:Link\">"
                    + typed("label", "xsd:string", "Checklist " + QByteArray::number(b) + ".pdf")
                    + typed("id", "xsd:int", "8001") + typed("type", "xsd:string", "file")
                    + typed("action", "xsd:string", "download") + typed("status", "xsd:string", "ok")
                    + typed("adopted", "xsd:boolean", "false") + typed("deflink", "xsd:boolean", "false") + "</link>"
                                               : QByteArray("<link xsi:nil=\"true\"/>");
            // Bullet ids stay distinct as long as a column has at most 100 bullets: column 0 ends
            // at 100049 here and column 1 starts at 100100. They also stay clear of the column
            // ids, which run from 1000 to 1099.
            lines << "<item xsi:type=\"ns1:Bullet\">"
                    + typed("label", "xsd:string",
                        "&lt;p&gt;Check order " + QByteArray::number(b) + " against the agreement&lt;/p&gt;")
                    + owner() + typed("info", "xsd:string", "") + link
                    + typed("id", "xsd:int", QByteArray::number(100000 + c * 100 + b)) + typed("style", "xsd:int", "9")
                    + flags() + "</item>";
        }
        nodes << "<item xsi:type=\"ns1:Treenode\">"
                + typed("label", "xsd:string", "Step " + QByteArray::number(c) + " of the process") + owner()
                + typed("info", "xsd:string", "What happens in this step, and who does it.") + array("link", {})
                + array("node", {}) + array("bullet", lines) + typed("id", "xsd:int", QByteArray::number(1000 + c))
                + typed("style", "xsd:int", "7") + typed("type", "xsd:string", "column") + flags() + "</item>";
    }
    const QByteArray page = "<node xsi:type=\"ns1:Treenode\">" + typed("label", "xsd:string", "Big process") + owner()
        + typed("info", "xsd:string", "") + array("link", {}) + array("node", nodes) + array("bullet", {})
        + typed("id", "xsd:int", "2") + typed("style", "xsd:int", "2") + typed("type", "xsd:string", "process")
        + flags() + "</node>";
    // The envelope declares the xsi, xsd, ns1 and SOAP-ENC prefixes that the helpers above use, so
    // their fragments parse only inside it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:getTreeResponse>"
           "<return xsi:type=\"ns1:Tree\">"
        + array("style", {}) + page + typed("path", "xsd:string", "Top|Big process")
        + typed("pathids", "xsd:string", "1|2") + "</return></ns1:getTreeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Reads the bytes in allocated blocks, not the size of the process, so that two readings can be
// subtracted. Both calls are glibc extensions, which ties this test to that C library.
size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

class TestRecordMemory : public QObject
{
    Q_OBJECT

private slots:
    void largePageTakesAtMostOneKibPerNode()
    {
        constexpr int columns = 100, bullets = 50;
        // The reply is built and the result type looked up before the first reading, so that
        // neither is counted as cost of the decoded page.
        const QByteArray reply = processPageReply(columns, bullets);
        const auto type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
        const size_t before = heapInUse();
        ServiceFault fault;
        QVariant result = SoapReplyDecoder::decode(reply, type, &fault);
        // Taken while result still holds the decoded page. Both readings are made signed before
        // subtracting, since a size_t difference below zero would wrap to a huge number.
        const qint64 taken = qint64(heapInUse()) - qint64(before);
        QVERIFY2(!fault.isFault(), qPrintable(fault.message()));
        const auto tree = qSharedPointerObjectCast<Tree>(result.value<RecordRef>());
        QVERIFY(tree && tree->node());
        // Makes sure the whole page was decoded; a shortened one would pass the memory limit for
        // the wrong reason.
        QCOMPARE(tree->node()->nodeRef()->size(), columns);

        // The page itself, 100 columns and 5000 bullets make 5101 elements, so the limit comes to
        // 5101 KiB. Owners, links and texts are not counted as elements; their memory is charged
        // to the element that holds them.
        const int elements = 1 + columns + columns * bullets;
        const double perElement = double(taken) / elements;
        QVERIFY2(perElement <= 1024, qPrintable(QStringLiteral("%1 bytes per node").arg(perElement)));
        const qint64 weighed = tree->footprint();
        // The footprint may miss the measured size by less than a fifth in either direction: for
        // 5,000,000 bytes taken, anything between 4,000,000 and 6,000,000 passes.
        QVERIFY2(qAbs(weighed - taken) < taken / 5,
            qPrintable(QStringLiteral("footprint %1, heap %2").arg(weighed).arg(taken)));
        qInfo("%d nodes and bullet lines from %lld bytes of reply: %.0f bytes each, weighed %lld for %lld", elements,
            qint64(reply.size()), perElement, weighed, taken);
        result = QVariant();
        Elementstyle::resetCache();
    }
};

QTEST_MAIN(TestRecordMemory)
#include "tst_recordmemory.moc"
