// Attached documents from a server that misbehaves on purpose: sent without end as fast as the
// client takes them, announced as 99,999,999,999 bytes, trickled, or stopped after the headers.
// Every download ends with an error that names the limit it hit, without retries; what had
// arrived is deleted, the busy blocker goes, and the disk holds at most the cap meanwhile. Both
// downloads are checked: opening a document (the Android variant of the opener, linked into this
// test by its name) and keeping one offline.
//
// Bounds: the address space is capped, and so is the size of any file this process writes
// (SIGXFSZ ignored), so that a download that ignores its cap fails to write instead of filling
// the disk.

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include "../common/EnglishTexts.h"
#include "../unit/support/FakeNativeExtension.h"
#include "HostileSupport.h"
#include "extensions/FileLoaderController.h"
#include "services/http/DocumentLimits.h"
#include "services/offline/OfflinePages.h"
#include "ui/DocumentOpener.h"
#include "utils/BlockerHandler.h"

namespace {

constexpr qint64 CAP = 8 * 1000 * 1000;
// What may be written at most: the cap (a piece that would pass it is refused before it is
// written), and room for the requests and the offline store's own pages.
constexpr qint64 DISK_BOUND = CAP + TransferGuard::READ_BUFFER_BYTES;

QString tempFolder()
{
    return QDir::homePath() + QStringLiteral("/dk.skarnel.temp");
}

// What the download put on disk: every byte this process writes while it runs (the request and
// the offline store's own few pages included), the partial file being deleted at its end.
class DiskWatch
{
public:
    DiskWatch()
        : m_before(Hostile::bytesWritten())
    { }
    qint64 written() const { return Hostile::bytesWritten() - m_before; }

private:
    qint64 m_before;
};

// Counts the opener's "Loading data" lines, one per attempt, while it lives.
class Attempts
{
public:
    Attempts()
    {
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
        m_previous = qInstallMessageHandler(&Attempts::handle);
    }
    ~Attempts()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=false"));
        current() = nullptr;
    }
    int count() const { return m_count; }

private:
    static Attempts *&current()
    {
        static Attempts *a = nullptr;
        return a;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        Attempts *a = current();
        if (a && message == u"Loading data")
            ++a->m_count;
        else if (a && a->m_previous)
            a->m_previous(type, context, message);
    }
    QtMessageHandler m_previous = nullptr;
    int m_count = 0;
};

} // namespace

Q_DECLARE_METATYPE(DocumentLimits)

