/*
 * Holds the record metadata against the contract file and checks how service operations are
 * described and called. initTestCase() runs before the other tests and reads the contract's type
 * order and field names into the two members, which propertyListsFollowTheContract() compares with
 * RecordType and EntityMetadata. The tests of single answers create a record by its type name and
 * question the EntityMetadata that _model() returns. Calls of operations go to RecordingSk, which
 * notes name and arguments and sends nothing.
 */
#include <QFile>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

#include "services/http/_Super_Sk.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/EntityMetadata.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "services/valueObjects/User.h"

// The metadata answers and messages, the generated tables against the contract, and the
// operation table of _Super_Sk.
class TestRecordMetadata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messages_data();
    void messages();
    void propertyListsFollowTheContract();
    void answers();
    void types_data();
    void types();
    void valuesThroughGetterAndSetter();
    void operationTable();
    void operationsSendTheirArguments();

private:
    // Type name -> field names, read from the contract by a reader of our own.
    QMap<QString, QStringList> m_contractFields;
    // Type names in document order. The map above sorts its keys, so the order has to be kept
    // separately.
    QStringList m_contractOrder;
};

namespace {

// Stands in for a real service: a typed call such as getTree(12, true) ends in invokeOperation(),
// where the name and the argument list are kept for the test to read.
class RecordingSk : public _Super_Sk
{
public:
    QString operation;
    QVariantList arguments;

protected:
    // Each call overwrites the one before, so a test has to look at the fields before it makes the
    // next call. The null token is fine here because the tests ignore what the operations return.
    AsyncToken *invokeOperation(const QString &op, const QVariantList &args) override
    {
        operation = op;
        arguments = args;
        return nullptr;
    }
};

// Creates a record of the named type and returns its metadata. The record is handed out through
// holder to keep it alive while the caller uses the pointer; a second call with the same holder
// lets go of the first record, so pointers from the earlier call must be finished with by then.
EntityMetadata *metadataOf(const char *type, RecordRef &holder)
{
    holder = RecordType::byName(QString::fromLatin1(type))->create();
    return holder->_model();
}

} // namespace

void TestRecordMetadata::initTestCase()
{
    QFile file(QStringLiteral(SKARNEL_SOURCE_DIR "/contract/sk.wsdl"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString current;
    // True from the start of a sequence to the end of its complexType. Elements met at other
    // places in the contract are not fields of a type and are passed over.
    bool sequence = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"complexType") {
            // Remembered here because the sequence and element tags that follow do not carry the
            // name of the type they belong to.
            current = xml.attributes().value(QLatin1String("name")).toString();
            sequence = false;
        } else if (xml.isStartElement() && xml.name() == u"sequence") {
            sequence = true;
            // A type enters the list only when its sequence starts, so a complexType without one
            // is not expected among the record types.
            m_contractOrder.append(current);
        } else if (xml.isStartElement() && xml.name() == u"element" && sequence) {
            m_contractFields[current].append(xml.attributes().value(QLatin1String("name")).toString());
        } else if (xml.isEndElement() && xml.name() == u"complexType") {
            sequence = false;
        }
    }
    // atEnd() is also true after a parse error. Without this check a contract read halfway would
    // be used as if it were complete.
    QVERIFY(!xml.hasError());
    QCOMPARE(m_contractOrder.size(), 23);
}

void TestRecordMetadata::messages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("getPropertyType") << "Tree" << "getPropertyType" << "n" << "n is not a property of Tree";
    QTest::newRow("setValue") << "Tree" << "setValue" << "n" << "n is not a modifiable property of entity Tree";
    QTest::newRow("getCollectionBase of a record field")
        << "Tree" << "getCollectionBase" << "node" << "node is not a collection property of entity Tree";
    QTest::newRow("getCollectionBase of a string field")
        << "Tree" << "getCollectionBase" << "path" << "path is not a collection property of entity Tree";
    // A name that is no field at all gets the same wording as a field that is not a list, as in
    // the two rows above.
    QTest::newRow("getCollectionBase unknown")
        << "User" << "getCollectionBase" << "n" << "n is not a collection property of entity User";
    QTest::newRow("getDependants") << "Tree" << "getDependants" << "n" << "n is not a data property of entity Tree";
    QTest::newRow("getDependantInvalidConstraints")
        << "Link" << "getDependantInvalidConstraints" << "x" << "x is not a data property of entity Link";
    QTest::newRow("getValue") << "User" << "getValue" << "n" << "n does not exist for entity User";
    QTest::newRow("isAvailable") << "Treenode" << "isAvailable" << "parent" << "parent does not exist for entity Treenode";
    // Names are looked up with their case, so the lower-case id finds nothing on User.
    QTest::newRow("case matters") << "User" << "getPropertyType" << "id" << "id is not a property of User";
    // clang-format on
}

