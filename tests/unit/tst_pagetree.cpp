/*
 * Builds small page trees and style replies in memory and checks what linking them, reading their
 * labels and looking up their styles gives. Trees grow from the leaves up, since node() takes
 * finished children; parents and indexes are set only when configure() runs from the top. Styles
 * enter a static registry in Elementstyle as soon as they get an identifier. That registry
 * outlives a single test, so init() and cleanup() empty it around each one.
 */
#include <QSignalSpy>
#include <QtTest>

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

// Linking a page (configure, isLastChild), the plain-text labels and the element-style registry.
class TestPageTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void configureThreeChildPage();
    void configureDepthFirst();
    void configureAgainAnnouncesNothing();
    void childListsAbsentOrEmpty_data();
    void childListsAbsentOrEmpty();
    void nodeInsideItself();
    void pageFreedWithItsLastHolder();
    void labels_data();
    void labels();
    void styleRegistry();
    void registryKeepsStyleAlive();
    void registryUnderEarlierId();
};

namespace {

// Makes a node that holds its children but isn't linked to them: parent and index stay unset until
// configure(). Without children no list is set at all, which differs from an empty list;
// childListsAbsentOrEmpty() relies on that.
QSharedPointer<Treenode> node(int id, const QList<QSharedPointer<Treenode>> &children = {})
{
    const auto n = Treenode::create();
    n->setId(id);
    if (!children.isEmpty()) {
        const PlainArray array = PlainArray::create();
        for (const auto &c : children)
            array->append(QVariant::fromValue(RecordRef(c)));
        n->setNode(array);
    }
    return n;
}

// One decoded getTree reply carrying styles, as the decoder builds it: fields set through setters.
QSharedPointer<Tree> replyWithStyles(const QList<QPair<int, int>> &idAndColor)
{
    const auto tree = Tree::create();
    const PlainArray styles = PlainArray::create();
    for (const auto &[id, color] : idAndColor) {
        const RecordRef style = Elementstyle::staticRecordType().create();
        style->setFieldValue(_Super_Elementstyle::Field_bgColor, color);
        // Setting the identifier is what registers the style. Nothing else here touches the
        // registry, so the tests see the effect of filling in a reply alone.
        style->setFieldValue(_Super_Elementstyle::Field_id, id);
        styles->append(QVariant::fromValue(style));
    }
    tree->setFieldValue(_Super_Tree::Field_style, QVariant::fromValue(styles));
    return tree;
}

} // namespace

void TestPageTree::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    Elementstyle::resetCache();
}

void TestPageTree::cleanup()
{
    // The registry holds its styles strongly, so they would live on after the test without this.
    Elementstyle::resetCache();
}

void TestPageTree::configureThreeChildPage()
{
    const auto a = node(2), b = node(3), c = node(4);
    const auto page = node(1, { a, b, c });
    const auto tree = Tree::create();
    tree->setNode(page);
    // NaN marks an index that was never set, since 0 is a valid one. It is unequal even to itself,
    // hence isnan.
    QVERIFY(std::isnan(page->index()));
    QVERIFY(!page->parentNode());

    tree->configure();

    QVERIFY(!page->parentRef());
    QCOMPARE(page->index(), 0.0);
    QCOMPARE(a->parentRef(), page);
    QCOMPARE(b->parentRef(), page);
    QCOMPARE(c->parentNode(), page.data());
    QCOMPARE(a->index(), 0.0);
    QCOMPARE(b->index(), 1.0);
    QCOMPARE(c->index(), 2.0);
    // A node without a parent counts as a last child, as the top of a page does.
    QVERIFY(page->isLastChild());
    QVERIFY(!a->isLastChild());
    QVERIFY(!b->isLastChild());
    // Three children have the indexes 0 to 2, so c with 2 is the last.
    QVERIFY(c->isLastChild());
    // The same values must be readable by name through Qt's property system.
    QCOMPARE(c->property("parent").value<Treenode *>(), page.data());
    QCOMPARE(b->property("index").toDouble(), 1.0);
}

void TestPageTree::configureDepthFirst()
{
    const auto grandchild = node(21);
    const auto first = node(2, { grandchild });
    const auto second = node(3);
    const auto page = node(1, { first, second });

    QList<int> order;
    for (const auto &n : { page, first, grandchild, second }) {
        // The lambda takes the raw pointer: a shared one, stored in the node's own connection,
        // would keep the node alive.
        connect(n.data(), &Treenode::indexChanged, this, [&order, raw = n.data()] { order.append(raw->id()); });
    }
    page->configure(QSharedPointer<Treenode>(), 0);
    // Each index changes once, from NaN, so the signals give the order of the walk. 21 comes
    // before 3 because first's children are finished before its sibling is reached; level by level
    // it would be 1, 2, 3, 21.
    QCOMPARE(order, (QList<int> { 1, 2, 21, 3 }));
    QCOMPARE(grandchild->parentRef(), first);
    QCOMPARE(grandchild->index(), 0.0);
    QVERIFY(grandchild->isLastChild());
    QVERIFY(!first->isLastChild());
}