class TestHostileDocumentsAndroid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    static DocumentLimits limits(qint64 maxBytes, int inactivityMs, int deadlineMs)
    {
        DocumentLimits l;
        l.maxBytes = maxBytes;
        l.inactivityMs = inactivityMs;
        l.deadlineMs = deadlineMs;
        return l;
    }

    // The modes, the limits they run under, and the end each must come to; %1 is the server.
    void cases(const QString &tooLarge, const QString &deadline, const QString &silent)
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<DocumentLimits>("limits");
        QTest::addColumn<QString>("message");
        const DocumentLimits capped = limits(CAP, 60000, 120000);
        // clang-format off
        QTest::newRow("endless, chunked") << "endless" << capped << tooLarge;
        QTest::newRow("endless, until the connection closes") << "endless-close" << capped << tooLarge;
        QTest::newRow("announcing 99,999,999,999 bytes") << "huge-length" << capped << tooLarge;
        QTest::newRow("one byte every 50 ms") << "trickle:50" << limits(CAP, 60000, 1500) << deadline;
        QTest::newRow("headers, then silence") << "stall-headers" << limits(CAP, 1000, 120000) << silent;
        // clang-format on
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<DocumentLimits>();
        Hostile::limitAddressSpace(2048 * Hostile::MiB);
        // Past this a write fails (EFBIG) instead of the process being killed.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize { rlim_t(DISK_BOUND), rlim_t(DISK_BOUND) };
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &fileSize), 0);

        QVERIFY(installEnglishTexts(this));
        QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=false"));
        FakeNativeExtension::install();
        QVERIFY(FileLoaderController::getInstance());
    }

    void init()
    {
        BlockerHandler::reset();
        FakeNativeExtension::clearCalls();
    }

    void openingEndsAtEachLimit_data()
    {
        cases(QStringLiteral("The document from %1 is larger than 8 MB; the download was stopped"),
            QStringLiteral("The download timed out after 1.5 s: %1 did not finish sending the document"),
            QStringLiteral("The download timed out after 1 s: nothing came from %1"));
    }

    void openingEndsAtEachLimit()
    {
        QFETCH(QString, mode);
        QFETCH(DocumentLimits, limits);
        QFETCH(QString, message);
        Hostile::Server server(mode, QStringLiteral("document"));
        QVERIFY(server.isRunning());
        FileLoaderController *loader = FileLoaderController::getInstance();
        loader->setLimits(limits);
        // The last document opened stays until a new one is complete.
        QDir(tempFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(tempFolder()));
        QFile earlier(tempFolder() + QStringLiteral("/Earlier.pdf"));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();

        QStringList events;
        connect(loader, &FileLoaderController::complete, this, [&] { events << QStringLiteral("complete"); });
        connect(loader, &FileLoaderController::error, this,
            [&](const QString &text) { events << QStringLiteral("error: ") + text; });
        Attempts attempts;
        DocumentOpener opener;
        QSignalSpy finished(&opener, &DocumentOpener::finished);
        DiskWatch disk;
        Hostile::resetPeak();
        const qint64 before = Hostile::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        opener.open(server.documentUrl(), QStringLiteral("Manual.pdf"));
        QCOMPARE(BlockerHandler::count(), 1);
        const bool ended = QTest::qWaitFor([&] { return events.size() >= 2; }, 30000);
        const qint64 ms = clock.elapsed();
        disconnect(loader, nullptr, this, nullptr);
        QVERIFY2(ended, qPrintable(events.join(u'|')));
        const qint64 growth = Hostile::peakResidentBytes() - before;
        qInfo("%s: error after %lld ms, %lld bytes written, resident peak grew by %lld MB", QTest::currentDataTag(), ms,
            disk.written(), growth / 1000000);

        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        QCOMPARE(events, (QStringList { QStringLiteral("complete"), QStringLiteral("error: ") + message.arg(host) }));
        QCOMPARE(attempts.count(), 1); // no retries
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(QDir(FileLoaderController::partialFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(tempFolder()).entryList(QDir::Files), QStringList { QStringLiteral("Earlier.pdf") });
        QCOMPARE(FakeNativeExtension::calls().size(), 0);
        QVERIFY2(disk.written() <= DISK_BOUND, qPrintable(QString::number(disk.written())));
        QVERIFY2(growth < 64 * 1000 * 1000, qPrintable(QString::number(growth)));
        loader->setLimits(DocumentLimits());
    }

    void keepingOfflineEndsAtEachLimit_data()
    {
        cases(QStringLiteral("The document is larger than 8 MB; it was not kept."),
            QStringLiteral("The document did not arrive within 1.5 s; it was not kept."),
            QStringLiteral("Nothing of the document came for 1 s; it was not kept."));
    }

    void keepingOfflineEndsAtEachLimit()
    {
        QFETCH(QString, mode);
        QFETCH(DocumentLimits, limits);
        QFETCH(QString, message);
        Hostile::Server server(mode, QStringLiteral("document"));
        QVERIFY(server.isRunning());
        DocumentLimits::setDefaults(limits);
        OfflinePages *pages = OfflinePages::instance();
        pages->setRoot(m_root.path());
        pages->setAccount(OfflineAccount::of(server.base(), QStringLiteral("SKDOM"), QStringLiteral("anna")));
        QVERIFY(pages->store());
        // The store has room for more than the cap: the cap is what stops the download.
        QVERIFY(pages->store()->capBytes() > CAP);
        QSignalSpy kept(pages, &OfflinePages::documentKept);

        DiskWatch disk;
        Hostile::resetPeak();
        const qint64 before = Hostile::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(pages->keepDocument(7, QStringLiteral("Manual.pdf"), server.documentUrl()));
        QVERIFY(kept.wait(30000));
        const qint64 ms = clock.elapsed();
        const qint64 growth = Hostile::peakResidentBytes() - before;
        qInfo("%s: error after %lld ms, %lld bytes written, resident peak grew by %lld MB", QTest::currentDataTag(), ms,
            disk.written(), growth / 1000000);
        DocumentLimits::setDefaults(DocumentLimits());

        QCOMPARE(kept.first().at(0).toInt(), 7);
        QCOMPARE(kept.first().at(1).toBool(), false);
        QCOMPARE(kept.first().at(2).toString(), message);
        QVERIFY(!pages->isKept(7));
        const QString docs = QDir(pages->store()->folder()).filePath(QLatin1String(OfflineStore::DOCUMENTS_FOLDER));
        QCOMPARE(QDir(docs).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY2(disk.written() <= DISK_BOUND, qPrintable(QString::number(disk.written())));
        QVERIFY2(growth < 64 * 1000 * 1000, qPrintable(QString::number(growth)));
        pages->setAccount(OfflineAccount());
    }
};

QTEST_GUILESS_MAIN(TestHostileDocumentsAndroid)
#include "tst_hostile_documents_android.moc"
