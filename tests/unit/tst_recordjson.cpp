/*
 * Compares the exact bytes that RecordJson makes of records, lists and plain values, and checks
 * when it gives up. The records are Treepage objects, nested through their p list and handed over
 * as a RecordRef inside a QVariant. The second argument of write() is the indent, with 0 for
 * compact text; the third reports refused output, which comes back as an empty array. Two tests
 * that could run without end start a process alarm first and cancel it as their last step.
 */
#include <QtTest>

#include <unistd.h>

#include "services/http/RecordJson.h"
#include "services/valueObjects/Treepage.h"

class TestRecordJson : public QObject
{
    Q_OBJECT

    static QSharedPointer<Treepage> page(const QString &label)
    {
        // Only the label is set, so a page from here has no p, id 0 and main false. The expected
        // texts below count on these defaults.
        auto p = Treepage::create();
        p->setLbl(label);
        return p;
    }

private slots:
    void fieldsInDeclaredOrderAbsentOnesLeftOut()
    {
        auto top = page(QStringLiteral("Top"));
        top->setId(7);
        // p was never set and has no key in the result, while main, also untouched, is written:
        // false is a value, not an absent one.
        const QByteArray json = RecordJson::write(QVariant::fromValue(RecordRef(top)), 0);
        QCOMPARE(json, QByteArray(R"({"lbl":"Top","id":7,"main":false})"));
    }

    void absentListEntriesKeepTheirPlace()
    {
        auto top = page(QStringLiteral("Top"));
        auto items = PlainArray::create();
        items->append(QVariant::fromValue(RecordRef(page(QStringLiteral("a")))));
        // An empty RecordRef must come out as null. If it were dropped, "c" would move from index
        // 2 to index 1 for whoever reads the list.
        items->append(QVariant::fromValue(RecordRef()));
        items->append(QVariant::fromValue(RecordRef(page(QStringLiteral("c")))));
        top->setP(items);
        const QByteArray json = RecordJson::write(QVariant::fromValue(RecordRef(top)), 0);
        QCOMPARE(json,
            QByteArray(R"({"lbl":"Top","p":[{"lbl":"a","id":0,"main":false},null,)"
                       R"({"lbl":"c","id":0,"main":false}],"id":0,"main":false})"));
        QCOMPARE(RecordJson::write(QVariant(QVariantList { 1, QVariant(), 3 }), 0), QByteArray("[1,null,3]"));
    }

