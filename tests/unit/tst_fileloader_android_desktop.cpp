// The Android variant as a desktop build with -DSKARNEL_FILE_LOADER=android runs it: no test
// double, the platform's own "dk.skarnel.fileloader" hands the stored file to the desktop viewer.

#include "extensions/FileLoaderController.h"

#include "support/FileLoaderTestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

// Takes the place of the desktop viewer: once registered for "file" URLs, it receives what the
// loader opens, notes the URL and reads the file at that moment. The test then compares both with
// what the file server sent.
class Viewer : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    QByteArray content;
public slots:
    // QDesktopServices calls this by name, so it must remain a slot that takes one QUrl.
    void openUrl(const QUrl &url)
    {
        urls << url;
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
};

class TestFileLoaderAndroidDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void downloadedDocumentOpensInDesktopViewer();

private:
    FileActionServer m_server;
    Viewer m_viewer;
};

void TestFileLoaderAndroidDesktop::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(m_server.isListening());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "openUrl");
}

void TestFileLoaderAndroidDesktop::cleanupTestCase()
{
    // The handler refers to m_viewer, so it is taken out before the test object is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestFileLoaderAndroidDesktop::downloadedDocumentOpensInDesktopViewer()
{
    FileLoaderLog log;
    FileLoaderController *loader = FileLoaderController::getInstance();
    FileLoaderEvents events(loader);
    // The name has a folder in front, yet the file is expected directly in the temp folder as
    // "Manual.pdf".
    loader->openActivity(m_server.request(QStringLiteral("Manual.pdf")), QStringLiteral("docs/Manual.pdf"));
    QVERIFY(events.waitForComplete());

    // The log starts before the first getInstance() of this process, so loading the extension
    // shows up as its first line.
    QCOMPARE(
        log.lines(), (QStringList { "Loading Android extension", "Loading data", "Success. Opening player for file" }));
    QCOMPARE(events.list(), QStringList { "complete" });
    const QString stored = QDir::homePath() + QStringLiteral("/dk.skarnel.temp/Manual.pdf");
    QCOMPARE(m_viewer.urls, QList<QUrl> { QUrl::fromLocalFile(stored) });
    QCOMPARE(m_viewer.content, m_server.body());
}

QTEST_MAIN(TestFileLoaderAndroidDesktop)
#include "tst_fileloader_android_desktop.moc"