void TestRecordMetadata::messages()
{
    QFETCH(QString, type);
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, message);

    const RecordRef record = RecordType::byName(type)->create();
    EntityMetadata *m = record->_model();
    // Listens before the failing call: setValue() has to refuse the name before it announces
    // anything.
    QSignalSpy changes(record.data(), &Record::propertyChange);
    try {
        if (operation == u"getPropertyType")
            m->getPropertyType(name);
        else if (operation == u"setValue")
            m->setValue(name, 1);
        else if (operation == u"getCollectionBase")
            m->getCollectionBase(name);
        else if (operation == u"getDependants")
            m->getDependants(name);
        else if (operation == u"getDependantInvalidConstraints")
            m->getDependantInvalidConstraints(name);
        else if (operation == u"getValue")
            m->getValue(name);
        else if (operation == u"isAvailable")
            m->isAvailable(name);
        // Reached when the call returns normally, and also when a row names an operation that no
        // branch above handles, so a misspelt row cannot pass.
        QFAIL("no error raised");
    } catch (const RecordError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(changes.size(), 0);
}

void TestRecordMetadata::propertyListsFollowTheContract()
{
    const QList<const RecordType *> types = RecordType::all();
    QStringList names;
    for (const RecordType *t : types)
        names.append(t->name());
    // Compares the order as well as the names: the table must list the types as the contract does.
    QCOMPARE(names, m_contractOrder);
    for (const RecordType *t : types) {
        const RecordRef record = t->create();
        EntityMetadata *m = record->_model();
        QCOMPARE(m->getEntityName(), t->name());
        // value() gives an empty list for a type the contract map does not know, so such a type
        // fails here as soon as it has a field.
        QCOMPARE(m->getProperties(), m_contractFields.value(t->name()));
        // The record's own QML properties carry the same fields.
        for (const QString &field : m->getProperties())
            QVERIFY2(
                record->metaObject()->indexOfProperty(qPrintable(field)) >= 0, qPrintable(t->name() + u'.' + field));
    }
    RecordRef holder;
    QCOMPARE(metadataOf("Tree", holder)->getProperties(), (QStringList { "style", "node", "path", "pathids" }));
    QCOMPARE(metadataOf("Treenode", holder)->getCollectionProperties(), (QStringList { "link", "node", "bullet" }));
    QCOMPARE(metadataOf("Department", holder)->getCollectionProperties(), (QStringList { "dep", "user", "group" }));
    // A type without lists answers with an empty list and raises no error.
    QCOMPARE(metadataOf("Link", holder)->getCollectionProperties(), QStringList());
}

void TestRecordMetadata::answers()
{
    RecordRef holder;
    EntityMetadata *m = metadataOf("Settings", holder);
    // Settings is a type whose fields all fall on the same side of each question: the full list
    // comes back for data, non-derived, unguarded and always available, and an empty one for the
    // opposites.
    const QStringList all = m->getProperties();
    QCOMPARE(all.size(), 12);
    QCOMPARE(m->getDataProperties(), all);
    QCOMPARE(m->getNonDerivedProperties(), all);
    QCOMPARE(m->getUnguardedProperties(), all);
    QCOMPARE(m->getAlwaysAvailableProperties(), all);
    // Empty although Settings has a list field: allowedtype holds strings, and these do not count
    // as an association.
    QCOMPARE(m->getAssociationProperties(), QStringList());
    QCOMPARE(m->getRequiredProperties(), QStringList());
    QCOMPARE(m->getGuardedProperties(), QStringList());
    QCOMPARE(m->getDerivedProperties(), QStringList());
    QCOMPARE(m->getSourceProperties(), QStringList());
    QCOMPARE(m->getDependedOnServices(), QStringList());
    QCOMPARE(m->getDependants(QStringLiteral("favorite")), QStringList());
    QCOMPARE(m->getDependantInvalidConstraints(QStringLiteral("favorite")), QStringList());
    QCOMPARE(m->getPropertyValidationFailureMessages(QStringLiteral("x")), QStringList());
    QVERIFY(m->isAvailable(QStringLiteral("navmenu")));
    QVERIFY(m->getMappedByProperty(QStringLiteral("favorite")).isNull());
    QCOMPARE(m->getPropertyLength(QStringLiteral("favorite")), 0);
    QVERIFY(m->getIdentityMap().isEmpty());
    QVERIFY(!m->getStyle(QStringLiteral("favorite")).isValid());
    // The addresses are compared, not the contents: both fields return a reference to one shared,
    // empty style object.
    QCOMPARE(&m->getPropertyStyle(QStringLiteral("navmenu")), &m->getPropertyStyle(QStringLiteral("favorite")));
    QVERIFY(m->getPropertyStyle(QStringLiteral("navmenu")).isEmpty());

    QStringList available;
    // This answer is an iterator and not a list, so it is drained into a list first to be compared
    // with the others.
    QStringListIterator it = m->getAvailableProperties();
    while (it.hasNext())
        available.append(it.next());
    QCOMPARE(available, all);
}

