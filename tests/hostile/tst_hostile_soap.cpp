// The service client against servers that misbehave on purpose: redirects, endless and trickling
// replies, silence, replies that are not XML. Every call must end in a clear fault, in bounded time
// and memory, and nothing may go to a host the client was not pointed at.

#include <QElapsedTimer>
#include <QtTest>

#include "HostileSupport.h"
#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Tree.h"
#include "utils/BlockerHandler.h"

// The tests drive the service client in this process: each starts a server that misbehaves on one
// operation, points an Sk at it, and lets call() turn the asynchronous token into an Outcome to
// compare. Checks start with done, because the other fields mean nothing for a call that never
// ended, and then turn to the fault's kind and its exact text. The busy blocker's count is shared
// by the whole process, so it is reset before each row and in several tests must be back at zero
// after the call. The declaration here lets a fault kind be a column of test data.
Q_DECLARE_METATYPE(ServiceFault::Kind)

namespace {

// 33,554,432 bytes, the "32 MiB" of the expected fault text; it is also the unit for the bound on
// memory growth.
constexpr qint64 CAP = 32 * 1024 * 1024;

// What is left of a call after the wait. A result leaves fault as constructed, which the tests
// read as Kind::None; a fault leaves result invalid. If neither came in time, done stays false and
// ms is about the length of the wait.
struct Outcome
{
    bool done = false;
    QVariant result;
    ServiceFault fault;
    qint64 ms = 0;
};

// Logs on (or calls getTree) and waits for the end, at most timeoutMs; done tells whether it came.
Outcome call(Sk &sk, const QString &operation, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Any operation other than "logon" ends up as getTree, so a new operation name needs a branch
    // of its own here.
    AsyncToken *token = operation == u"logon"
        ? sk.logon(QStringLiteral("SKDOM"), QStringLiteral("anna"), QStringLiteral("Tulip-42"))
        : sk.getTree(100, true);
    Outcome outcome;
    QObject::connect(token, &AsyncToken::result, token, [&](const QVariant &v) {
        outcome.done = true;
        outcome.result = v;
    });
    QObject::connect(token, &AsyncToken::fault, token, [&](const ServiceFault &f) {
        outcome.done = true;
        outcome.fault = f;
    });
    // qWaitFor runs the event loop, which lets the reply and the timers be handled, and returns as
    // soon as done is set. Its return value is dropped because done tells the caller the same.
    static_cast<void>(QTest::qWaitFor([&] { return outcome.done; }, timeoutMs));
    outcome.ms = clock.elapsed();
    return outcome;
}

} // namespace

