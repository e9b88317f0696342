/*
 * Checks how records take values: what counts as a change, how it is announced and what is refused
 * with a RecordError. Most tests put a QSignalSpy on a new record, assign through setFieldValue(),
 * a typed setter, a Qt property or the FieldSetter of a field, and compare the stored value with
 * the signals. A change shows twice, in the general propertyChange and in the notify signal of the
 * field. List fields hold a RecordList around a shared PlainArray, and several tests depend on
 * which of the two is the same instance.
 */
#include <QSignalSpy>
#include <QtTest>

#include "services/valueObjects/Department.h"
#include "services/valueObjects/Dir.h"
#include "services/valueObjects/EntityMetadata.h"
#include "services/valueObjects/LastFault.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/Owner.h"
#include "services/valueObjects/PermSequence.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Stdfault.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "services/valueObjects/Treepage.h"
#include "services/valueObjects/User.h"

#include <cmath>

// The change rules of every field kind, list fields, changed objects, validity and _model.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changeRules_data();
    void changeRules();
    void announcedBeforeSetterReturns();
    void listenersComeAndGo();
    void typedSettersAndQmlProperties();
    void sameListAnnouncesNothing();
    void plainArrayWrappedWithoutCopy();
    void listFromQmlAndAbsent();
    void notACollection_data();
    void notACollection();
    void wrongRecordType();
    void typedSetterOfEveryField();
    void listModelForQml();
    void changedObjects();
    void changedObjectsKeepNoReference();
    void everyRecordValid();
    void modelReplacement();
};

namespace {

// NaN equals NaN, and an absent text differs from an empty one.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // NaN is not equal to itself, so without this branch a row that expects NaN could never pass.
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double && std::isnan(a.toDouble())
        && std::isnan(b.toDouble()))
        return true;
    // Qt finds a null QString equal to an empty one, so the null state has to be compared
    // separately.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().isNull() == b.toString().isNull() && a.toString() == b.toString();
    // An invalid QVariant stands for an absent value. Comparing validity first makes absent equal
    // to absent only.
    return a.isValid() == b.isValid() && a == b;
}

// Text for failure messages. An absent value, a null string and an empty string would all print as
// nothing, so the first two get a name and the third shows its type.
QString show(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("<absent>");
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("<null string>");
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: it has to
// leave the test itself and report the line of the comparison.
#define COMPARE_VALUE(actual, expected)                                                                                \
    QVERIFY2(sameValue(actual, expected), qPrintable(QStringLiteral("%1 != %2").arg(show(actual), show(expected))))

// Marks a row whose record stays as created before the assignment.
const QVariant FRESH = QVariant::fromValue(QStringLiteral("<fresh>").toUtf8());

RecordRef make(const char *type)
{
    return RecordType::byName(QString::fromLatin1(type))->create();
}

} // namespace