void TestRecordMetadata::types_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("propertyType");
    QTest::addColumn<QString>("collectionBase"); // empty: not a list

    // clang-format off
    QTest::newRow("string") << "Tree" << "path" << "string" << "";
    QTest::newRow("int") << "Treenode" << "id" << "int" << "";
    QTest::newRow("boolean") << "User" << "admin" << "boolean" << "";
    QTest::newRow("double") << "Treenode" << "childheightratio" << "double" << "";
    QTest::newRow("untyped") << "Treenode" << "type" << "anyType" << "";
    QTest::newRow("record") << "Tree" << "node" << "Treenode" << "";
    QTest::newRow("single record, not a list") << "LastFault" << "detail" << "Stdfault" << "";
    QTest::newRow("list of records") << "Tree" << "style" << "list" << "Elementstyle";
    QTest::newRow("list of own type") << "Treepage" << "p" << "list" << "Treepage";
    // The field name group stands for a list of int here and for a list of Group records in the
    // next row, so the element type depends on the record type and not on the field name alone.
    QTest::newRow("Elementdetails.group of int") << "Elementdetails" << "group" << "list" << "int";
    QTest::newRow("Department.group of Group") << "Department" << "group" << "list" << "Group";
    QTest::newRow("list of string") << "Settings" << "allowedtype" << "list" << "string";
    // clang-format on
}

void TestRecordMetadata::types()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QString, propertyType);
    QFETCH(QString, collectionBase);

    const RecordRef record = RecordType::byName(type)->create();
    EntityMetadata *m = record->_model();
    QCOMPARE(m->getPropertyType(field), propertyType);
    // An empty collectionBase in the row means that the field is no list. Then getCollectionBase()
    // has to raise an error, even for a record field such as Tree.node, whose type is known.
    if (!collectionBase.isEmpty()) {
        QCOMPARE(m->getCollectionBase(field), collectionBase);
        QVERIFY(m->getCollectionProperties().contains(field));
    } else {
        QVERIFY_THROWS_EXCEPTION(RecordError, m->getCollectionBase(field));
    }
}

void TestRecordMetadata::valuesThroughGetterAndSetter()
{
    const auto node = Treenode::create();
    EntityMetadata *m = node->_model();
    QSignalSpy changes(node.data(), &Record::propertyChange);
    // Goes through the setter of the field, so one assignment gives one announcement.
    m->setValue(QStringLiteral("label"), QStringLiteral("<p>Sales</p><p>Europe</p>"));
    QCOMPARE(changes.size(), 1);
    // Read through the getter, which gives plain text.
    QCOMPARE(m->getValue(QStringLiteral("label")).toString(), QStringLiteral("Sales\nEurope"));
    // The raw text keeps its markup; only the getter turns the two paragraphs into two lines.
    QCOMPARE(node->rawLabel(), QStringLiteral("<p>Sales</p><p>Europe</p>"));

    // Assigned through the setter, so that a hand-written setter runs.
    Elementstyle::resetCache();
    const auto style = Elementstyle::create();
    // Setting the id through the metadata is enough for getStyle(31) to find this very instance,
    // which shows that the setter of Elementstyle ran and not just a plain store.
    style->_model()->setValue(QStringLiteral("id"), 31);
    QCOMPARE(Elementstyle::getStyle(31), style);
    // The cache is shared by the whole process, so the entry for 31 is removed before other code
    // can meet it.
    Elementstyle::resetCache();

    const auto user = User::create();
    // group is a list field and 3 is no collection, so the error of the setter comes through the
    // metadata call.
    QVERIFY_THROWS_EXCEPTION(RecordError, user->_model()->setValue(QStringLiteral("group"), 3));
    QCOMPARE(user->_model()->getValue(QStringLiteral("startNode")), QVariant(0));
    // Index 99 lies outside the fields of User and must raise an error.
    QVERIFY_THROWS_EXCEPTION(RecordError, user->setFieldValue(99, 1));
}

