#include <QSignalSpy>
#include <QtTest>

#include "core/SingleInstance.h"

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QString name() const { return QStringLiteral("skarnel-test-") + QString::number(QCoreApplication::applicationPid()); }

private slots:
    void firstStartListensLaterStartForwards()
    {
        SingleInstance running(name());
        QVERIFY(!running.forwardToRunning(QStringLiteral("nobody listens"), 200));
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::linkReceived);

        // A later start runs in another process; a second object on its own thread behaves the same.
        const QString link = QStringLiteral("http://srv/sk2/flex/Skarnel.php?domain=D&login=u&start=7");
        QThread thread;
        bool forwarded = false;
        QObject worker;
        worker.moveToThread(&thread);
        connect(&thread, &QThread::started, &worker, [&] {
            SingleInstance later(name());
            forwarded = later.forwardToRunning(link);
        });
        thread.start();
        QVERIFY(received.wait(5000));
        thread.quit();
        thread.wait();
        QVERIFY(forwarded);
        QCOMPARE(received.at(0).at(0).toString(), link);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