void TestRecords::init()
{
    // Qt Test calls init() before each test function and each data row. The setting holds for the
    // current test only, which is why it is made here and not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestRecords::changeRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("before"); // FRESH: the value of a new record
    QTest::addColumn<QVariant>("assigned");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QVariant>("oldValue"); // announced old value, or the unchanged stored value
    QTest::addColumn<QVariant>("stored");

    // Four kinds of nothing, which the rows keep apart: no value at all, a null text, an empty
    // text that is not null, and NaN for a number not set.
    const QVariant absent;
    const QVariant nullText = QVariant(QString());
    const QVariant empty = QVariant(QStringLiteral(""));
    const QVariant nan = QVariant(qQNaN());

    // clang-format off
    QTest::newRow("string: absent to empty") << "Tree" << "path" << FRESH << empty << true << nullText << empty;
    // Null and empty are two different values of a text field, so the way back is announced as
    // well, although Qt's own comparison calls them equal.
    QTest::newRow("string: empty to absent") << "Tree" << "path" << empty << nullText << true << empty << nullText;
    QTest::newRow("string: absent to absent") << "Link" << "label" << FRESH << nullText << false << nullText << nullText;
    QTest::newRow("string: equal text") << "Link" << "label" << QVariant("a") << QVariant("a") << false << QVariant("a") << QVariant("a");
    QTest::newRow("string: other text") << "User" << "email" << QVariant("a") << QVariant("b") << true << QVariant("a") << QVariant("b");

    // An int field starts at 0 and not as absent, so assigning 0 to a new record changes nothing.
    QTest::newRow("int: fresh 0 to 0") << "Link" << "id" << FRESH << QVariant(0) << false << QVariant(0) << QVariant(0);
    QTest::newRow("int: 0 to 5") << "Link" << "id" << FRESH << QVariant(5) << true << QVariant(0) << QVariant(5);
    QTest::newRow("int: negative") << "NodeHit" << "pid" << QVariant(3) << QVariant(-2147483647 - 1) << true << QVariant(3) << QVariant(-2147483647 - 1);

    QTest::newRow("bool: false to false") << "Link" << "adopted" << FRESH << QVariant(false) << false << QVariant(false) << QVariant(false);
    QTest::newRow("bool: false to true") << "Settings" << "navmenu" << FRESH << QVariant(true) << true << QVariant(false) << QVariant(true);

    // A double field starts as NaN, which is therefore the old value announced with the first
    // number.
    QTest::newRow("float: fresh to 0.5") << "PermSequence" << "level" << FRESH << QVariant(0.5) << true << nan << QVariant(0.5);
    // A stored NaN gives way to another NaN and announces it, though old and new look the same.
    // The reverse differs: a stored 0.5 ignores NaN, as a row below shows.
    QTest::newRow("float: fresh to NaN") << "Treenode" << "widthratio" << FRESH << nan << true << nan << nan;
    // Small differences are dropped: 0.00005 in either direction is ignored, 0.0002 is taken. An
    // ignored value is not stored either, so the field stays at 0.5 and does not creep to 0.50005.
    QTest::newRow("float: 0.5 ignores 0.50005") << "PermSequence" << "level" << QVariant(0.5) << QVariant(0.50005) << false << QVariant(0.5) << QVariant(0.5);
    QTest::newRow("float: 0.5 ignores 0.4999") << "PermSequence" << "level" << QVariant(0.5) << QVariant(0.49995) << false << QVariant(0.5) << QVariant(0.5);
    QTest::newRow("float: 0.5 takes 0.5002") << "PermSequence" << "level" << QVariant(0.5) << QVariant(0.5002) << true << QVariant(0.5) << QVariant(0.5002);
    QTest::newRow("float: 0.5 takes 0.4998") << "Treenode" << "heightratio" << QVariant(0.5) << QVariant(0.4998) << true << QVariant(0.5) << QVariant(0.4998);
    QTest::newRow("float: 0.5 ignores NaN") << "PermSequence" << "level" << QVariant(0.5) << nan << false << QVariant(0.5) << QVariant(0.5);

    QTest::newRow("untyped: absent to text") << "Treenode" << "type" << FRESH << QVariant("mainpage") << true << absent << QVariant("mainpage");
    QTest::newRow("untyped: equal text") << "Treenode" << "type" << QVariant("mainpage") << QVariant("mainpage") << false << QVariant("mainpage") << QVariant("mainpage");
    QTest::newRow("untyped: other text") << "Treenode" << "type" << QVariant("mainpage") << QVariant("process") << true << QVariant("mainpage") << QVariant("process");
    // Numbers in an untyped field are compared by value across types, so 1.0 does not replace 1.
    QTest::newRow("untyped: equal number of other type") << "Treenode" << "type" << QVariant(1) << QVariant(1.0) << false << QVariant(1) << QVariant(1);
    // The text "1" is not converted for the comparison, so it counts as another value than the
    // number 1.
    QTest::newRow("untyped: text is not a number") << "Treenode" << "type" << QVariant(1) << QVariant("1") << true << QVariant(1) << QVariant("1");
    QTest::newRow("untyped: absent to absent") << "Treenode" << "type" << FRESH << absent << false << absent << absent;
    QTest::newRow("untyped: to absent") << "Treenode" << "type" << QVariant(true) << absent << true << QVariant(true) << absent;
    // clang-format on

    const RecordRef owner = make("Owner");
    // A second Owner with the same content as the first. Record fields compare instances, so
    // putting this one in place of the other has to be announced.
    const RecordRef otherOwner = make("Owner");
    const QVariant ownerValue = QVariant::fromValue(owner);
    // clang-format off
    QTest::newRow("record: absent to record") << "Treenode" << "owner" << FRESH << ownerValue << true << absent << ownerValue;
    QTest::newRow("record: same instance") << "Bullet" << "owner" << ownerValue << ownerValue << false << ownerValue << ownerValue;
    QTest::newRow("record: other instance") << "Bullet" << "owner" << ownerValue << QVariant::fromValue(otherOwner) << true << ownerValue << QVariant::fromValue(otherOwner);
    QTest::newRow("record: to absent") << "Treenode" << "owner" << ownerValue << absent << true << ownerValue << absent;
    // clang-format on
    const RecordRef detail = make("Stdfault");
    // clang-format off
    QTest::newRow("record: typed pointer") << "LastFault" << "detail" << FRESH
        << QVariant::fromValue(qSharedPointerCast<Stdfault>(detail)) << true << absent << QVariant::fromValue(detail);
    // clang-format on
}