void TestRecordMetadata::operationTable()
{
    const QVector<OperationInfo> &ops = _Super_Sk::operations();
    QStringList names;
    for (const OperationInfo &op : ops)
        names.append(op.name);
    // The order of the table is part of the check, not only the set of names.
    QCOMPARE(names,
        (QStringList { "retrieveStats", "getFileList", "logon", "getDepartmentTree", "getElementPermissions",
            "searchNodes", "registerVisit", "getPages", "sendMail", "logoff", "deleteFavorite", "getResourceStatus",
            "addFavorite", "getLastFault", "getDirectories", "inspectElement", "getTree", "getGroupMembers",
            "getUser" }));

    const OperationInfo *logon = _Super_Sk::operation(u"logon");
    // QVERIFY returns from the test on failure, so the lines below never follow a null pointer.
    QVERIFY(logon);
    QCOMPARE(logon->arguments.size(), 3);
    // The order of the arguments matters: invokeOperation() receives bare values without names, so
    // only their position tells which is which.
    QCOMPARE(logon->arguments[0].name, QStringLiteral("domain"));
    QCOMPARE(logon->arguments[1].name, QStringLiteral("username"));
    QCOMPARE(logon->arguments[2].name, QStringLiteral("password"));
    QCOMPARE(logon->arguments[2].xsdType, QStringLiteral("string"));
    QCOMPARE(logon->resultKind, FieldKind::Record);
    // Types are compared by address: byName() gives the same RecordType object each time it is
    // asked for one name.
    QCOMPARE(logon->resultType, RecordType::byName(u"LogonResponse"));

    const OperationInfo *search = _Super_Sk::operation(u"searchNodes");
    QCOMPARE(search->arguments[1].kind, FieldKind::Untyped);
    QCOMPARE(search->arguments[2].kind, FieldKind::Int);
    // A list result is described in two steps: resultKind says that it is a list, elementKind what
    // it holds, and elementType which record type, if it holds records.
    QCOMPARE(search->resultKind, FieldKind::List);
    QCOMPARE(search->elementKind, FieldKind::Record);
    QCOMPARE(search->elementType, RecordType::byName(u"SearchElement"));

    const OperationInfo *members = _Super_Sk::operation(u"getGroupMembers");
    QCOMPARE(members->resultKind, FieldKind::List);
    QCOMPARE(members->elementKind, FieldKind::Int);
    QCOMPARE(_Super_Sk::operation(u"getFileList")->elementKind, FieldKind::String);
    QCOMPARE(_Super_Sk::operation(u"registerVisit")->resultKind, FieldKind::Bool);
    QCOMPARE(_Super_Sk::operation(u"getTree")->resultType, &Tree::staticRecordType());
    QCOMPARE(_Super_Sk::operation(u"getLastFault")->arguments[0].kind, FieldKind::List);
    QCOMPARE(_Super_Sk::operation(u"retrieveStats")->arguments.size(), 0);
    // An unknown name gives a null pointer and no error, unlike the metadata calls above.
    QVERIFY(!_Super_Sk::operation(u"nope"));
}

void TestRecordMetadata::operationsSendTheirArguments()
{
    RecordingSk sk;
    sk.searchNodes(QStringLiteral("Sales"), QStringLiteral("both"), 0);
    QCOMPARE(sk.operation, QStringLiteral("searchNodes"));
    QCOMPARE(sk.arguments, (QVariantList { QStringLiteral("Sales"), QStringLiteral("both"), 0 }));

    sk.getTree(12, true);
    QCOMPARE(sk.operation, QStringLiteral("getTree"));
    QCOMPARE(sk.arguments, (QVariantList { 12, true }));

    // A list argument is one argument, not spread out.
    sk.getLastFault(QVariantList { 1, 2 });
    // One argument and not two: had the list been joined to the arguments, 1 and 2 would each
    // count as one.
    QCOMPARE(sk.arguments.size(), 1);
    QCOMPARE(sk.arguments[0].toList(), (QVariantList { 1, 2 }));

    sk.retrieveStats();
    QCOMPARE(sk.operation, QStringLiteral("retrieveStats"));
    // An operation without parameters passes an empty list, which replaces the arguments noted
    // from the call before.
    QVERIFY(sk.arguments.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordMetadata)
#include "tst_recordmetadata.moc"
