// What the offline search keeps of a page: its entries and texts packed and read back, and the
// lines that hold a text.

#include <QtTest>

#include "services/offline/OfflineSearchTexts.h"
#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

using Entry = OfflineSearchTexts::Entry;
using Kind = OfflineSearchTexts::Kind;

namespace {

QSharedPointer<Tree> pageWithIds(const QList<int> &columnIds, const QString &type = QStringLiteral("process"))
{
    PlainArray children = PlainArray::create();
    for (int c = 0; c < columnIds.size(); ++c) {
        auto column = Treenode::create();
        column->setId(columnIds.at(c));
        column->setLabel(QStringLiteral("<p>Column</p><p>%1</p>").arg(c));
        PlainArray lines = PlainArray::create();
        for (const QString &label :
            { QStringLiteral("Line <b>one</b>\nof two"), QString(), QStringLiteral("Æblegrød") }) {
            auto bullet = Bullet::create();
            bullet->setId(columnIds.at(c) ^ 0x55);
            bullet->setLabel(label);
            lines->append(QVariant::fromValue(RecordRef(bullet)));
        }
        column->setBullet(RecordList::wrap(lines));
        children->append(QVariant::fromValue(RecordRef(column)));
    }
    auto node = Treenode::create();
    node->setId(-7);
    node->setLabel(QStringLiteral("Page"));
    node->setInfo(QStringLiteral("About <i>it</i>"));
    node->setType(type);
    node->setNode(RecordList::wrap(children));
    auto tree = Tree::create();
    tree->setNode(node);
    return tree;
}

} // namespace

class TestOfflineSearchTexts : public QObject
{
    Q_OBJECT

private slots:
    void packedAndReadBack()
    {
        // Ids far apart and below zero: they are kept as steps from the one before.
        const QSharedPointer<Tree> tree = pageWithIds({ 2147483647, -2147483647 - 1, 0, 12 });
        const OfflineSearchTexts t = OfflineSearchTexts::of(*tree);
        // The page, then each column and its two bullet lines with text.
        QCOMPARE(t.entries().size(), 1 + 4 * 3);
        QCOMPARE(t.entries().at(0), (Entry { Kind::Page, 0, -7 }));
        QCOMPARE(t.entries().at(1), (Entry { Kind::Child, 0, 2147483647 }));
        QCOMPARE(t.entries().at(2), (Entry { Kind::Bullet, 0, 2147483647 ^ 0x55 }));
        QCOMPARE(t.entries().at(4), (Entry { Kind::Child, 1, -2147483647 - 1 }));

        const OfflineSearchTexts::Packed packed = t.pack();
        QCOMPARE(OfflineSearchTexts::unpackEntries(packed.entries), t.entries());
        QCOMPARE(OfflineSearchTexts::unpackLines(packed.labels), t.labels());
        QCOMPARE(OfflineSearchTexts::unpackLines(packed.infos), t.infos());

        // Plain, one line each: markup and line breaks of the server's labels are gone.
        const QList<qsizetype> starts = OfflineSearchTexts::lineStarts(t.labels());
        QCOMPARE(starts.size(), t.entries().size());
        QCOMPARE(OfflineSearchTexts::line(t.labels(), starts, 1), QStringLiteral("Column 0"));
        QCOMPARE(OfflineSearchTexts::line(t.labels(), starts, 2), QStringLiteral("Line one of two"));
        QCOMPARE(OfflineSearchTexts::line(t.labels(), starts, 3), QStringLiteral("Æblegrød"));
        QCOMPARE(OfflineSearchTexts::line(t.infos(), OfflineSearchTexts::lineStarts(t.infos()), 0),
            QStringLiteral("About it"));
        QCOMPARE(OfflineSearchTexts::line(t.labels(), starts, 99), QString());
    }

    void aMainPageKeepsItsTilesOnly()
    {
        const OfflineSearchTexts t = OfflineSearchTexts::of(*pageWithIds({ 1, 2 }, QStringLiteral("mainpage")));
        QCOMPARE(t.entries().size(), 3);
        QCOMPARE(t.entries().at(2), (Entry { Kind::Child, 1, 2 }));
    }

    void bytesThatAreNoPackDoNotRead()
    {
        const OfflineSearchTexts::Packed packed = OfflineSearchTexts::of(*pageWithIds({ 1 })).pack();
        QByteArray cut = packed.entries;
        cut.chop(3);
        QVERIFY(!OfflineSearchTexts::unpackEntries(cut));
        QVERIFY(!OfflineSearchTexts::unpackEntries(qCompress(QByteArray("\x02\x07\x00\x00\x00", 5))));
        QVERIFY(!OfflineSearchTexts::unpackEntries(QByteArray()));
        QVERIFY(!OfflineSearchTexts::unpackLines(QByteArray::fromHex("7fffffff789c")));
        QCOMPARE(OfflineSearchTexts::unpackLines(qCompress(QByteArray())), QByteArray());
    }

    void linesHolding_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<int>>("found");

        const QString lines = QStringLiteral("Order intake\nÆrø ferry\n\nFERRY to Ærø, ferry back\nprüfung");
        QTest::newRow("ASCII, either case, each line once") << lines << "ferry" << QList<int> { 1, 3 };
        QTest::newRow("beyond ASCII, either case") << lines << "ærø" << QList<int> { 1, 3 };
        QTest::newRow("a letter beyond ASCII in an ASCII line") << lines << "PRÜF" << QList<int> { 4 };
        QTest::newRow("the first and the last line") << lines << "r" << QList<int> { 0, 1, 3, 4 };
        QTest::newRow("nothing") << lines << "" << QList<int> {};
    }

    void linesHolding()
    {
        QFETCH(QString, lines);
        QFETCH(QString, needle);
        QFETCH(QList<int>, found);
        QCOMPARE(OfflineSearchTexts::linesHolding(lines.toUtf8(), needle), found);
    }
};

QTEST_GUILESS_MAIN(TestOfflineSearchTexts)
#include "tst_offlinesearchtexts.moc"