// Runs one row: bring the record to its starting value, begin to listen, assign, then compare what
// is stored and what was announced. Both signals must come exactly once for a change and not at
// all otherwise.
void TestRecords::changeRules()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QVariant, before);
    QFETCH(QVariant, assigned);
    QFETCH(bool, announced);
    QFETCH(QVariant, oldValue);
    QFETCH(QVariant, stored);

    const RecordRef record = RecordType::byName(type)->create();
    const int index = record->recordType().indexOf(field);
    QVERIFY(index >= 0);
    // FRESH holds a byte array, a type that no row uses as a value, so only the marked rows skip
    // this assignment.
    if (before != FRESH)
        record->setFieldValue(index, before);

    // The spies are made after the starting value is in, or its own announcement would be counted
    // too.
    QSignalSpy changes(record.data(), &Record::propertyChange);
    // Every field has its own notify signal, so it is found through the Qt property that has the
    // name of the field.
    const QMetaProperty property
        = record->metaObject()->property(record->metaObject()->indexOfProperty(qPrintable(field)));
    QSignalSpy notify(record.data(), property.notifySignal());

    record->setFieldValue(index, assigned);

    COMPARE_VALUE(record->fieldValue(index), stored);
    QCOMPARE(changes.size(), announced ? 1 : 0);
    QCOMPARE(notify.size(), announced ? 1 : 0);
    // A silent row has no signal to look into, so its oldValue is not compared; the stored value
    // was already checked above.
    if (announced) {
        QCOMPARE(changes[0][0].value<QObject *>(), record.data());
        QCOMPARE(changes[0][1].toString(), field);
        COMPARE_VALUE(changes[0][2].value<QVariant>(), oldValue);
        COMPARE_VALUE(changes[0][3].value<QVariant>(), stored);
    }
}

void TestRecords::announcedBeforeSetterReturns()
{
    const auto user = User::create();
    // -1 is neither the starting value 0 nor the 42 assigned, so it would show that the listener
    // was not called.
    int seenStartNode = -1;
    // The listener runs inside the setter and reads the field there. Seeing 42 means that the
    // value is stored before the signal goes out.
    connect(user.data(), &Record::propertyChange, this, [&] { seenStartNode = user->startNode(); });
    user->setStartNode(42);
    QCOMPARE(seenStartNode, 42);
}