void TestPageTree::configureAgainAnnouncesNothing()
{
    const auto child = node(2);
    const auto page = node(1, { child });
    // In each recorded change, argument 1 is the property's name, 2 the old value and 3 the new
    // one.
    QSignalSpy changes(child.data(), &Record::propertyChange);
    page->configure(QSharedPointer<Treenode>(), 0);
    // One change for the parent and one for the index, in that order, so whoever hears of the new
    // index can already read the parent.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0][1].toString(), QStringLiteral("parent"));
    QVERIFY(!changes[0][2].isValid());
    QCOMPARE(changes[0][3].value<RecordRef>(), RecordRef(page));
    QCOMPARE(changes[1][1].toString(), QStringLiteral("index"));
    QVERIFY(std::isnan(changes[1][2].toDouble()));
    QCOMPARE(changes[1][3].toDouble(), 0.0);

    page->configure(QSharedPointer<Treenode>(), 0);
    // Still the two from before: linking a page again with the same parent and index announces
    // nothing.
    QCOMPARE(changes.size(), 2);

    QSignalSpy shown(child.data(), &Treenode::showChildrenChanged);
    child->setShowChildren(false);
    // A node starts with its children hidden, so setting false changes nothing and stays silent.
    QCOMPARE(shown.size(), 0);
    child->setShowChildren(true);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(changes.last()[1].toString(), QStringLiteral("showChildren"));
    QCOMPARE(changes.last()[3].toBool(), true);
}

void TestPageTree::childListsAbsentOrEmpty_data()
{
    QTest::addColumn<bool>("emptyList");
    // clang-format off
    QTest::newRow("absent") << false;
    QTest::newRow("empty") << true;
    // clang-format on
}

void TestPageTree::childListsAbsentOrEmpty()
{
    QFETCH(bool, emptyList);
    const auto leaf = node(5);
    // Otherwise the leaf keeps no list, as node() left it. Linking must cope with both.
    if (emptyList)
        leaf->setNode(PlainArray::create());
    const auto page = node(1, { leaf });
    const auto tree = Tree::create();
    tree->setNode(page);
    tree->configure();
    QCOMPARE(leaf->parentRef(), page);
    QVERIFY(leaf->isLastChild());

    // A page without node links nothing.
    const auto empty = Tree::create();
    empty->configure();
    QVERIFY(!empty->nodeRef());
}

void TestPageTree::nodeInsideItself()
{
    // A reply may reference a node inside itself (SOAP multi-references); linking must end.
    const auto page = node(1);
    const auto child = node(2);
    page->setNode(PlainArray::create(QVariantList { QVariant::fromValue(RecordRef(child)) }));
    child->setNode(PlainArray::create(QVariantList { QVariant::fromValue(RecordRef(page)) }));
    // page holds child and child holds page, so a walk that simply followed the lists would never
    // return.
    page->configure(QSharedPointer<Treenode>(), 0);
    // Meeting page again below child must not make child its parent; the top stays the top.
    QVERIFY(!page->parentRef());
    QCOMPARE(child->parentRef(), page);
    // Break the cycle the test made, so that both are freed.
    child->setNode(QSharedPointer<RecordList>());
}

void TestPageTree::pageFreedWithItsLastHolder()
{
    auto tree = Tree::create();
    const auto child = node(2);
    // The page is handed straight to the tree, which becomes its only owner. The child is also
    // held by this test and so outlives it.
    tree->setNode(node(1, { child }));
    tree->configure();
    const QWeakPointer<Treenode> page = tree->nodeRef();
    const QWeakPointer<Treenode> weakChild = child;
    // The child keeps its page only weakly: once the tree is gone the page goes too.
    tree.reset();
    // Had the child held its parent strongly, the two would keep each other alive and this pointer
    // would still be set.
    QVERIFY(page.isNull());
    QVERIFY(!weakChild.isNull());
    // Null, not a dangling pointer; without a parent the child counts as a last child again.
    QVERIFY(!child->parentNode());
    QVERIFY(child->isLastChild());
}

