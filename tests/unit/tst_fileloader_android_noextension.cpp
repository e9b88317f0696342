// The Android variant when the platform has no native extension "dk.skarnel.fileloader". A test
// binary of its own, because the first successful getInstance() would end the case for good.

#include "extensions/FileLoaderController.h"
#include "ui/DocumentOpener.h"
#include "utils/BlockerHandler.h"
#include "utils/BlockerNotifier.h"

#include "support/FakeNativeExtension.h"
#include "support/FileLoaderTestSupport.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

// Checks how the loader and DocumentOpener behave while the extension cannot be had, and that a
// later attempt can still succeed. Qt Test runs the slots in the order of declaration, which
// matters here: the fake stays unavailable until the last test switches it on, and the instance
// made there remains.
class TestFileLoaderAndroidNoExtension : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyGetInstanceFails();
    void documentOpenerLeavesNoBlocker();
    // Last: once the extension is there, the opener exists for the rest of the process.
    void constructionIsTriedAgainLater();

private:
    FileActionServer m_server;
};

void TestFileLoaderAndroidNoExtension::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
    QVERIFY(m_server.isListening());
    FakeNativeExtension::install(false);
}

void TestFileLoaderAndroidNoExtension::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestFileLoaderAndroidNoExtension::everyGetInstanceFails()
{
    // Counted from a baseline, so requests made before this test do not matter.
    const int asked = FakeNativeExtension::created().size();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        FileLoaderLog log;
        QString message;
        try {
            FileLoaderController::getInstance();
            QFAIL("getInstance() returned an opener without the extension");
        } catch (const FileLoaderUnsupported &e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, QStringLiteral("File loader not supported on this platform"));
        QCOMPARE(log.lines(), QStringList { QStringLiteral("Loading Android extension") });
        // Each attempt asks the platform once more, which shows that a failure is not remembered:
        // after the third, the count is three above the baseline.
        QCOMPARE(FakeNativeExtension::created().size(), asked + attempt);
    }
    QCOMPARE(FakeNativeExtension::created().last(), qMakePair(QStringLiteral("dk.skarnel.fileloader"), QString()));

    FileLoaderLog log;
    QString error;
    // The variant that does not throw returns null and passes the same text through the pointer,
    // which may also be left out.
    QCOMPARE(FileLoaderController::tryGetInstance(&error), nullptr);
    QCOMPARE(error, QStringLiteral("File loader not supported on this platform"));
    QCOMPARE(FileLoaderController::tryGetInstance(), nullptr);
    // One line for each of the two calls: both tried the construction again.
    QCOMPARE(log.lines(), (QStringList { "Loading Android extension", "Loading Android extension" }));
}

void TestFileLoaderAndroidNoExtension::documentOpenerLeavesNoBlocker()
{
    BlockerHandler::reset();
    // The spy also catches a blocker that is raised and removed within open(), which the final
    // count of 0 would hide.
    QSignalSpy counted(BlockerHandler::notifier(), &BlockerNotifier::countChanged);
    DocumentOpener opener;
    QSignalSpy finished(&opener, &DocumentOpener::finished);

    opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));

    QCOMPARE(BlockerHandler::count(), 0);
    // Not even for a moment: the blocker comes only after the opener exists.
    QCOMPARE(counted.count(), 0);
    QCOMPARE(finished.count(), 0);
    // The opening ends before any request goes out.
    QCOMPARE(m_server.requests(), 0);
}

void TestFileLoaderAndroidNoExtension::constructionIsTriedAgainLater()
{
    FakeNativeExtension::setAvailable(true);
    FileLoaderLog log;
    FileLoaderController *loader = FileLoaderController::getInstance();
    QVERIFY(loader);
    QCOMPARE(FileLoaderController::getInstance(), loader);
    // Two calls but one line: the second returned the existing instance without loading the
    // extension again.
    QCOMPARE(log.lines(), QStringList { QStringLiteral("Loading Android extension") });
}

QTEST_MAIN(TestFileLoaderAndroidNoExtension)
#include "tst_fileloader_android_noextension.moc"