// Setters know without asking Qt whether anybody listens: that must follow every way a
// listener comes and goes.
void TestRecords::listenersComeAndGo()
{
    const auto link = Link::create();
    QStringList seen;
    // Each connection gets a context object, so it ends when that object is destroyed or
    // disconnected. The name in front of the property tells which listener heard the change.
    auto listen = [&](QObject *context, const QString &name) {
        return connect(link.data(), &Record::propertyChange, context,
            [&seen, name](QObject *, const QString &property) { seen << name + u':' + property; });
    };
    auto first = std::make_unique<QObject>();
    QObject second;
    const QMetaObject::Connection a = listen(first.get(), QStringLiteral("a"));
    listen(&second, QStringLiteral("b"));
    link->setLabel(QStringLiteral("1"));
    QCOMPARE(seen, QStringList({ QStringLiteral("a:label"), QStringLiteral("b:label") }));

    disconnect(a); // one of two goes: the other still hears
    link->setType(QStringLiteral("file"));
    QCOMPARE(seen.last(), QStringLiteral("b:type"));
    QCOMPARE(seen.size(), 3);

    link->disconnect(&second); // the last one goes
    link->setStatus(QStringLiteral("ok"));
    // Still three: without a listener the change of status leaves no trace in the list.
    QCOMPARE(seen.size(), 3);

    // "c" is connected and its receiver destroyed before anything changes. A setter that only
    // counted connections made would be wrong from here on; "d" alone must hear the action.
    listen(first.get(), QStringLiteral("c"));
    first.reset(); // its receiver is destroyed
    listen(&second, QStringLiteral("d"));
    link->setAction(QStringLiteral("download"));
    QCOMPARE(seen,
        QStringList({ QStringLiteral("a:label"), QStringLiteral("b:label"), QStringLiteral("b:type"),
            QStringLiteral("d:action") }));

    // Disconnected from everything at once, then heard again.
    link->disconnect();
    // The spy is connected after the general disconnect, which would have removed it as well. It
    // has to hear the very next change.
    QSignalSpy spy(link.data(), &Record::propertyChange);
    link->setId(7);
    QCOMPARE(spy.size(), 1);
}

void TestRecords::typedSettersAndQmlProperties()
{
    const auto node = Treenode::create();
    // setProperty() returns true only for a declared property that took the value, so a missing
    // property fails here and is not quietly added as a dynamic one.
    QVERIFY(node->setProperty("id", 12));
    QCOMPARE(node->id(), 12);
    QVERIFY(node->setProperty("info", QStringLiteral("text")));
    QCOMPARE(node->info(), QStringLiteral("text"));

    // Record fields take the QObject* that QML hands back and keep the record's shared pointer.
    const auto owner = Owner::create();
    QVERIFY(node->setProperty("owner", QVariant::fromValue(owner.data())));
    // The setter was given a bare pointer, yet the field ends up sharing ownership with the
    // caller's pointer. A second, separate count for the same object would delete it twice.
    QCOMPARE(node->ownerRef(), owner);
    QCOMPARE(node->property("owner").value<Owner *>(), owner.data());

    const auto links = RecordList::create();
    QVERIFY(node->setProperty("link", QVariant::fromValue(links.data())));
    QCOMPARE(node->linkRef(), links);
    QCOMPARE(node->property("link").value<RecordList *>(), links.data());
}

void TestRecords::sameListAnnouncesNothing()
{
    const auto node = Treenode::create();
    const auto children = RecordList::create();
    // Assigned before the spies exist, so that only the repeated assignments are watched.
    node->setNode(children);
    QSignalSpy changes(node.data(), &Record::propertyChange);
    QSignalSpy notify(node.data(), &_Super_Treenode::nodeChanged);
    node->setNode(children);
    // The same list once more by the other route: the typed setter and setFieldValue() follow one
    // rule.
    node->setFieldValue(_Super_Treenode::Field_node, QVariant::fromValue(children));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(notify.size(), 0);
    QCOMPARE(node->nodeRef(), children);
}

