// The native-extension layer on a desktop: which contexts the platform has, and the desktop's
// "dk.skarnel.fileloader", which hands a stored file to the desktop's viewer.

#include "extensions/NativeExtension.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Receives the file URLs that would otherwise start a desktop program. openUrl has to be a slot,
// because QDesktopServices finds the handler's method by its name at run time.
class Viewer : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void openUrl(const QUrl &url) { urls << url; }
};

class TestNativeExtension : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void platformHasTheFileLoaderOnly_data();
    void platformHasTheFileLoaderOnly();
    void factoryCanBeReplacedAndRestored();
    void desktopViewerOpensStoredFile();
    void desktopViewerRefusesBadCalls_data();
    void desktopViewerRefusesBadCalls();

private:
    Viewer m_viewer;
};

void TestNativeExtension::initTestCase()
{
    // The handler applies to the whole process and must be in place before the first test, or a
    // stored file would go to the real desktop viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "openUrl");
}

void TestNativeExtension::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // An empty factory brings back the platform's own contexts. Doing this before every test keeps
    // a replacement left by a test that stopped halfway from reaching the next one.
    NativeExtension::setFactory({});
    m_viewer.urls.clear();
}

void TestNativeExtension::cleanupTestCase()
{
    // QDesktopServices keeps a pointer to m_viewer, so the handler is taken away while the object
    // still exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Only the known id together with an empty context type gives a context. The other rows change one
// of the two at a time, so each must be enough to refuse.
void TestNativeExtension::platformHasTheFileLoaderOnly_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("contextType");
    QTest::addColumn<bool>("available");

    // clang-format off
    QTest::newRow("file loader") << "dk.skarnel.fileloader"
                                 << "" << true;
    QTest::newRow("other extension") << "dk.skarnel.camera"
                                     << "" << false;
    QTest::newRow("other context type") << "dk.skarnel.fileloader"
                                        << "viewer" << false;
    QTest::newRow("empty id") << ""
                              << "" << false;
    // clang-format on
}

void TestNativeExtension::platformHasTheFileLoaderOnly()
{
    QFETCH(QString, id);
    QFETCH(QString, contextType);
    QFETCH(bool, available);
    QCOMPARE(NativeExtension::createExtensionContext(id, contextType) != nullptr, available);
}

void TestNativeExtension::factoryCanBeReplacedAndRestored()
{
    QStringList asked;
    // The replacement notes what it was asked and returns null. Null for an id the platform does
    // have shows that the platform is not tried afterwards. The lambda refers to the local list,
    // so the factory must be restored before this function ends.
    NativeExtension::setFactory([&asked](const QString &id, const QString &type) {
        asked << id + QLatin1Char('|') + type;
        return std::unique_ptr<NativeExtensionContext>();
    });
    QVERIFY(!NativeExtension::createExtensionContext(QStringLiteral("dk.skarnel.fileloader"), QString()));
    QCOMPARE(asked, QStringList { "dk.skarnel.fileloader|" });

    NativeExtension::setFactory({});
    QVERIFY(NativeExtension::createExtensionContext(QStringLiteral("dk.skarnel.fileloader"), QString()));
    // Still one entry: the second request was answered by the platform and did not reach the
    // replaced factory.
    QCOMPARE(asked.size(), 1);
}

void TestNativeExtension::desktopViewerOpensStoredFile()
{
    QTemporaryDir dir;
    // The name has a blank, a non-ASCII letter and a "#". Fully encoded, the "#" travels as %23;
    // left bare it would start a fragment and cut the path short. The file is never created, so
    // the call must work on the URL alone.
    const QString path = dir.filePath(QStringLiteral("Håndbog #2.pdf"));
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    auto context = NativeExtension::createExtensionContext(QStringLiteral("dk.skarnel.fileloader"), QString());
    QVERIFY(context);
    context->call(QStringLiteral("openActivity"), { url, QStringLiteral("pdf") });
    QCOMPARE(m_viewer.urls.size(), 1);
    QCOMPARE(m_viewer.urls.first().toLocalFile(), path);
}

void TestNativeExtension::desktopViewerRefusesBadCalls_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const QString file = QStringLiteral("file:///tmp/a.pdf");
    // clang-format off
    QTest::newRow("unknown function") << "closeActivity" << QStringList { file, "pdf" }
                                      << "Unknown extension function: closeActivity";
    QTest::newRow("type missing") << "openActivity" << QStringList { file }
                                  << "openActivity expects a file URL and a type";
    QTest::newRow("web URL") << "openActivity" << QStringList { "http://127.0.0.1/a.pdf", "pdf" }
                             << "openActivity expects a file URL";
    QTest::newRow("not a URL") << "openActivity" << QStringList { "file://%zz", "pdf" }
                               << "openActivity expects a file URL";
    // clang-format on
}

void TestNativeExtension::desktopViewerRefusesBadCalls()
{
    QFETCH(QString, function);
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    auto context = NativeExtension::createExtensionContext(QStringLiteral("dk.skarnel.fileloader"), QString());
    QVERIFY(context);
    // Stays empty when nothing is thrown. No row expects an empty message, so a call that is
    // wrongly accepted fails the comparison.
    QString raised;
    try {
        context->call(function, args);
    } catch (const NativeExtensionError &e) {
        raised = QString::fromUtf8(e.what());
    }
    QCOMPARE(raised, message);
    // A refused call must not have reached the viewer before the error was raised.
    QCOMPARE(m_viewer.urls, QList<QUrl>());
}

QTEST_MAIN(TestNativeExtension)
#include "tst_fileloader_nativeextension.moc"
