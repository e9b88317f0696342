#include <QtTest>

#include "services/http/RecordJson.h"
#include "services/valueObjects/Treepage.h"

class TestRecordJson : public QObject
{
    Q_OBJECT

    static QSharedPointer<Treepage> page(const QString &label)
    {
        auto p = Treepage::create();
        p->setLbl(label);
        return p;
    }

private slots:
    void fieldsInDeclaredOrderAbsentOnesLeftOut()
    {
        auto top = page(QStringLiteral("Top"));
        top->setId(7);
        const QByteArray json = RecordJson::write(QVariant::fromValue(RecordRef(top)), 0);
        QCOMPARE(json, QByteArray(R"({"lbl":"Top","id":7,"main":false})"));
    }

    void absentListEntriesKeepTheirPlace()
    {
        auto top = page(QStringLiteral("Top"));
        auto items = PlainArray::create();
        items->append(QVariant::fromValue(RecordRef(page(QStringLiteral("a")))));
        items->append(QVariant::fromValue(RecordRef()));
        items->append(QVariant::fromValue(RecordRef(page(QStringLiteral("c")))));
        top->setP(items);
        const QByteArray json = RecordJson::write(QVariant::fromValue(RecordRef(top)), 0);
        QCOMPARE(json, QByteArray(R"({"lbl":"Top","p":[{"lbl":"a","id":0,"main":false},null,)"
                                  R"({"lbl":"c","id":0,"main":false}],"id":0,"main":false})"));
        QCOMPARE(RecordJson::write(QVariant(QVariantList{ 1, QVariant(), 3 }), 0), QByteArray("[1,null,3]"));
    }

    // Each page lists the next one twice: 40 levels make 2^40 paths out of 41 records. The output
    // is given up instead of growing without end.
    void sharedRecordsCannotBlowUpTheOutput()
    {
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

        // A shared record within the limit is written out at each place it stands.
        auto small = page(QStringLiteral("top"));
        auto twice = PlainArray::create();
        twice->append(QVariant::fromValue(RecordRef(page(QStringLiteral("leaf")))));
        twice->append(twice->first());
        small->setP(twice);
        const QByteArray ok = RecordJson::write(QVariant::fromValue(RecordRef(small)), 0, &tooLarge);
        QVERIFY(!tooLarge);
        QCOMPARE(ok.count("\"leaf\""), 2);
    }
};

QTEST_GUILESS_MAIN(TestRecordJson)
#include "tst_recordjson.moc"
