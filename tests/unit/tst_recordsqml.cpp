/*
 * Builds a small record tree in C++, hands it to a QML engine as the context property "page", and
 * compares what QML expressions yield with what the C++ side set. Both tests get a fresh tree from
 * page() and hold it through a shared pointer, while the engine sees a raw pointer. The first test
 * reads properties and then changes records to see bindings update. The second lets QML touch the
 * list elements, tears the engine down and checks that an element survived. The type registration
 * in initTestCase() has to run before either test.
 */
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include "ui/RecordTypes.h"

// Defined by the Skarnel module's type registration.
void qml_register_types_Skarnel();

// Records as QML reads them: properties, list models, bindings, and ownership staying in C++.
class TestRecordsQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void propertiesAndBindings();
    void listElementsKeepCppOwnership();
};

namespace {

// The caller must keep the returned pointer for as long as an engine uses the tree. The children
// A, B and C sit at positions 0 to 2, which the expected index and get() results rely on.
QSharedPointer<Tree> page()
{
    const auto tree = Tree::create();
    const auto root = Treenode::create();
    root->setLabel(QStringLiteral("<p>Sales</p><p>Europe</p>"));
    const PlainArray children = PlainArray::create();
    for (const char *label : { "A", "B", "C" }) {
        const auto child = Treenode::create();
        child->setLabel(QString::fromLatin1(label));
        children->append(QVariant::fromValue(RecordRef(child)));
    }
    root->setNode(children);
    tree->setNode(root);
    tree->setPath(QStringLiteral("Top|Sales"));
    tree->configure();
    return tree;
}

} // namespace

void TestRecordsQml::initTestCase()
{
    qml_register_types_Skarnel();
}

void TestRecordsQml::propertiesAndBindings()
{
    const auto tree = page();
    // Declared after the tree, so it is destroyed first and its bindings never outlive the records
    // they read.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("page"), tree.data());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Skarnel
        QtObject {
            property Tree tree: page
            property string path: tree.path
            property string label: tree.node.label
            property string raw: tree.node.rawLabel
            property int count: tree.node.node.count
            property string second: tree.node.node.get(1).label
            property bool lastIsLast: tree.node.node.get(2).isLastChild()
            property real index: tree.node.node.get(2).index
            property bool valid: tree._model.isValid
        }
    )",
        QUrl());
    // create() returns null when the QML has errors, so the check below must come before the first
    // property read.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("path").toString(), QStringLiteral("Top|Sales"));
    QCOMPARE(object->property("label").toString(), QStringLiteral("Sales\nEurope"));
    QCOMPARE(object->property("raw").toString(), QStringLiteral("<p>Sales</p><p>Europe</p>"));
    QCOMPARE(object->property("count").toInt(), 3);
    QCOMPARE(object->property("second").toString(), QStringLiteral("B"));
    QCOMPARE(object->property("lastIsLast").toBool(), true);
    QCOMPARE(object->property("index").toDouble(), 2.0);
    QCOMPARE(object->property("valid").toBool(), true);

    // Bindings follow the NOTIFY signals.
    tree->setPath(QStringLiteral("Top|Sales|Nordic"));
    QCOMPARE(object->property("path").toString(), QStringLiteral("Top|Sales|Nordic"));
    tree->nodeRef()->setLabel(QStringLiteral("Nordic"));
    QCOMPARE(object->property("label").toString(), QStringLiteral("Nordic"));
}

void TestRecordsQml::listElementsKeepCppOwnership()
{
    const auto tree = page();
    // A QPointer does not keep the node alive; it turns null once the node is destroyed, which is
    // what the end of the test looks for.
    const QPointer<Treenode> first = tree->nodeRef()->nodeRef()->recordAt<Treenode>(0).data();
    {
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("page"), tree.data());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                function touch() { for (let i = 0; i < 3; ++i) page.node.node.get(i).label; return true }
                property bool done: touch()
            }
        )",
            QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(object->property("done").toBool());
        // The QML object goes first so that nothing in it still holds the elements' wrappers when
        // the collector runs. The engine deletes objects it owns through deleteLater(), so without
        // delivering DeferredDelete events a wrongly owned element would still look alive.
        object.reset();
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first.isNull());
    QCOMPARE(first->label(), QStringLiteral("A"));
}

QTEST_GUILESS_MAIN(TestRecordsQml)
#include "tst_recordsqml.moc"
