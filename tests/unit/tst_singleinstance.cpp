#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

#include "core/SingleInstance.h"

// The socket protocol between two starts. That a real second start of the program reaches the
// running one is shown by the Qt Quick Test tst_launch_forwarded, with two processes.
class TestSingleInstance : public QObject
{
    Q_OBJECT
    QString name() const
    {
        return QStringLiteral("skarnel-test-") + QString::number(QCoreApplication::applicationPid());
    }

    // forwardToRunning's answer; it must never come inside the call.
    static std::optional<bool> forward(SingleInstance &later, const QString &link, int timeoutMs = 2000)
    {
        std::optional<bool> answer;
        bool inCall = true;
        bool early = false;
        later.forwardToRunning(
            link,
            [&](bool forwarded) {
                early = inCall;
                answer = forwarded;
            },
            timeoutMs);
        inCall = false;
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, timeoutMs + 2000))
            return std::nullopt;
        if (early)
            qWarning("forwardToRunning answered inside the call");
        return early ? std::nullopt : answer;
    }

private slots:
    void firstStartListensLaterStartForwards()
    {
        SingleInstance first(name());
        QCOMPARE(forward(first, QStringLiteral("nobody listens"), 500), false);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::linkReceived);

        const QString link = QStringLiteral("http://srv/sk2/flex/Skarnel.php?domain=D&login=u&start=7");
        SingleInstance later(name());
        QCOMPARE(forward(later, link), true);
        QVERIFY(received.count() == 1 || received.wait(5000));
        QCOMPARE(received.at(0).at(0).toString(), link);

        // A start without a link is forwarded too (the running program is there), but brings nothing.
        QCOMPARE(forward(later, QString()), true);
        QTest::qWait(100);
        QCOMPARE(received.count(), 1);
    }

    void socketLeftByACrashIsTakenOver()
    {
        // A listening socket whose program is gone: its file stays, nobody accepts.
        {
            QLocalServer dead;
            QVERIFY(dead.listen(name() + QStringLiteral("-crash")));
            dead.setMaxPendingConnections(0);
        }
        SingleInstance next(name() + QStringLiteral("-crash"));
        QCOMPARE(forward(next, QStringLiteral("x"), 500), false);
        QVERIFY(next.listen());
    }

    void silentOrOversizedClientIsCut()
    {
        SingleInstance running(name() + QStringLiteral("-big"));
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::linkReceived);
        QLocalSocket client;
        client.connectToServer(name() + QStringLiteral("-big"));
        QVERIFY(client.waitForConnected(2000));
        QSignalSpy cut(&client, &QLocalSocket::disconnected);
        client.write(QByteArray(200 * 1024, 'a'));
        QVERIFY(cut.wait(5000));
        QCOMPARE(received.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