void TestRecords::plainArrayWrappedWithoutCopy()
{
    const auto user = User::create();
    const PlainArray groups = PlainArray::create(QVariantList { 1, 2 });
    QSignalSpy changes(user.data(), &Record::propertyChange);

    // A bare PlainArray is accepted for a list field, which puts a new RecordList around it.
    user->setFieldValue(_Super_User::Field_group, QVariant::fromValue(groups));
    QCOMPARE(changes.size(), 1);
    const QSharedPointer<RecordList> first = user->groupRef();
    QVERIFY(first);
    QCOMPARE(first->array(), groups);
    QVERIFY(!changes[0][2].isValid());
    // The announced new value is the wrapper that the field now holds, not the array that was
    // passed in.
    QCOMPARE(changes[0][3].value<QSharedPointer<RecordList>>(), first);

    // No copy: a later change of the array shows in the field.
    groups->append(3);
    QCOMPARE(user->groupRef()->size(), 3);
    QCOMPARE(user->groupRef()->at(2), QVariant(3));

    // The same array again is wrapped anew, and that is a change.
    user->setGroup(groups);
    QCOMPARE(changes.size(), 2);
    // The variable first still holds the old wrapper, so the new one cannot happen to get its
    // address and the comparison is reliable.
    QVERIFY(user->groupRef() != first);
    QCOMPARE(user->groupRef()->array(), groups);
    QCOMPARE(changes[1][2].value<QSharedPointer<RecordList>>(), first);
    QCOMPARE(changes[1][3].value<QSharedPointer<RecordList>>(), user->groupRef());
}

void TestRecords::listFromQmlAndAbsent()
{
    const auto settings = RecordType::byName(u"Settings")->create();
    const int allowedtype = settings->recordType().indexOf(u"allowedtype");
    // A plain QVariantList, as a script array arrives, is accepted too and ends up in a
    // RecordList.
    settings->setFieldValue(allowedtype, QVariantList { QStringLiteral("pdf"), QStringLiteral("doc") });
    const auto list = settings->fieldValue(allowedtype).value<QSharedPointer<RecordList>>();
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    QCOMPARE(list->at(1), QVariant(QStringLiteral("doc")));

    QSignalSpy changes(settings.data(), &Record::propertyChange);
    // An invalid QVariant empties the field. The announced value and the field then read as
    // invalid, not as a QVariant around a null pointer.
    settings->setFieldValue(allowedtype, QVariant());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][2].value<QSharedPointer<RecordList>>(), list);
    QVERIFY(!changes[0][3].isValid());
    QVERIFY(!settings->fieldValue(allowedtype).isValid());
}

void TestRecords::notACollection_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    // clang-format off
    QTest::newRow("Treenode.node number") << "Treenode" << "node" << QVariant(5);
    QTest::newRow("Tree.style text") << "Tree" << "style" << QVariant(QStringLiteral("a"));
    QTest::newRow("User.group number") << "User" << "group" << QVariant(7);
    // A single record is not turned into a list of one, even when it has the element type of the
    // field.
    QTest::newRow("Department.dep record") << "Department" << "dep" << QVariant::fromValue(make("Department"));
    QTest::newRow("Department.user bool") << "Department" << "user" << QVariant(true);
    // A map is a container but not a list, so it is refused like a number.
    QTest::newRow("PermSequence.perm map") << "PermSequence" << "perm" << QVariant(QVariantMap{{"a", 1}});
    QTest::newRow("Treepage.p double") << "Treepage" << "p" << QVariant(1.5);
    // A null text is still a value. Only an invalid QVariant means absent, so this must raise an
    // error and not empty the field.
    QTest::newRow("Dir.dir empty text") << "Dir" << "dir" << QVariant(QString());
    // clang-format on
}

