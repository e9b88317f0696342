// The stored form of pages: what comes back is what was decoded from the wire, styles register
// again, shared records stay shared, and damaged or foreign blobs are refused without a crash.

#include <QtTest>

#include "services/http/RecordJson.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/offline/OfflinePageCodec.h"
#include "services/valueObjects/LogonResponse.h"
#include "support/OfflineTestPages.h"
#include "tst_soap_support.h"

namespace {

// Decodes a recorded SOAP reply into the value that the named operation returns. A fault is only
// logged with the file's name; the caller notices it when the value holds no record.
QVariant decodeReply(const QString &file, const QString &operation)
{
    ServiceFault fault;
    const QVariant v = SoapReplyDecoder::decode(
        SoapTest::data(file), SoapReplyDecoder::ResultType::of(_Super_Sk::operation(operation)), &fault);
    if (fault.isFault())
        qWarning("%s: %s", qPrintable(file), qPrintable(fault.message()));
    return v;
}

// Gives records a text form to compare, because comparing two RecordRefs would only tell whether
// they point to the same object.
QByteArray json(const RecordRef &r)
{
    return RecordJson::write(QVariant::fromValue(r));
}

// Writer-side pieces for crafting blobs by hand.
QByteArray header()
{
    // Four bytes of format mark, then the fingerprint of the record types. Together they take 12
    // bytes, the offset at which the byte changes further down begin.
    return QByteArray("SKP1") + OfflinePageCodec::schemaFingerprint();
}

// Writes a number seven bits at a time, lowest first, with the top bit set on each byte that has a
// successor. 300 becomes 0xAC 0x02: its low seven bits are 0x2C, and 2 is left after the shift.
QByteArray varint(quint64 v)
{
    QByteArray out;
    while (v >= 0x80) {
        // Bit 7 of the value is overwritten by the mark here but not lost: the shift by seven
        // makes it the lowest bit of the next byte.
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    // Also reached directly for values below 0x80, so 0 still takes one byte.
    out.append(char(v));
    return out;
}

// A blob names a record's type by its position in RecordType::all(). Looking it up by name keeps
// the crafted blobs valid when that order changes.
int typeIndex(const QString &name)
{
    return int(RecordType::all().indexOf(RecordType::byName(name)));
}

} // namespace

// Two kinds of input go through the codec: pages and replies that it encoded itself, which must
// come back equal, and blobs put together by hand or damaged, which must be refused with a reason.
// Where the hand-made ones need a valid header, they take the current fingerprint, so they get
// past the version check and reach the fault they are meant to show.
class TestOfflinePageCodec : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("operation");
        // clang-format off
        QTest::newRow("php main page") << "php/getTree-main.xml"
                                       << "getTree";
        QTest::newRow("php process page") << "php/getTree-process.xml"
                                          << "getTree";
        QTest::newRow("document/literal page") << "doclit-getTree.xml"
                                               << "getTree";
        QTest::newRow("inline references") << "inline-ref-getTree.xml"
                                           << "getTree";
        // Not a page, so roundTrip() uses encodeRecord() and decodeRecord(), which take a record
        // of any type.
        QTest::newRow("php logon reply") << "php/logon.xml"
                                         << "logon";
        // clang-format on
    }
    void roundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QString, operation);
        const RecordRef original = decodeReply(file, operation).value<RecordRef>();
        // Null if the reply could not be decoded or held no record; without this check the codec
        // would be tested on nothing.
        QVERIFY(original);
        QString error;
        const RecordRef back = OfflinePageCodec::decodeRecord(OfflinePageCodec::encodeRecord(original), &error);
        QVERIFY2(back, qPrintable(error));
        // Compared by address: both records must refer to the very same type description.
        QCOMPARE(&back->recordType(), &original->recordType());
        // Every field, labels both as sent and as shown.
        QCOMPARE(json(back), json(original));
    }

    void generatedPageKeepsEveryValue()
    {
        const QSharedPointer<Tree> tree = OfflineTest::page(42, 5, 3);
        auto node = tree->node();
        node->setInfo(QStringLiteral("")); // empty, not absent
        // Far beyond the range of a float, so it survives only if stored in double precision.
        node->setChildheightratio(-1.5e300);
        // The smallest int, written as a difference because 2147483648 does not fit an int before
        // the minus is applied.
        node->setId(-2147483647 - 1);
        const QSharedPointer<Tree> back = OfflinePageCodec::decode(OfflinePageCodec::encode(tree));
        QVERIFY(back);
        QCOMPARE(json(back), json(tree));
        // QString's == treats null and empty as equal, so the two states are asked for separately.
        QVERIFY(!back->node()->info().isNull());
        QVERIFY(back->node()->info().isEmpty());
        QVERIFY(back->node()->rawLabel().isNull() == tree->node()->rawLabel().isNull());
        QVERIFY(qIsNaN(back->node()->heightratio())); // never set stays never set
        QCOMPARE(back->node()->childheightratio(), -1.5e300);
        QCOMPARE(back->node()->id(), -2147483647 - 1);
        QCOMPARE(back->node()->type().toString(), QStringLiteral("process"));
    }

    void sharedRecordsStayShared()
    {
        const QSharedPointer<Tree> back
            = OfflinePageCodec::decode(OfflinePageCodec::encode(OfflineTest::page(3, 3, 1)));
        QVERIFY(back);
        RecordList *columns = back->node()->node();
        QCOMPARE(columns->size(), 3);
        const auto first = columns->recordAt<Treenode>(0);
        const auto third = columns->recordAt<Treenode>(2);
        // Without this, two missing owners would count as equal in the next line.
        QVERIFY(first->owner());
        // Compares pointers: two owners with the same contents but decoded as separate objects
        // would fail.
        QCOMPARE(first->owner(), third->owner());
        QCOMPARE(first->owner()->email(), QStringLiteral("quality@example.org"));
    }

    void stylesRegisterWhenRead()
    {
        // Encoded before the cache is emptied, so a style found after decoding can only have come
        // from the blob.
        const QByteArray blob = OfflinePageCodec::encode(OfflineTest::page(5));
        Elementstyle::resetCache();
        QVERIFY(!Elementstyle::getStyle(2));
        // The decoded page is dropped at once; its styles must stay registered without it.
        QVERIFY(OfflinePageCodec::decode(blob));
        const auto style = Elementstyle::getStyle(2);
        QVERIFY(style);
        QCOMPARE(style->bgColor(), 0x1f3a5f * 2);
        QVERIFY(style->depth());
    }

    void aPageIsSmallerThanItsReply()
    {
        const QByteArray reply = SoapTest::data(QStringLiteral("php/getTree-process.xml"));
        const RecordRef tree
            = decodeReply(QStringLiteral("php/getTree-process.xml"), QStringLiteral("getTree")).value<RecordRef>();
        const QByteArray blob = OfflinePageCodec::encodeRecord(tree);
        // Multiplying the blob's size avoids the rounding of a division: for a reply of 1000
        // bytes, 333 pass and 334 do not.
        QVERIFY2(
            blob.size() * 3 < reply.size(), qPrintable(QStringLiteral("%1 vs %2").arg(blob.size()).arg(reply.size())));
    }

    void recordOfAnotherTypeIsNotAPage()
    {
        const RecordRef logon
            = decodeReply(QStringLiteral("php/logon.xml"), QStringLiteral("logon")).value<RecordRef>();
        QString error;
        // The blob itself is sound, as the logon row of roundTrip() shows; decode() must refuse it
        // for its type alone.
        QVERIFY(!OfflinePageCodec::decode(OfflinePageCodec::encodeRecord(logon), &error));
        QVERIFY2(error.contains(QLatin1String("not a page")), qPrintable(error));
    }

    // As the rows use them, 0x00 marks an absent field, 0x02 a text with its length, 0x08 a record
    // with its type index, 0x09 a reference to an earlier record by number, and 0x0a a list with
    // its count. A record's fields follow its type in fixed order, without names.
    void refusesDamagedBlobs_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<QString>("why");
        const int tree = typeIndex(QStringLiteral("Tree"));
        const int node = typeIndex(QStringLiteral("Treenode"));
        // A Tree has four fields, one zero byte for each absent one. Built by count, since a
        // string literal would end at its first zero.
        const QByteArray absentTreeFields(4, '\0');
        // clang-format off
        QTest::newRow("empty") << QByteArray() << "not a stored page";
        QTest::newRow("another format") << QByteArray("<?xml version=\"1.0\"?><x/>") << "not a stored page";
        // The rest is a complete page, so the eight false fingerprint bytes are the sole reason to
        // refuse it.
        QTest::newRow("another contract")
            << (QByteArray("SKP1") + QByteArray(8, 'x') + '\x08' + varint(tree) + absentTreeFields)
            << "another version";
        QTest::newRow("header only") << header() << "truncated";
        QTest::newRow("unknown tag") << (header() + '\x7f') << "unknown tag";
        QTest::newRow("unknown type") << (header() + '\x08' + varint(9999)) << "unknown record type";
        QTest::newRow("text where a record belongs") << (header() + '\x02' + varint(1) + 'x') << "another kind";
        // The third field claims a million bytes where three follow.
        QTest::newRow("text longer than the data")
            << (header() + '\x08' + varint(tree) + '\x00' + '\x00' + '\x02' + varint(1000000) + "abc")
            << "longer than the data";
        // The cast comes before the shift, as shifting an int by 40 bits is undefined.
        QTest::newRow("list longer than the data")
            << (header() + '\x08' + varint(tree) + '\x0a' + varint(quint64(1) << 40)) << "longer than the data";
        // Each of the twelve bytes says that another follows, while 64 bits need ten at most.
        QTest::newRow("number too long") << (header() + '\x08' + QByteArray(12, '\xff')) << "too long";
        // Records are numbered from 0 in the order they begin. None has begun here; in the next
        // row 0 is the Tree still being read.
        QTest::newRow("reference to no record") << (header() + '\x09' + varint(0)) << "no record";
        // The page's node is the page itself: a cycle of strong references.
        QTest::newRow("record inside itself")
            << (header() + '\x08' + varint(tree) + '\x00' + '\x09' + varint(0) + '\x00' + '\x00') << "inside itself";
        // The inner Tree stands in the second field, where a Treenode belongs. Its own four fields
        // follow, then the last two of the outer one.
        QTest::newRow("node of the wrong type")
            << (header() + '\x08' + varint(tree) + '\x00' + '\x08' + varint(tree) + absentTreeFields + '\x00' + '\x00')
            << "another type";
        QTest::newRow("data after the end")
            << (header() + '\x08' + varint(tree) + absentTreeFields + '\x00') << "after its end";
        // clang-format on
        // Nodes nested inside nodes far deeper than any page.
        QByteArray deep = header() + '\x08' + varint(tree) + '\x00' + '\x08' + varint(node);
        // Each pass leaves four fields of the open node absent, then starts a list of one with
        // another node in it. The blob stops short as well, so the depth has to be noticed on the
        // way down, before the end of the data.
        for (int i = 0; i < 1000; ++i)
            deep += QByteArray(4, '\0') + '\x0a' + varint(1) + '\x08' + varint(node);
        // clang-format off
        QTest::newRow("nested too deeply") << deep << "too deeply";
        // clang-format on
    }
    void refusesDamagedBlobs()
    {
        QFETCH(QByteArray, blob);
        QFETCH(QString, why);
        QString error;
        QVERIFY(!OfflinePageCodec::decode(blob, &error));
        // The reason is checked too, so a blob refused for some other cause does not pass.
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    // Every prefix and every single-byte change of a real page: refused or read, never a crash.
    void survivesEveryTruncationAndFlip()
    {
        // 2^31 bytes, one more than an int holds, hence the ULL.
        OfflineTest::limitAddressSpace(2048ULL * 1024 * 1024);
        const QByteArray blob = OfflinePageCodec::encode(OfflineTest::page(9, 2, 2));
        QVERIFY(blob.size() > 200);
        // Stops one byte short of the whole blob, so every prefix tried is incomplete and must be
        // refused with a reason.
        for (int n = 0; n < blob.size(); ++n) {
            QString error;
            QVERIFY2(!OfflinePageCodec::decode(blob.left(n), &error), qPrintable(QString::number(n)));
            QVERIFY(!error.isEmpty());
        }
        int refused = 0;
        // Starts behind the header, where a change would be refused by the version check without
        // reaching the records.
        for (int i = 12; i < blob.size(); ++i) {
            // The lowest bit turns a record tag 0x08 into the reference tag 0x09, the top bit
            // makes a number run on or end early, and 0xff inverts the whole byte.
            for (quint8 mask : { quint8(0x01), quint8(0x80), quint8(0xff) }) {
                QByteArray damaged = blob;
                damaged[i] = char(quint8(damaged[i]) ^ mask);
                // A changed letter inside a text still gives a readable page, so refusals are
                // counted and not demanded for each change.
                if (!OfflinePageCodec::decode(damaged))
                    ++refused;
            }
        }
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestOfflinePageCodec)
#include "tst_offlinepagecodec.moc"
