// The page-tree cache: bounded by the bytes its pages hold, least recently used first; and the
// weight of a page, checked against the heap that its records really take.

#include <QtTest>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "services/http/PageTreeCache.h"
#include "services/http/Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/Owner.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

namespace {

// A process page of `columns` columns of `bullets` bullet lines each, as a reply brings it: every
// record and string allocated on its own.
QSharedPointer<Tree> page(int id, int columns, int bullets)
{
    auto tree = Tree::create();
    tree->setPath(QStringLiteral("Top|Page %1").arg(id));
    tree->setPathids(QStringLiteral("1|%1").arg(id));
    auto node = Treenode::create();
    node->setId(id);
    node->setLabel(QStringLiteral("<p>Page %1</p>").arg(id));
    auto children = PlainArray::create();
    for (int c = 0; c < columns; ++c) {
        auto column = Treenode::create();
        column->setId(id * 1000 + c);
        column->setLabel(QStringLiteral("Step %1 of the process").arg(c));
        column->setInfo(QStringLiteral("What happens in step %1, and who does it.").arg(c));
        column->setType(QStringLiteral("column"));
        auto lines = PlainArray::create();
        for (int b = 0; b < bullets; ++b) {
            auto bullet = Bullet::create();
            bullet->setLabel(QStringLiteral("<p>Check the order %1 against the agreement</p>").arg(b));
            auto owner = Owner::create();
            owner->setOwner(4);
            owner->setEmail(QStringLiteral("owner%1@example.com").arg(b));
            bullet->setOwner(owner);
            if (b % 4 == 0) {
                auto link = Link::create();
                link->setLabel(QStringLiteral("Checklist %1.pdf").arg(b));
                link->setType(QStringLiteral("file"));
                link->setAction(QStringLiteral("download"));
                bullet->setLink(link);
            }
            lines->append(QVariant::fromValue(RecordRef(bullet)));
        }
        column->setBullet(lines);
        children->append(QVariant::fromValue(RecordRef(column)));
    }
    node->setNode(children);
    tree->setNode(node);
    return tree;
}

// A node whose list of children holds `next` `times` times.
QSharedPointer<Treenode> nodeOver(int id, const QSharedPointer<Treenode> &next, int times)
{
    auto node = Treenode::create();
    node->setId(id);
    node->setLabel(QStringLiteral("Level %1").arg(id));
    auto children = PlainArray::create();
    for (int i = 0; next && i < times; ++i)
        children->append(QVariant::fromValue(RecordRef(next)));
    node->setNode(children);
    return node;
}

// `levels` levels below a top node, each holding the next `times` times.
QSharedPointer<Tree> layered(int levels, int times)
{
    QSharedPointer<Treenode> next;
    for (int id = levels; id >= 0; --id)
        next = nodeOver(id, next, times);
    auto tree = Tree::create();
    tree->setNode(next);
    return tree;
}

QSharedPointer<Tree> decodedTree(const QString &file)
{
    QFile f(QStringLiteral(SKARNEL_TEST_DATA "/soap/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    SoapReplyDecoder::ResultType type;
    type.kind = FieldKind::Record;
    type.recordType = &Tree::staticRecordType();
    ServiceFault fault;
    const QVariant v = SoapReplyDecoder::decode(f.readAll(), type, &fault);
    return qSharedPointerObjectCast<Tree>(v.value<RecordRef>());
}

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

class TestPageTreeCache : public QObject
{
    Q_OBJECT

private slots:
    void footprintIsWhatTheRecordsTake()
    {
        const size_t before = heapInUse();
        QSharedPointer<Tree> tree = page(7, 100, 20);
        const qint64 taken = qint64(heapInUse()) - qint64(before);
        const qint64 weighed = tree->footprint();
        QVERIFY2(qAbs(weighed - taken) < taken / 5,
            qPrintable(QStringLiteral("footprint %1, heap %2").arg(weighed).arg(taken)));
    }

    void leastRecentlyUsedGoFirst()
    {
        const auto a = page(1, 10, 10), b = page(2, 10, 10), c = page(3, 10, 10), d = page(4, 10, 10);
        PageTreeCache cache;
        cache.setLimit(a->footprint() * 3 + a->footprint() / 2);
        cache.put(1, a);
        cache.put(2, b);
        cache.put(3, c);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(cache.get(1), a); // 1 is the most recent now, 2 the oldest
        cache.put(4, d);
        QCOMPARE(cache.size(), 3);
        QVERIFY(!cache.get(2));
        QCOMPARE(cache.get(1), a);
        QCOMPARE(cache.get(3), c);
        QCOMPARE(cache.get(4), d);
        QVERIFY(cache.bytes() <= cache.limit());
        QCOMPARE(cache.bytes(), a->footprint() + c->footprint() + d->footprint());

        // A smaller budget lets the oldest go at once; a page larger than it is not kept at all.
        cache.setLimit(a->footprint() * 2);
        QCOMPARE(cache.size(), 2);
        QVERIFY(!cache.get(1));
        cache.put(9, page(9, 40, 10));
        QVERIFY(!cache.get(9));
        QCOMPARE(cache.size(), 2);

        // The same node again replaces its page and its weight.
        const qsizetype bytes = cache.bytes();
        cache.put(4, page(4, 10, 10));
        QCOMPARE(cache.bytes(), bytes);
        QVERIFY(cache.get(4) != d);
        cache.clear();
        QCOMPARE(cache.size(), 0);
        QCOMPARE(cache.bytes(), 0);
    }

    // Records that the reply's references share are weighed once, in time that grows with the
    // distinct records: a diamond of 40 levels is 41 nodes (and 2^40 paths), and a cycle ends. A
    // walk along the paths would not end within the alarm.
    void sharedRecordsWeighOnce()
    {
        alarm(20);
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit limit { 4096ul << 20, 4096ul << 20 };
        QCOMPARE(setrlimit(RLIMIT_AS, &limit), 0);
#endif
        const QSharedPointer<Tree> chain = layered(40, 1);
        const QSharedPointer<Tree> diamond = layered(40, 2);
        // The same 41 nodes, the diamond's lists one more element each.
        QVERIFY2(diamond->footprint() > chain->footprint() && diamond->footprint() < chain->footprint() * 11 / 10,
            qPrintable(QStringLiteral("diamond %1, chain %2").arg(diamond->footprint()).arg(chain->footprint())));

        // As the decoder builds it from the wire: 41 shared nodes, within a page's usual weight.
        const QSharedPointer<Tree> decoded = decodedTree(QStringLiteral("hostile-tree-diamond.xml"));
        QVERIFY(decoded);
        QVERIFY2(decoded->footprint() < 200 * 1024, qPrintable(QString::number(decoded->footprint())));
        PageTreeCache cache;
        cache.put(100, decoded);
        QCOMPARE(cache.get(100), decoded);
        QCOMPARE(cache.bytes(), decoded->footprint());

        // Two nodes that hold each other (made through the setters; the decoder refuses them):
        // each reaches both.
        const auto a = nodeOver(1, nullptr, 0);
        const auto b = nodeOver(2, a, 1);
        a->nodeRef()->append(QVariant::fromValue(RecordRef(b)));
        QCOMPARE(a->footprint(), b->footprint());
        QVERIFY(a->footprint() < chain->footprint());
        a->setNode(QSharedPointer<RecordList>()); // no leak for the sanitizer to report
        alarm(0);
    }

    void serviceClientCacheIsBounded()
    {
        Sk sk(QStringLiteral("http://127.0.0.1:1/sk2/"));
        const auto first = page(11, 10, 10);
        sk.setCacheLimit(first->footprint() * 2);
        for (int id = 11; id < 20; ++id)
            sk.cacheTree(id == 11 ? first : page(id, 10, 10));
        QCOMPARE(sk.cachedTreeCount(), 2);
        QVERIFY(!sk.getCachedTree(11));
        QVERIFY(sk.getCachedTree(19));
        QVERIFY(sk.cachedTreeBytes() <= first->footprint() * 2);
    }
};

QTEST_MAIN(TestPageTreeCache)
#include "tst_pagetreecache.moc"