void TestRecords::notACollection()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QVariant, value);

    const RecordRef record = RecordType::byName(type)->create();
    const int index = record->recordType().indexOf(field);
    // The field gets a list of its own first. The checks at the end can then tell whether a
    // refused value replaced or emptied it.
    const auto kept = RecordList::create();
    record->setFieldValue(index, QVariant::fromValue(kept));

    QSignalSpy changes(record.data(), &Record::propertyChange);
    const QMetaProperty property
        = record->metaObject()->property(record->metaObject()->indexOfProperty(qPrintable(field)));
    QSignalSpy notify(record.data(), property.notifySignal());
    try {
        record->setFieldValue(index, value);
        QFAIL("no error raised");
    } catch (const RecordError &e) {
        QCOMPARE(e.message(), QStringLiteral("value of %1 must be a collection").arg(field));
        // what() carries the same text as message(), for code that catches the error as a standard
        // exception.
        QCOMPARE(QString::fromStdString(e.what()), e.message());
    }
    QCOMPARE(record->fieldValue(index).value<QSharedPointer<RecordList>>(), kept);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(notify.size(), 0);
}

void TestRecords::wrongRecordType()
{
    const auto tree = Tree::create();
    QSignalSpy changes(tree.data(), &Record::propertyChange);
    // A record field checks the type of the record: node of Tree takes a Treenode, so an Owner is
    // refused, and so is the number below. The field stays empty and nothing is announced.
    QVERIFY_THROWS_EXCEPTION(
        RecordError, tree->setFieldValue(_Super_Tree::Field_node, QVariant::fromValue(make("Owner"))));
    QVERIFY_THROWS_EXCEPTION(RecordError, tree->setFieldValue(_Super_Tree::Field_node, QVariant(3)));
    QVERIFY(!tree->nodeRef());
    QCOMPARE(changes.size(), 0);
}