class TestHostileSoap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<ServiceFault>();
        Record::registerMetaTypes();
        // Far above what a bounded client needs, far below what an unbounded one takes.
        Hostile::limitAddressSpace(3072 * Hostile::MiB);
    }
    // Qt Test calls init before every data row too, so a blocker left behind by a failed row can't
    // spoil the count in the next one.
    void init() { BlockerHandler::reset(); }

    // No call is ever redirected: its body (a logon's password) would go to the other host, and
    // the other host's answer would be taken for the server's.
    void callsAreNeverRedirected_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("operation");
        // clang-format off
        QTest::newRow("307 on logon") << "redirect:307"
                                      << "logon";
        QTest::newRow("308 on logon") << "redirect:308"
                                      << "logon";
        QTest::newRow("301 on getTree") << "redirect:301"
                                        << "getTree";
        QTest::newRow("302 on getTree") << "redirect:302"
                                        << "getTree";
        QTest::newRow("303 on getTree") << "redirect:303"
                                        << "getTree";
        // The target is the server itself, and the call must still be refused: for calls, the same
        // origin is no exception, unlike for the service description below.
        QTest::newRow("307 within the server") << "redirect-same:307"
                                               << "logon";
        // clang-format on
    }

    void callsAreNeverRedirected()
    {
        QFETCH(QString, mode);
        QFETCH(QString, operation);
        Hostile::Server server(mode, operation);
        QVERIFY(server.isRunning());
        Sk sk(server.base());
        const Outcome outcome = call(sk, operation, 10000);
        QVERIFY2(outcome.done, "the call never ended");
        QCOMPARE(outcome.fault.kind(), ServiceFault::Kind::Redirect);
        QVERIFY(!outcome.result.isValid());
        const QString target = mode.startsWith(u"redirect-same")
            ? QStringLiteral("127.0.0.1:%1").arg(server.port())
            : QStringLiteral("127.0.0.1:%1").arg(server.elsewherePort());
        QCOMPARE(outcome.fault.detail(),
            QStringLiteral("127.0.0.1:%1 redirected to %2; not followed").arg(server.port()).arg(target));
        // The message puts the operation in front of the cause, while detail holds the cause
        // alone.
        QVERIFY(outcome.fault.message().startsWith(operation + QStringLiteral(" failed: ")));
        QTest::qWait(100); // time for a request that did leave to be reported
        QCOMPARE(server.elsewhereRequests(), QStringList());
        QCOMPARE(BlockerHandler::count(), 0);
    }

    // The service description may move within its own server, not to another one.
    void wsdlFollowsSameOriginRedirectsOnly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("loads");
        // clang-format off
        QTest::newRow("302 within the server") << "redirect-same:302" << true;
        QTest::newRow("301 to another host") << "redirect:301" << false;
        QTest::newRow("307 to another host") << "redirect:307" << false;
        // clang-format on
    }

    void wsdlFollowsSameOriginRedirectsOnly()
    {
        QFETCH(QString, mode);
        QFETCH(bool, loads);
        Hostile::Server server(mode, QStringLiteral("wsdl"));
        QVERIFY(server.isRunning());
        Sk sk(server.base());
        // The server misbehaves on the description only, but the client is asked for a logon: a
        // description that can't be loaded must surface as the fault of the call that needed it.
        const Outcome outcome = call(sk, QStringLiteral("logon"), 10000);
        QVERIFY2(outcome.done, "the call never ended");
        QTest::qWait(100);
        // Checked before the branch, so that it also holds for the row in which the logon
        // succeeds.
        QCOMPARE(server.elsewhereRequests(), QStringList());
        if (loads) {
            QCOMPARE(outcome.fault.kind(), ServiceFault::Kind::None);
            QVERIFY(outcome.result.isValid());
            return;
        }
        QCOMPARE(outcome.fault.kind(), ServiceFault::Kind::Redirect);
        QVERIFY2(outcome.fault.detail().endsWith(
                     QStringLiteral("redirected to 127.0.0.1:%1; not followed").arg(server.elsewherePort())),
            qPrintable(outcome.fault.detail()));
    }

    // However the sender frames an endless reply, it is cut at the cap as it arrives, and the
    // client's memory stays within a small multiple of the cap.
    void endlessRepliesAreCutAtTheCap_data()
    {
        QTest::addColumn<QString>("mode");
        // clang-format off
        QTest::newRow("chunked") << "endless";
        QTest::newRow("until the connection closes") << "endless-close";
        QTest::newRow("announcing 99,999,999,999 bytes") << "huge-length";
        // clang-format on
    }

    void endlessRepliesAreCutAtTheCap()
    {
        QFETCH(QString, mode);
        Hostile::Server server(mode, QStringLiteral("getTree"));
        QVERIFY(server.isRunning());
        Sk sk(server.base());
        // Ties CAP to the client's default limit. If that default changed, the fault text and the
        // memory bound below would be measuring against the wrong number.
        QCOMPARE(sk.connection()->limits().maxReplyBytes, CAP);
        // The peak has to be reset before it is read, or a higher peak from an earlier row would
        // hide the growth of this one.
        Hostile::resetPeak();
        const qint64 before = Hostile::peakResidentBytes();
        const Outcome outcome = call(sk, QStringLiteral("getTree"), 30000);
        QVERIFY2(outcome.done, "the call never ended");
        const qint64 growth = Hostile::peakResidentBytes() - before;
        qInfo("%s: fault after %lld ms, resident peak grew by %lld MB", qPrintable(mode), outcome.ms, growth / 1000000);
        QCOMPARE(outcome.fault.kind(), ServiceFault::Kind::Refused);
        QCOMPARE(outcome.fault.detail(),
            QStringLiteral("The reply from 127.0.0.1:%1 is larger than 32 MiB; refused").arg(server.port()));
        // Twice the cap is 67,108,864 bytes, which leaves room for the reply gathered so far and
        // about as much again for buffers and copies.
        QVERIFY2(growth < 2 * CAP, qPrintable(QString::number(growth)));
        QCOMPARE(BlockerHandler::count(), 0);
    }

    void timeoutsAreNamed_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("inactivityMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("detail");
        // clang-format off
        QTest::newRow("one byte every 100 ms: the deadline")
            << "trickle:100" << 60000 << 2000 << "Timed out after 2 s: 127.0.0.1:%1 did not finish its reply";
        QTest::newRow("no answer at all")
            << "stall" << 1000 << 120000 << "Timed out after 1 s: nothing came from 127.0.0.1:%1";
        QTest::newRow("headers, then silence")
            << "stall-headers" << 1500 << 120000 << "Timed out after 1.5 s: nothing came from 127.0.0.1:%1";
        // clang-format on
    }

    void timeoutsAreNamed()
    {
        QFETCH(QString, mode);
        QFETCH(int, inactivityMs);
        QFETCH(int, deadlineMs);
        QFETCH(QString, detail);
        Hostile::Server server(mode, QStringLiteral("getTree"));
        QVERIFY(server.isRunning());
        Sk sk(server.base());
        // Starts from the defaults, so the size cap stays in force. The limits go to this
        // connection alone and are set before the call is made.
        SoapConnection::Limits limits;
        limits.inactivityTimeoutMs = inactivityMs;
        limits.deadlineMs = deadlineMs;
        sk.connection()->setLimits(limits);
        const Outcome outcome = call(sk, QStringLiteral("getTree"), 15000);
        QVERIFY2(outcome.done, "the call never ended");
        QCOMPARE(outcome.fault.kind(), ServiceFault::Kind::TimedOut);
        QCOMPARE(outcome.fault.detail(), detail.arg(server.port()));
        QVERIFY2(outcome.fault.message().startsWith(QStringLiteral("getTree failed: timed out after ")),
            qPrintable(outcome.fault.message()));
        // The lower limit is the one that should fire. For 60000 and 2000 it is 2000, so the fault
        // may come from 1900 ms up to just under 7000 ms, well inside the 15 s that call() waits;
        // a late fault is thus reported with its time.
        const int expected = qMin(inactivityMs, deadlineMs);
        // Timers may fire up to 5 % early (coarse timers); never much late.
        QVERIFY2(
            outcome.ms >= expected * 0.95 && outcome.ms < expected + 5000, qPrintable(QString::number(outcome.ms)));
        QCOMPARE(BlockerHandler::count(), 0);
    }

    // The rows above replace these values, so they are checked on their own, without waiting them
    // out.
    void defaultTimeouts()
    {
        const SoapConnection::Limits limits;
        QCOMPARE(limits.inactivityTimeoutMs, 60 * 1000);
        QCOMPARE(limits.deadlineMs, 120 * 1000);
    }

    // What comes must be XML, under an XML type, and come whole.
    void repliesThatAreNotXml_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<ServiceFault::Kind>("kind");
        QTest::addColumn<QString>("detail");
        // clang-format off
        QTest::newRow("text/html") << "type:text/html; charset=utf-8" << ServiceFault::Kind::Malformed
                                   << "The reply is text/html; charset=utf-8, not XML";
        QTest::newRow("application/json")
            << "type:application/json" << ServiceFault::Kind::Malformed << "The reply is application/json, not XML";
        QTest::newRow("application/soap+xml") << "type:application/soap+xml" << ServiceFault::Kind::None << "";
        QTest::newRow("application/xml") << "type:application/xml" << ServiceFault::Kind::None << "";
        // The expected text stops after the colon: the network error that follows is left open,
        // which is why the comparison below uses startsWith.
        QTest::newRow("cut off halfway") << "cut" << ServiceFault::Kind::Network
                                         << "The connection to 127.0.0.1:%1 failed: ";
        // clang-format on
    }

    void repliesThatAreNotXml()
    {
        QFETCH(QString, mode);
        QFETCH(ServiceFault::Kind, kind);
        QFETCH(QString, detail);
        Hostile::Server server(mode, QStringLiteral("getTree"));
        QVERIFY(server.isRunning());
        Sk sk(server.base());
        const Outcome outcome = call(sk, QStringLiteral("getTree"), 10000);
        QVERIFY2(outcome.done, "the call never ended");
        QCOMPARE(outcome.fault.kind(), kind);
        if (kind == ServiceFault::Kind::None) {
            // A missing fault isn't enough: the cast gives null unless the reply was really turned
            // into a Tree.
            QVERIFY(qSharedPointerObjectCast<Tree>(outcome.result.value<RecordRef>()));
            return;
        }
        QVERIFY(!outcome.result.isValid());
        // Only the row for the cut reply has a %1; calling arg() on a text without a marker would
        // log a warning.
        QVERIFY2(outcome.fault.detail().startsWith(detail.contains(u"%1") ? detail.arg(server.port()) : detail),
            qPrintable(outcome.fault.detail()));
    }
};

QTEST_GUILESS_MAIN(TestHostileSoap)
#include "tst_hostile_soap.moc"