    void valuesAsJson_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("json");
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        // clang-format off
        QTest::newRow("control characters")
            << QVariant(controls)
            << QByteArray("\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000B\\f\\r"
                          "\\u000E\\u000F\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019"
                          "\\u001A\\u001B\\u001C\\u001D\\u001E\\u001F\"");
        QTest::newRow("quotes and backslashes")
            << QVariant(QStringLiteral("a\"b\\c/d")) << QByteArray("\"a\\\"b\\\\c/d\"");
        // The literals are split before the "f" because a hex escape takes in every hex digit that
        // follows: unsplit, \xBC and f would be read as one number.
        QTest::newRow("non-ASCII as UTF-8") << QVariant(QString::fromUtf8("Pr\xC3\xBC"
                                                                          "f \xF0\x9F\x98\x80"))
                                            << QByteArray("\"Pr\xC3\xBC"
                                                          "f \xF0\x9F\x98\x80\"");
        // A high half before a letter, a low half with no high one before it, and a high half at
        // the end: each becomes U+FFFD, the bytes EF BF BD.
        QTest::newRow("lone surrogates replaced")
            << QVariant(QString(QChar(0xD800)) + u'a' + QChar(0xDC00) + QChar(0xD83D))
            << QByteArray("\"\xEF\xBF\xBD"
                          "a\xEF\xBF\xBD\xEF\xBF\xBD\"");
        // Long texts go eight units at a time until one needs care: at each place in such a block.
        QTest::newRow("escapes in long text")
            << QVariant(QStringLiteral("abcdefghij\"klmnopq\\rstuvwxyz0123456\n"))
            << QByteArray("\"abcdefghij\\\"klmnopq\\\\rstuvwxyz0123456\\n\"");
        // Counted from the "q", the two halves of the emoji are units 8 and 9, so a block of eight
        // starting there would cut the pair. It must still give one four-byte sequence.
        QTest::newRow("non-ASCII and surrogates in long text")
            << QVariant(QStringLiteral("abcdefgh") + QChar(0xFC) + QStringLiteral("ijklmnop") + QChar(0x4E2D)
                   + QStringLiteral("qrstuvw") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz")
                   + QChar(0xD800) + QStringLiteral("12345678"))
            << QByteArray("\"abcdefgh\xC3\xBCijklmnop\xE4\xB8\xADqrstuvw\xF0\x9F\x98\x80yz\xEF\xBF\xBD"
                          "12345678\"");
        // A terminal takes DEL and the C1 controls (U+009B is ESC [) as it takes ESC.
        QTest::newRow("DEL and a control character after eight letters")
            << QVariant(QStringLiteral("abcdefgh\x7Fijklmnop\x01qrstuvwx"))
            << QByteArray("\"abcdefgh\\u007Fijklmnop\\u0001qrstuvwx\"");
        // U+0080 and U+009F are the ends of the C1 range and are escaped; U+00A0, the next one up,
        // is already written as plain UTF-8.
        QTest::newRow("C1 controls, and the letters around them")
            << QVariant(QString(QChar(0x9B)) + QStringLiteral("2J") + QChar(0x80) + QChar(0x9F) + QChar(0xA0)
                   + QChar(0xFC))
            << QByteArray("\"\\u009B2J\\u0080\\u009F\xC2\xA0\xC3\xBC\"");
        QTest::newRow("empty string") << QVariant(QString(QLatin1String(""))) << QByteArray("\"\"");
        // Written as a subtraction because 2147483648 does not fit an int: with a plain minus sign
        // before it the QVariant would hold a wider type.
        QTest::newRow("int") << QVariant(-2147483647 - 1) << QByteArray("-2147483648");
        QTest::newRow("long") << QVariant(qlonglong(1) << 40) << QByteArray("1099511627776");
        QTest::newRow("double, integral") << QVariant(1500.0) << QByteArray("1500");
        QTest::newRow("double, fraction") << QVariant(0.33333333333333) << QByteArray("0.33333333333333");
        QTest::newRow("double, large") << QVariant(1e20) << QByteArray("1e+20");
        QTest::newRow("double, small") << QVariant(0.00001) << QByteArray("1e-05");
        QTest::newRow("bools") << QVariant(QVariantList { true, false }) << QByteArray("[true,false]");
        // JSON has no notation for NaN or infinity, so both become null and keep their place in
        // the list.
        QTest::newRow("not a number in a list")
            << QVariant(QVariantList { qQNaN(), qInf() }) << QByteArray("[null,null]");
        // clang-format on
    }
    void valuesAsJson()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        QCOMPARE(RecordJson::write(value, 0), json);
    }

    void prettyAndCompact()
    {
        auto top = page(QStringLiteral("Top"));
        auto items = PlainArray::create();
        items->append(QVariant::fromValue(RecordRef(page(QStringLiteral("a")))));
        top->setP(items);
        // The id is set after p and still needs to come out behind it, as the order comes from the
        // type and not from the calls.
        top->setId(3);
        const QVariant v = QVariant::fromValue(RecordRef(top));
        QCOMPARE(RecordJson::write(v, 2),
            QByteArray("{\n  \"lbl\": \"Top\",\n  \"p\": [\n    {\n      \"lbl\": \"a\",\n"
                       "      \"id\": 0,\n      \"main\": false\n    }\n  ],\n"
                       "  \"id\": 3,\n  \"main\": false\n}"));
        QCOMPARE(RecordJson::write(v, 0),
            QByteArray(R"({"lbl":"Top","p":[{"lbl":"a","id":0,"main":false}],"id":3,"main":false})"));
        // An empty list stays on one line even with an indent of 2.
        QCOMPARE(RecordJson::write(QVariant(QVariantList()), 2), QByteArray("[]"));
    }

    // Each page lists the next one twice: 40 levels make 2^40 paths out of 41 records. The output
    // is given up at its budget instead of growing without end.
    void sharedRecordsCannotBlowUpTheOutput()
    {
        // If the writer followed every path, write() would not return and the time check below
        // would never be reached. The alarm signal ends the process instead.
        alarm(20);
        QElapsedTimer clock;
        clock.start();
        QSharedPointer<Treepage> next = page(QStringLiteral("bottom"));
        for (int i = 0; i < 40; ++i) {
            auto p = page(QString::number(i));
            auto twice = PlainArray::create();
            twice->append(QVariant::fromValue(RecordRef(next)));
            twice->append(QVariant::fromValue(RecordRef(next)));
            p->setP(twice);
            next = p;
        }
        bool tooLarge = false;
        const QByteArray json = RecordJson::write(QVariant::fromValue(RecordRef(next)), 2, &tooLarge);
        QVERIFY(tooLarge);
        QVERIFY(json.isEmpty());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        // A shared record within the limit is written out at each place it stands.
        auto small = page(QStringLiteral("top"));
        auto twice = PlainArray::create();
        twice->append(QVariant::fromValue(RecordRef(page(QStringLiteral("leaf")))));
        twice->append(twice->first());
        small->setP(twice);
        // tooLarge is still true from the refused call, so this also checks that write() sets it
        // back to false.
        const QByteArray ok = RecordJson::write(QVariant::fromValue(RecordRef(small)), 0, &tooLarge);
        QVERIFY(!tooLarge);
        QCOMPARE(ok.count("\"leaf\""), 2);
        alarm(0);
    }

    // Beyond 50,000 records the writer notes what it writes: a large tree is written whole, and
    // one shared record in it has the output weighed and written, as it is within the budget. The
    // pieces follow each other as write() joins them.
    void largeOutputInPieces()
    {
        auto top = page(QStringLiteral("top"));
        auto items = PlainArray::create();
        for (int i = 0; i < 60000; ++i)
            items->append(QVariant::fromValue(RecordRef(page(QStringLiteral("page %1").arg(i)))));
        top->setP(items);
        const QVariant tree = QVariant::fromValue(RecordRef(top));
        // The unshared round has to come first: the second one appends to the array that the tree
        // already holds, and nothing takes that entry out again.
        for (const bool shared : { false, true }) {
            if (shared)
                items->append(items->first());
            // Starts as true so that writePieces() has to clear it.
            bool tooLarge = true;
            const QList<QByteArray> pieces = RecordJson::writePieces(tree, 0, &tooLarge);
            QVERIFY(!tooLarge);
            QVERIFY(pieces.size() > 1);
            const QByteArray whole = RecordJson::write(tree, 0);
            QCOMPARE(pieces.join(), whole);
            QCOMPARE(whole.count("\"lbl\":\"page 0\""), shared ? 2 : 1);
            // These are the closing fields of the top page, which follow its whole list, so the
            // end of the text was reached.
            QVERIFY(whole.endsWith(R"("id":0,"main":false})"));
        }
    }

    // Records that hold themselves (made through the setters; the decoder refuses them) would be
    // written without end, and the writer's recursion with them.
    void recordsThatHoldThemselvesAreNotWritten()
    {
        alarm(20);
        auto a = page(QStringLiteral("a"));
        auto b = page(QStringLiteral("b"));
        auto toB = PlainArray::create();
        toB->append(QVariant::fromValue(RecordRef(b)));
        a->setP(toB);
        auto toA = PlainArray::create();
        toA->append(QVariant::fromValue(RecordRef(a)));
        b->setP(toA);
        // The circle is entered once at its root and once from inside a plain list, at the other
        // record.
        for (const QVariant &v :
            { QVariant::fromValue(RecordRef(a)), QVariant(QVariantList { 1, QVariant::fromValue(RecordRef(b)) }) }) {
            bool tooLarge = false;
            QVERIFY(RecordJson::write(v, 2, &tooLarge).isEmpty());
            QVERIFY(tooLarge);
        }
        // A shared array that holds itself.
        auto self = PlainArray::create();
        self->append(QVariant::fromValue(self));
        bool tooLarge = false;
        QVERIFY(RecordJson::write(QVariant::fromValue(self), 0, &tooLarge).isEmpty());
        QVERIFY(tooLarge);
        // An array that holds a counted reference to itself is never freed. Clearing it here, and
        // taking the list from "a" below, opens both circles so that the objects can go.
        self->clear();
        a->setP(PlainArray());
        alarm(0);
    }
};

QTEST_GUILESS_MAIN(TestRecordJson)
#include "tst_recordjson.moc"
