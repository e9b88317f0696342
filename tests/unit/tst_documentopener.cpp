// DocumentOpener, the renderers' way to open a document link, with the variant this build holds.

#include "extensions/FileLoaderController.h"
#include "ui/DocumentFailure.h"
#include "ui/DocumentOpener.h"
#include "utils/BlockerHandler.h"
#include "utils/BlockerNotifier.h"

#include "support/FakeNativeExtension.h"
#include "support/FileLoaderTestSupport.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QtTest>

class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void openUrl(const QUrl &url) { urls << url; }
};

class TestDocumentOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void oneBlockerPerOpening();
    void earlierOpeningIgnoresLaterCompletion();
    void sameOpenerTwice();
    void failedOpeningIsToldAndRetried();

private:
    // Waits until `spy` has seen n signals; the default variant has sent them already.
    static bool reached(QSignalSpy &spy, int n)
    {
        while (spy.count() < n) {
            if (!spy.wait(10000))
                return false;
        }
        return spy.count() == n;
    }

    FileActionServer m_server;
    // Stand-ins for the browser (default variant) and the viewer (Android variant).
    UrlSink m_browser;
};

void TestDocumentOpener::initTestCase()
{
    QVERIFY(m_server.isListening());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "openUrl");
    FakeNativeExtension::install();
    QVERIFY(FileLoaderController::tryGetInstance());
}

void TestDocumentOpener::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    BlockerHandler::reset();
}

void TestDocumentOpener::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestDocumentOpener::oneBlockerPerOpening()
{
    QList<int> counts;
    auto watch = QObject::connect(
        BlockerHandler::notifier(), &BlockerNotifier::countChanged, [&counts] { counts << BlockerHandler::count(); });
    DocumentOpener opener;
    QSignalSpy finished(&opener, &DocumentOpener::finished);
    opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));
    QVERIFY(reached(finished, 1));
    QObject::disconnect(watch);

    QCOMPARE(counts, (QList<int> { 1, 0 }));
    QCOMPARE(BlockerHandler::count(), 0);
}

void TestDocumentOpener::earlierOpeningIgnoresLaterCompletion()
{
    // Another wait holds a blocker throughout, so a second removal would show in the count.
    BlockerHandler::addBlocker();
    DocumentOpener first;
    DocumentOpener second;
    QSignalSpy firstFinished(&first, &DocumentOpener::finished);
    QSignalSpy secondFinished(&second, &DocumentOpener::finished);

    first.open(m_server.fileUrl(QStringLiteral("First.pdf")).toString(), QStringLiteral("First.pdf"));
    QVERIFY(reached(firstFinished, 1));
    QCOMPARE(BlockerHandler::count(), 1);

    second.open(m_server.fileUrl(QStringLiteral("Second.pdf")).toString(), QStringLiteral("Second.pdf"));
    QVERIFY(reached(secondFinished, 1));
    QCOMPARE(BlockerHandler::count(), 1);
    QCOMPARE(firstFinished.count(), 1);

    BlockerHandler::removeBlocker();
    QCOMPARE(BlockerHandler::count(), 0);
}

void TestDocumentOpener::sameOpenerTwice()
{
    DocumentOpener opener;
    QSignalSpy finished(&opener, &DocumentOpener::finished);
    opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));
    QVERIFY(reached(finished, 1));
    opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));
    QVERIFY(reached(finished, 2));
    QCOMPARE(BlockerHandler::count(), 0);
}

// Nothing takes the document (here: no browser for https): the opening says so, once the opener
// has spoken, and DocumentFailure holds it for the page tab; Retry opens it again.
void TestDocumentOpener::failedOpeningIsToldAndRetried()
{
    DocumentFailure *failure = DocumentFailure::instance();
    QVERIFY(!failure->active());
    DocumentOpener opener;
    QSignalSpy finished(&opener, &DocumentOpener::finished);
    QSignalSpy failed(&opener, &DocumentOpener::failed);
    const QString url = QStringLiteral("https://127.0.0.1:1/Manual.pdf");
    QTest::ignoreMessage(QtWarningMsg,
        "This plugin does not support QPlatformServices::openUrl() for 'https://127.0.0.1:1/Manual.pdf'.");
    opener.open(url, QStringLiteral("Manual.pdf"));
    QVERIFY(reached(finished, 1));
    QCOMPARE(BlockerHandler::count(), 0);
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("No browser could open the document"));
    QVERIFY(failure->active());
    QVERIFY(!failure->message().isEmpty());
    QCOMPARE(failure->detail(), QStringLiteral("No browser could open the document"));

    // Now something takes https: Retry opens the same document, and the failure is over.
    UrlSink browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "openUrl");
    QSignalSpy changed(failure, &DocumentFailure::changed);
    failure->retry();
    QTRY_VERIFY(browser.urls.contains(QUrl(url)));
    QTRY_VERIFY(!failure->active());
    QCOMPARE(BlockerHandler::count(), 0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

QTEST_MAIN(TestDocumentOpener)
#include "tst_documentopener.moc"
