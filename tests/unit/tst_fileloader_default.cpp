// The default variant of the document opener: the URL goes to the system browser, here a stand-in
// registered for http that fetches the URL from a real server the way a browser would.

#include "extensions/FileLoaderController.h"

#include "support/FileLoaderTestSupport.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

// Takes the URLs QDesktopServices::openUrl is given for http, instead of a real browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;
    QStringList order;
    QByteArray lastBody;

    // Downloads the last URL it was given, as the browser would.
    bool fetchLast()
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(urls.last()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        const bool ok = finished.wait() && reply->error() == QNetworkReply::NoError;
        lastBody = reply->readAll();
        reply->deleteLater();
        return ok;
    }

public slots:
    void openUrl(const QUrl &url)
    {
        urls << url;
        order << QStringLiteral("browser");
    }

private:
    QNetworkAccessManager m_network;
};

class TestFileLoaderDefault : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void opensUrlInBrowserAndCompletesBeforeReturn_data();
    void opensUrlInBrowserAndCompletesBeforeReturn();
    void unopenableUrlStillCompletes();

private:
    FileActionServer m_server;
    Browser m_browser;
    FileLoaderController *m_loader = nullptr;
};

void TestFileLoaderDefault::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
    QVERIFY(m_server.isListening());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "openUrl");

    FileLoaderLog log;
    m_loader = FileLoaderController::getInstance();
    QVERIFY(m_loader);
    QCOMPARE(FileLoaderController::getInstance(), m_loader);
    QCOMPARE(FileLoaderController::tryGetInstance(), m_loader);
    // Also proves that this binary holds the default variant.
    QCOMPARE(log.lines(), QStringList { QStringLiteral("using default extension") });
}

void TestFileLoaderDefault::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_browser.urls.clear();
    m_browser.order.clear();
    m_server.reset();
}

void TestFileLoaderDefault::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestFileLoaderDefault::opensUrlInBrowserAndCompletesBeforeReturn_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("fileName");

    // clang-format off
    QTest::newRow("plain") << "Manual.pdf"
                           << "Manual.pdf";
    QTest::newRow("file name unused") << "Manual.pdf"
                                      << "../../not/used";
    QTest::newRow("blanks and æøå in the label") << "Håndbog 2.pdf"
                                                 << "Håndbog 2.pdf";
    // clang-format on
}

void TestFileLoaderDefault::opensUrlInBrowserAndCompletesBeforeReturn()
{
    QFETCH(QString, label);
    QFETCH(QString, fileName);

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    QObject::connect(m_loader, &FileLoaderController::complete, &m_browser,
        [this] { m_browser.order << QStringLiteral("complete"); });
    const QUrl url = m_server.fileUrl(label);
    m_loader->openActivity(QNetworkRequest(url), fileName);

    // Without waiting: the call has announced completion before it returned.
    QCOMPARE(events.list(), QStringList { "complete" });
    QCOMPARE(m_browser.order, (QStringList { "browser", "complete" }));
    QCOMPARE(m_browser.urls, QList<QUrl> { url });
    QCOMPARE(log.lines(), QStringList());
    QObject::disconnect(m_loader, &FileLoaderController::complete, &m_browser, nullptr);

    // The browser gets the document with the session the URL carries.
    QVERIFY(m_browser.fetchLast());
    QCOMPARE(m_browser.lastBody, m_server.body());
    QCOMPARE(m_server.labels(), QStringList { label });
}

void TestFileLoaderDefault::unopenableUrlStillCompletes()
{
    // The callers wait for completion alone; without it their blocker would stay up.
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(QNetworkRequest(QUrl()), QStringLiteral("Manual.pdf"));
    QCOMPARE(events.list(), (QStringList { "error: No browser could open the document", "complete" }));
    QCOMPARE(m_browser.urls, QList<QUrl>());
}

QTEST_MAIN(TestFileLoaderDefault)
#include "tst_fileloader_default.moc"
