/*
 * Runs the skgen program as a child process on a small contract and judges it by its exit code,
 * its standard error and the files it leaves. initTestCase finds the program first, and the other
 * tests start it through run(). The tests of good output share one temporary directory, so their
 * order matters, while each bad contract gets a directory of its own. The bad cases are made by
 * editing the good contract's text or by passing arguments that do not fit it.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// skgen run on small contracts: what it writes, and the errors it gives for a bad contract.
class TestRecordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesEveryClass();
    void unchangedFilesKeptAsTheyAre();
    void badContract_data();
    void badContract();

private:
    int run(const QStringList &arguments, QString *errors = nullptr);

    QString m_skgen;
    QTemporaryDir m_out;
};

namespace {

const QString MINI = QStringLiteral(SKARNEL_TEST_DATA "/records/mini.wsdl");

// Gives an empty string when the file can't be opened, so a missing output file shows up as a
// failed contains() check in the caller.
QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void TestRecordGenerator::initTestCase()
{
    // The test runs from <build>/tests/unit; skgen is built in <build>/tools/skgen.
    m_skgen = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../tools/skgen/skgen"));
    // A skip in initTestCase skips the remaining tests as well, so none of them runs with a path
    // that leads nowhere.
    if (!QFile::exists(m_skgen))
        QSKIP("skgen is not in this build tree");
    QVERIFY(m_out.isValid());
}

// Returns the exit code, or -1 when the program doesn't start, crashes or takes longer than 30
// seconds. A test that expects exit code 1 therefore can't mistake a crash for a reported error.
// On the early return, errors is left as the caller set it.
int TestRecordGenerator::run(const QStringList &arguments, QString *errors)
{
    QProcess p;
    p.start(m_skgen, arguments);
    if (!p.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestRecordGenerator::writesEveryClass()
{
    QString errors;
    // Item is passed as hand-written, so its _Super_ and metadata files are still expected below,
    // but not Item.h.
    QCOMPARE(
        run({ "--wsdl", MINI, "--output", m_out.path(), "--handwritten", "Item", "--types", "Box,Item" }, &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    const QString dir = m_out.path() + QStringLiteral("/services/valueObjects/");
    for (const char *f : { "_Super_Box.h", "_Super_Box.cpp", "_BoxEntityMetadata.h", "Box.h", "_Super_Item.h",
             "_Super_Item.cpp", "_ItemEntityMetadata.h", "RecordTypeTable.cpp" })
        QVERIFY2(QFile::exists(dir + QLatin1String(f)), f);
    // A hand-written record class is not generated.
    QVERIFY(!QFile::exists(dir + QStringLiteral("Item.h")));

    const QString table = read(dir + QStringLiteral("RecordTypeTable.cpp"));
    // An entry gives the field's kind and record type, then its elements' kind and record type. A
    // list of records thus has nullptr in the first pair and the type in the second; first, a
    // plain record field, is the other way round.
    QVERIFY(table.contains(QStringLiteral("{QStringLiteral(\"items\"), FieldKind::List, nullptr, FieldKind::Record, "
                                          "&_ItemEntityMetadata::ENTITY_TYPE,")));
    QVERIFY(table.contains(QStringLiteral("{QStringLiteral(\"first\"), FieldKind::Record, "
                                          "&_ItemEntityMetadata::ENTITY_TYPE, FieldKind::Untyped, nullptr,")));
    QVERIFY(table.contains(
        QStringLiteral("{QStringLiteral(\"tags\"), FieldKind::List, nullptr, FieldKind::String, nullptr,")));
    // Each field's typed setter calls the record's own setter; a record field's checks the type.
    QVERIFY(table.contains(QStringLiteral("FieldSetter::of(+[](Record *r, const QSharedPointer<RecordList> &v) { "
                                          "static_cast<_Super_Box *>(r)->setItems(v); })},")));
    QVERIFY(table.contains(QStringLiteral(
        "FieldSetter::of(+[](Record *r, const RecordRef &v) { static_cast<_Super_Box *>(r)->setFirst("
        "Record::recordFor<Item>(v, _BoxEntityMetadata::ENTITY_TYPE.fields()[_Super_Box::Field_first])); })},")));
    QVERIFY(table.contains(
        QStringLiteral("FieldSetter::of(+[](Record *r, double v) { static_cast<_Super_Box *>(r)->setWeight(v); })},")));
    // The table must keep the contract's field order: items, first, weight. indexOf gives -1 for
    // absent text, which would pass as the smaller side, but the contains() checks above have
    // already shown that items and first are there.
    QVERIFY(table.indexOf(QStringLiteral("\"items\"")) < table.indexOf(QStringLiteral("\"first\"")));
    QVERIFY(table.indexOf(QStringLiteral("\"first\"")) < table.indexOf(QStringLiteral("\"weight\"")));

    const QString box = read(dir + QStringLiteral("_Super_Box.h"));
    QVERIFY(
        box.contains(QStringLiteral("Q_PROPERTY(RecordList *items READ items WRITE setItems NOTIFY itemsChanged)")));
    QVERIFY(box.contains(QStringLiteral("Q_PROPERTY(Item *first READ first WRITE setFirst NOTIFY firstChanged)")));
    QVERIFY(box.contains(QStringLiteral("double m_weight = qQNaN();")));

    const QString sk = read(m_out.path() + QStringLiteral("/services/http/_Super_Sk.h"));
    QVERIFY(sk.contains(QStringLiteral("AsyncToken *getBox(int id);")));
    QVERIFY(sk.contains(QStringLiteral("class AsyncToken;")));
}

void TestRecordGenerator::unchangedFilesKeptAsTheyAre()
{
    // Makes its own first run, so it doesn't need the files of writesEveryClass. This run names no
    // hand-written type and can leave an Item.h in the shared directory, so it has to come after
    // the test that checks for that file's absence.
    QCOMPARE(run({ "--wsdl", MINI, "--output", m_out.path() }), 0);
    const QString path = m_out.path() + QStringLiteral("/services/valueObjects/_Super_Box.h");
    // Dated back, so that a rewrite would show in the file's time.
    const QDateTime before = QFileInfo(path).lastModified();
    QFile touch(path);
    // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly would empty
    // the file and give skgen a real difference to write.
    QVERIFY(touch.open(QIODevice::ReadWrite));
    touch.setFileTime(before.addSecs(-60), QFileDevice::FileModificationTime);
    touch.close();
    QCOMPARE(run({ "--wsdl", MINI, "--output", m_out.path() }), 0);
    // A new QFileInfo reads the time from disk again; one kept from before the run could answer
    // with a cached value.
    QCOMPARE(QFileInfo(path).lastModified(), before.addSecs(-60));
}

void TestRecordGenerator::badContract_data()
{
    // Each row replaces from with to in the good contract; an empty to deletes the text. With an
    // empty from the contract stays as it is, and the arguments in extra cause the error. The line
    // numbers in the messages are those of mini.wsdl, so adding or removing lines there means
    // updating these rows.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("undeclared record type") << "type=\"m:Item\"/>" << "type=\"m:Itme\"/>" << QStringList()
                                            << "line 17: first: undeclared type Itme";
    QTest::newRow("list without element type") << " x:items=\"m:Item\"" << "" << QStringList()
                                               << "line 16: list field items without sk:items";
    QTest::newRow("unsupported schema type") << "s:double" << "s:decimal" << QStringList()
                                             << "line 18: weight: unsupported type xsd:decimal";
    QTest::newRow("unsupported element type") << "x:items=\"s:string\"" << "x:items=\"s:boolean\"" << QStringList()
                                              << "tags: unsupported element type boolean";
    QTest::newRow("not well-formed") << "</definitions>" << "" << QStringList() << "line 35: Premature end of document";
    QTest::newRow("operation with unknown message") << "m:getBoxResponse\"/>" << "m:nothing\"/>" << QStringList()
                                                    << "operation getBox names an undeclared message";
    // The contract declares Item as well as Box, so a list with only Box doesn't match it.
    QTest::newRow("types differ from the build's") << "" << "" << QStringList{"--types", "Box"}
                                                   << "differ from the build's list";
    QTest::newRow("hand-written type missing") << "" << "" << QStringList{"--handwritten", "Crate"}
                                               << "hand-written type Crate is not in the contract";
    // clang-format on
}

void TestRecordGenerator::badContract()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, extra);
    QFETCH(QString, message);

    QString contract = read(MINI);
    QVERIFY(!contract.isEmpty());
    if (!from.isEmpty()) {
        // Stops here if mini.wsdl no longer holds the text to replace; indexOf would otherwise
        // hand -1 to replace().
        QVERIFY(contract.contains(from));
        // Only the first occurrence changes, so a row's text must appear first at the place its
        // message names.
        contract.replace(contract.indexOf(from), from.size(), to);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.wsdl"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contract.toUtf8());
    // Closing flushes the text to disk before the child process reads it.
    f.close();

    QString errors;
    QCOMPARE(run(QStringList { "--wsdl", path, "--output", dir.filePath(QStringLiteral("out")) } + extra, &errors), 1);
    // Only part of the message is compared, as the full text may hold more around it; the start is
    // checked separately below.
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QVERIFY(errors.startsWith(QStringLiteral("skgen: ")));
}

QTEST_GUILESS_MAIN(TestRecordGenerator)
#include "tst_recordgenerator.moc"
