// Work put off until a window has drawn its next frame: not before a frame that shows what was
// there when it was put off, at once without a window, within the fallback for a window that
// draws nothing, and never once its context is gone.

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <atomic>

#include "ui/AfterFrame.h"

class TestAfterFrame : public QObject
{
    Q_OBJECT

private slots:
    void withoutWindowRunsAtOnce()
    {
        QObject context;
        int runs = 0;
        AfterFrame::run(nullptr, &context, [&] { ++runs; });
        QCOMPARE(runs, 1);
    }

    // The frame counted is one synchronised after run(): a frame under way when it was called may
    // show the scene as it was before.
    void runsAfterAFrameSynchronisedLater()
    {
        QQuickWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::atomic<int> syncs { 0 }, swapsAfterSync { 0 };
        connect(
            &window, &QQuickWindow::afterSynchronizing, &window, [&] { ++syncs; }, Qt::DirectConnection);
        connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [&] {
                if (syncs > 0)
                    ++swapsAfterSync;
            },
            Qt::DirectConnection);

        QObject context;
        int runs = 0, syncsSeen = 0, swapsSeen = 0;
        AfterFrame::run(&window, &context, [&] {
            ++runs;
            syncsSeen = syncs;
            swapsSeen = swapsAfterSync;
        });
        QCOMPARE(runs, 0);
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, AfterFrame::FALLBACK_MS / 2);
        QVERIFY(syncsSeen >= 1);
        QVERIFY(swapsSeen >= 1);
        // Once only, however many frames follow.
        window.contentItem()->update();
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }

    void windowThatDrawsNothingRunsAfterTheFallback()
    {
        QQuickWindow window; // never shown: no frame comes
        QObject context;
        int runs = 0;
        QElapsedTimer clock;
        clock.start();
        AfterFrame::run(&window, &context, [&] { ++runs; });
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, AfterFrame::FALLBACK_MS * 3);
        QVERIFY(clock.elapsed() >= AfterFrame::FALLBACK_MS - 50);
    }

    void contextGoneFirstNeverRuns()
    {
        QQuickWindow window;
        int runs = 0;
        auto *context = new QObject;
        AfterFrame::run(&window, context, [&] { ++runs; });
        delete context;
        QTest::qWait(AfterFrame::FALLBACK_MS + 200);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestAfterFrame)
#include "tst_afterframe.moc"