// Every field's FieldSetter goes to that field's own setter: the value lands in that field as
// through setFieldValue and nowhere else, and it is announced as a change of that field.
void TestRecords::typedSetterOfEveryField()
{
    // Counts the fields visited. The check at the end keeps the test from passing on tables that
    // are empty or nearly so.
    int fields = 0;
    for (const RecordType *type : RecordType::all()) {
        for (int i = 0; i < type->fields().size(); ++i) {
            const FieldInfo &f = type->fields().at(i);
            // A new record for every field, so that an effect on a neighbouring field is not
            // hidden by an earlier step.
            const RecordRef record = type->create();
            QList<QVariant> before;
            for (int k = 0; k < type->fields().size(); ++k)
                before.append(record->fieldValue(k));
            QSignalSpy changes(record.data(), &Record::propertyChange);
            const QString where = type->name() + QLatin1Char('.') + f.name;
            QVariant expected;
            // The kind decides which member of the setter table applies. Each one is checked
            // before the call, since a missing entry would be a call through a null pointer.
            switch (f.kind) {
            case FieldKind::String:
                QVERIFY2(f.set.string, qPrintable(where));
                f.set.string(record.data(), QStringLiteral("text"));
                expected = QStringLiteral("text");
                break;
            case FieldKind::Int:
                QVERIFY2(f.set.integer, qPrintable(where));
                f.set.integer(record.data(), 42);
                expected = 42;
                break;
            case FieldKind::Bool:
                QVERIFY2(f.set.boolean, qPrintable(where));
                f.set.boolean(record.data(), true);
                expected = true;
                break;
            case FieldKind::Double:
                QVERIFY2(f.set.number, qPrintable(where));
                f.set.number(record.data(), 2.5);
                expected = 2.5;
                break;
            case FieldKind::Untyped:
                QVERIFY2(f.set.untyped, qPrintable(where));
                f.set.untyped(record.data(), QStringLiteral("any"));
                expected = QStringLiteral("any");
                break;
            case FieldKind::Record: {
                QVERIFY2(f.set.record && f.recordType, qPrintable(where));
                const RecordRef value = f.recordType->create();
                f.set.record(record.data(), value);
                expected = QVariant::fromValue(value);
                // Another type is refused as setFieldValue refuses it, and nothing changes.
                const RecordType *other = f.recordType == RecordType::byName(u"Owner") ? RecordType::byName(u"Link")
                                                                                       : RecordType::byName(u"Owner");
                // The other type is Owner, or Link where the field itself takes an Owner, so it
                // always differs. A refused record that was announced after all would also upset
                // the count of one change below.
                QVERIFY_THROWS_EXCEPTION(RecordError, f.set.record(record.data(), other->create()));
                break;
            }
            case FieldKind::List: {
                QVERIFY2(f.set.list, qPrintable(where));
                // Wrapped here on purpose: a bare array gets a new RecordList with every
                // assignment, and the two records compared below would then hold different
                // instances.
                const auto value = RecordList::wrap(PlainArray::create(QVariantList { 1, 2 }));
                f.set.list(record.data(), value);
                expected = QVariant::fromValue(value);
                break;
            }
            }
            ++fields;
            // The same value through setFieldValue, on a record of its own, reads the same.
            const RecordRef reference = type->create();
            // The result is compared with a second record and not with the expected value itself,
            // because a getter may return something else than was assigned: the label of a
            // Treenode reads as plain text.
            reference->setFieldValue(i, expected);
            for (int k = 0; k < type->fields().size(); ++k) {
                if (k == i)
                    QVERIFY2(sameValue(record->fieldValue(k), reference->fieldValue(k)), qPrintable(where));
                else
                    QVERIFY2(sameValue(record->fieldValue(k), before.at(k)),
                        qPrintable(where + QStringLiteral(" changed another field")));
            }
            QCOMPARE(changes.size(), 1);
            QCOMPARE(changes.at(0).at(1).toString(), f.name);
        }
    }
    QVERIFY(fields > 100);
}

void TestRecords::listModelForQml()
{
    const auto first = Link::create();
    first->setLabel(QStringLiteral("a.pdf"));
    const auto links = RecordList::create(PlainArray::create(QVariantList { QVariant::fromValue(RecordRef(first)) }));
    QCOMPARE(links->rowCount(), 1);
    const QByteArray role = links->roleNames().value(RecordList::ModelDataRole);
    QCOMPARE(role, QByteArray("modelData"));
    // For a record element QML receives the bare object pointer, while a number in a list comes
    // out as it is, as the list of 4 and 5 below shows.
    QObject *element = links->data(links->index(0), RecordList::ModelDataRole).value<QObject *>();
    QCOMPARE(element, first.data());
    QCOMPARE(links->get(0).value<QObject *>(), first.data());
    QCOMPARE(links->recordAt<Link>(0), first);
    // Positions outside the list raise no error: get() answers with an invalid value and
    // recordAt() with a null pointer, also for a negative index.
    QVERIFY(!links->get(1).isValid());
    QVERIFY(!links->recordAt<Link>(-1));

    QSignalSpy inserted(links.data(), &QAbstractItemModel::rowsInserted);
    QSignalSpy count(links.data(), &RecordList::countChanged);
    // Appending through the RecordList tells views about the new row and the new count by itself.
    links->append(QVariant::fromValue(RecordRef(Link::create())));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(count.size(), 1);
    QCOMPARE(links->property("count").toInt(), 2);

    const auto numbers = RecordList::create(PlainArray::create(QVariantList { 4, 5 }));
    QCOMPARE(numbers->data(numbers->index(1), RecordList::ModelDataRole), QVariant(5));
    QCOMPARE(numbers->get(0), QVariant(4));

    QSignalSpy reset(numbers.data(), &QAbstractItemModel::modelReset);
    // This goes past the model straight to the array, so no view hears of it. arrayChanged() has
    // to follow; it resets the whole model, since it is not told which rows differ.
    numbers->array()->append(6);
    numbers->arrayChanged();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(numbers->rowCount(), 3);
}