void TestPageTree::labels_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("nodeLabel");
    QTest::addColumn<QString>("bulletLabel");

    // Bullet puts this prefix before its label, even when the label is absent or empty; Treenode
    // adds none.
    const QString sign = QString(QChar(0x25E6)) + u' ';
    // clang-format off
    QTest::newRow("absent") << QString() << "" << sign;
    QTest::newRow("empty") << "" << "" << sign;
    QTest::newRow("plain word") << "Sales" << "Sales" << sign + "Sales";
    // Paragraphs become lines here, with no line break after the last one.
    QTest::newRow("html paragraphs") << "<p>Sales</p><p>Europe</p>" << "Sales\nEurope" << sign + "Sales\nEurope";
    QTest::newRow("formatted") << "<P ALIGN=\"LEFT\"><FONT FACE=\"Arial\">R&amp;D</FONT></P>" << "R&D" << sign + "R&D";
    // clang-format on
}

void TestPageTree::labels()
{
    QFETCH(QString, stored);
    QFETCH(QString, nodeLabel);
    QFETCH(QString, bulletLabel);

    const auto n = Treenode::create();
    const auto b = Bullet::create();
    QSignalSpy nodeChanges(n.data(), &Record::propertyChange);
    n->setLabel(stored);
    b->setLabel(stored);
    QCOMPARE(n->label(), nodeLabel);
    // An absent label still reads as an empty text, not a null one.
    QVERIFY(!n->label().isNull());
    QCOMPARE(n->property("label").toString(), nodeLabel);
    QCOMPARE(b->label(), bulletLabel);
    QCOMPARE(b->property("label").toString(), bulletLabel);
    // The setter keeps the text as it came.
    QCOMPARE(n->rawLabel(), stored);
    // Needed beside the line above, because a null and an empty QString compare equal.
    QCOMPARE(n->rawLabel().isNull(), stored.isNull());
    QCOMPARE(b->rawLabel(), stored);
    // A new node's label is null, so setting null is no change, while setting an empty text is
    // one.
    QCOMPARE(nodeChanges.size(), stored.isNull() ? 0 : 1);
    if (!stored.isNull())
        QCOMPARE(nodeChanges[0][3].toString(), stored);
}

void TestPageTree::styleRegistry()
{
    QVERIFY(!Elementstyle::getStyle(5));

    const auto first = replyWithStyles({ { 5, 0xff0000 }, { 6, 0x00ff00 } });
    const auto fromFirst = first->styleRef()->recordAt<Elementstyle>(0);
    // The registry returns the very object the reply holds, not a copy.
    QCOMPARE(Elementstyle::getStyle(5), fromFirst);
    QCOMPARE(Elementstyle::getStyle(6)->bgColor(), 0x00ff00);

    const auto second = replyWithStyles({ { 5, 0x0000ff } });
    const auto fromSecond = second->styleRef()->recordAt<Elementstyle>(0);
    // The later reply wins for 5. It doesn't mention 6, so the style from the first reply stays.
    QCOMPARE(Elementstyle::getStyle(5), fromSecond);
    QCOMPARE(Elementstyle::getStyle(5)->bgColor(), 0x0000ff);
    QCOMPARE(Elementstyle::getStyle(6)->bgColor(), 0x00ff00);
    QVERIFY(!Elementstyle::getStyle(7));

    Elementstyle::resetCache();
    QVERIFY(!Elementstyle::getStyle(5));
    QVERIFY(!Elementstyle::getStyle(6));

    // The same id again: no change to announce, yet registered again.
    QSignalSpy changes(fromFirst.data(), &Record::propertyChange);
    // fromFirst already has the identifier 5. The setter must register it even when the value is
    // the same, or a style set again after a reset couldn't be found.
    fromFirst->setId(5);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(Elementstyle::getStyle(5), fromFirst);
}

void TestPageTree::registryKeepsStyleAlive()
{
    QWeakPointer<Elementstyle> weak;
    {
        auto reply = replyWithStyles({ { 9, 0x123456 } });
        weak = reply->styleRef()->recordAt<Elementstyle>(0);
    }
    // The page that brought the style is gone; the registry still holds it.
    QVERIFY(!weak.isNull());
    QCOMPARE(Elementstyle::getStyle(9), weak.toStrongRef());
    QCOMPARE(Elementstyle::getStyle(9)->bgColor(), 0x123456);
    // Drops the last strong reference, so the style is freed here.
    Elementstyle::resetCache();
    QVERIFY(weak.isNull());
}

void TestPageTree::registryUnderEarlierId()
{
    const auto style = Elementstyle::create();
    style->setId(5);
    style->setId(6);
    // The second setId() adds an entry and leaves the first, so one style is found under both 5
    // and 6 while its own identifier is 6.
    QCOMPARE(Elementstyle::getStyle(5), style);
    QCOMPARE(Elementstyle::getStyle(6), style);
    QCOMPARE(style->id(), 6);
}

// Nothing here needs a screen, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPageTree)
#include "tst_pagetree.moc"