void TestRecords::changedObjects()
{
    const auto tree = Tree::create();
    // Each call adds the record to its own list once more and returns that list: one entry after
    // the first call, two after the second.
    const QList<RecordRef> once = tree->getChangedObjects();
    QCOMPARE(once.size(), 1);
    const QList<RecordRef> twice = tree->getChangedObjects();
    QCOMPARE(twice.size(), 2);
    QCOMPARE(twice[0], RecordRef(tree));
    QCOMPARE(twice[1], RecordRef(tree));
    tree->clearChangedObjects();
    QCOMPARE(tree->getChangedObjects().size(), 1);
    tree->clearAssociations();
    tree->setManagingService(this);
    // Two entries again, as after any second call: neither clearAssociations() nor
    // setManagingService() empties or extends the list.
    QCOMPARE(tree->getChangedObjects().size(), 2);
}

void TestRecords::changedObjectsKeepNoReference()
{
    auto tree = Tree::create();
    // Puts the record into its own list of changed objects. A counted reference there would keep
    // the record alive for good, and the weak pointer below would not become null.
    tree->getChangedObjects();
    tree->getChangedObjects();
    const QWeakPointer<Tree> weak = tree;
    tree.reset();
    QVERIFY(weak.isNull());
}

void TestRecords::everyRecordValid()
{
    const QList<const RecordType *> types = RecordType::all();
    QCOMPARE(types.size(), 23);
    for (const RecordType *type : types) {
        const RecordRef record = type->create();
        QVERIFY(record);
        // The record has to return the very RecordType object that created it; the addresses are
        // compared.
        QCOMPARE(&record->recordType(), type);
        EntityMetadata *model = record->_model();
        // Connected before validity is first asked for, so that an announcement made by that first
        // question would be seen too.
        QSignalSpy validity(model, &EntityMetadata::propertyChange);
        QVERIFY2(model->isValid(), qPrintable(type->name()));
        QCOMPARE(model->invalidConstraints(), QStringList());
        QCOMPARE(model->validationFailureMessages(), QStringList());
        QVERIFY(model->isValid());
        QCOMPARE(model->property("isValid").toBool(), true);
        QCOMPARE(validity.size(), 0);
        // The metadata leads back to the record it belongs to.
        QCOMPARE(model->record(), record.data());
    }
}

void TestRecords::modelReplacement()
{
    const auto tree = Tree::create();
    EntityMetadata *own = tree->_model();
    QVERIFY(own);
    // Asking again returns the same object, so callers may compare and keep the pointer while the
    // record lives.
    QCOMPARE(tree->_model(), own);
    QCOMPARE(own->getEntityName(), QStringLiteral("Tree"));

    const auto other = Tree::create();
    EntityMetadata *replacement = other->_model();
    QSignalSpy changes(tree.data(), &Record::propertyChange);
    QSignalSpy notify(tree.data(), &Record::_modelChanged);
    // Setting the model it already has is no change, as with record and list fields.
    tree->set_model(own);
    QCOMPARE(changes.size(), 0);
    tree->set_model(replacement);
    QCOMPARE(changes.size(), 1);
    // The model is announced in the same signal as the fields, under the name of its Qt property.
    QCOMPARE(changes[0][1].toString(), QStringLiteral("_model"));
    QCOMPARE(changes[0][2].value<EntityMetadata *>(), own);
    QCOMPARE(changes[0][3].value<EntityMetadata *>(), replacement);
    QCOMPARE(notify.size(), 1);
    QCOMPARE(tree->property("_model").value<EntityMetadata *>(), replacement);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
