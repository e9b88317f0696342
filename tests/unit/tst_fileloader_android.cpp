// The Android variant of the document opener, on the desktop: real downloads from a real HTTP
// server, the real file system under a temporary HOME, a test double for the native extension.

#include "extensions/FileLoaderController.h"
#include "ui/DocumentOpener.h"
#include "utils/BlockerHandler.h"

#include "support/FakeNativeExtension.h"
#include "support/FileLoaderTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <filesystem>

namespace {
// Log texts the loader has to write word for word. WRONG is a prefix, with the failure's message
// after it.
const QString LOADING = QStringLiteral("Loading data");
const QString CLEANING = QStringLiteral("Directory already exists. Cleaning");
const QString SUCCESS = QStringLiteral("Success. Opening player for file");
const QString GIVING_UP = QStringLiteral("Unrecoverable error, giving up");
const QString WRONG = QStringLiteral("Something went wrong: ");

// Worked out anew on each call because reportsFolderThatCannotBeCreated() changes HOME while the
// test runs.
QString folder()
{
    return QDir::homePath() + QStringLiteral("/dk.skarnel.temp");
}

// Lists hidden entries and dangling links too (QDir::System brings in the latter), so leftovers of
// either kind show up. Sorted by name for comparison with fixed lists. A missing folder gives an
// empty list, the same as an empty one.
QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// remove_all() deletes a symbolic link itself and does not follow it, so clearing a folder that
// links to m_outside leaves the files there alone. A path that does not exist is no error.
void removeAll(const QString &path)
{
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
}

// Replaces an existing file and reports a short write as failure. The parent folder has to exist.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads as empty, which fails a comparison with any non-empty
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log of a request that failed `failures` times in a row before it ended, retry lines reduced
// to their fixed part.
QStringList attempts(int failures)
{
    // attempts(2) gives LOADING, retry 1, LOADING, retry 2, LOADING. The cap of 3 is there because
    // the fourth failure is followed by no retry, so attempts(3) and attempts(4) are equal and the
    // caller appends the line that tells them apart, SUCCESS or GIVING_UP.
    QStringList lines { LOADING };
    for (int count = 1; count <= qMin(failures, 3); ++count)
        lines << QStringLiteral("Error, retrying, count=%1, error: …").arg(count) << LOADING;
    return lines;
}

// The retry lines' varying failure text becomes "…", after checking there is one.
QStringList normalised(const QStringList &lines)
{
    // The ".+" asks for at least one character of failure text. A retry line without one is left
    // as it is and then differs from what attempts() builds.
    static const QRegularExpression retry(QStringLiteral("^(Error, retrying, count=\\d+, error: ).+$"));
    QStringList result;
    for (const QString &line : lines) {
        const auto match = retry.match(line);
        result << (match.hasMatch() ? match.captured(1) + QStringLiteral("…") : line);
    }
    return result;
}
} // namespace

// The tests share one loader for the whole run, as getInstance() keeps handing out the same
// object. What surrounds it, meaning the folder, the server, the fake extension and the blocker
// count, is therefore set back before each test and data row. Most tests attach a FileLoaderLog
// and a FileLoaderEvents first, start an opening, wait for its completion and then compare log,
// events and files.
class TestFileLoaderAndroid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getInstanceKeepsOneOpener();
    void storesAndOpensDocument_data();
    void storesAndOpensDocument();
    void retriesFailedDownloads_data();
    void retriesFailedDownloads();
    void givesUpAfterFourFailures_data();
    void givesUpAfterFourFailures();
    void nextRequestRetriesAgain();
    void emptiesFolderOfEarlierDocument_data();
    void emptiesFolderOfEarlierDocument();
    void refusesNames_data();
    void refusesNames();
    void reportsFolderThatCannotBeCreated();
    void reportsFailedExtensionCall();
    void newerRequestReplacesRunningOne();
    void documentOpenerHoldsBlockerWhileLoading();
    void documentOpenersReactToTheirOwnOpeningOnly();
    void documentOpenerGoneBeforeCompletion();

private:
    // Fetched once in initTestCase() and not deleted here.
    FileLoaderController *m_loader = nullptr;
    FileActionServer m_server;
    // Stands for everything outside the loader's folder. It lasts as long as the test object, so
    // files made by one data row are still there in the next.
    QTemporaryDir m_outside;
    // HOME as it was at the start, put back by cleanup().
    QByteArray m_home;
};

void TestFileLoaderAndroid::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("skarnel.fileloader.debug=true"));
    QVERIFY(m_server.isListening());
    QVERIFY(m_outside.isValid());
    m_home = qgetenv("HOME");

    // Has to come before the first getInstance(), which creates the native extension: created()
    // holds its one entry right afterwards. The log is likewise attached beforehand to catch the
    // line written during creation.
    FakeNativeExtension::install();
    FileLoaderLog log;
    m_loader = FileLoaderController::getInstance();
    QVERIFY(m_loader);
    // Also proves that this binary holds the Android variant.
    QCOMPARE(log.lines(), QStringList { QStringLiteral("Loading Android extension") });
    const QList<QPair<QString, QString>> created { { QStringLiteral("dk.skarnel.fileloader"), QString() } };
    QCOMPARE(FakeNativeExtension::created(), created);
    QVERIFY(FakeNativeExtension::created().first().second.isEmpty());
}

void TestFileLoaderAndroid::init()
{
    // Qt forgets these patterns at the end of a test function, so they are set here and not once
    // in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // With the folder gone, a test that does not lay one out itself must not see the CLEANING line
    // in its log.
    removeAll(folder());
    m_server.reset();
    FakeNativeExtension::clearCalls();
    FakeNativeExtension::failCallsWith(QString());
    BlockerHandler::reset();
}

// Also runs after a test that failed halfway, so a HOME redirected by
// reportsFolderThatCannotBeCreated() does not carry over to later tests.
void TestFileLoaderAndroid::cleanup()
{
    qputenv("HOME", m_home);
}

// Later calls return the same object, log nothing and create no second extension. On success
// tryGetInstance() leaves the caller's error string unchanged, which the "untouched" marker shows.
void TestFileLoaderAndroid::getInstanceKeepsOneOpener()
{
    FileLoaderLog log;
    QCOMPARE(FileLoaderController::getInstance(), m_loader);
    QString error = QStringLiteral("untouched");
    QCOMPARE(FileLoaderController::tryGetInstance(&error), m_loader);
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(log.lines(), QStringList());
    QCOMPARE(FakeNativeExtension::created().size(), 1);
}

// "stored" is the name expected in the folder, with directory parts dropped. "type" is what the
// extension is told: the text after the last dot in its original case, or nothing.
void TestFileLoaderAndroid::storesAndOpensDocument_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("type");

    // clang-format off
    QTest::newRow("plain name") << "Manual.pdf"
                                << "Manual.pdf"
                                << "pdf";
    QTest::newRow("directory parts") << "docs/2024/Manual.pdf"
                                     << "Manual.pdf"
                                     << "pdf";
    // Going into docs and out again ends at the folder itself and never above it, so the name is
    // accepted. Compare "a/../../x.pdf" in refusesNames_data().
    QTest::newRow("inner dots and directories") << "./docs/../Manual.pdf"
                                                << "Manual.pdf"
                                                << "pdf";
    // Here a backslash is an ordinary character, so the whole text is one file name.
    QTest::newRow("backslash is no separator here") << "C:\\docs\\a.pdf"
                                                    << "C:\\docs\\a.pdf"
                                                    << "pdf";
    QTest::newRow("several dots") << "report.final.DOCX"
                                  << "report.final.DOCX"
                                  << "DOCX";
    QTest::newRow("no extension") << "README"
                                  << "README"
                                  << "";
    // A dot at the very start marks a hidden file, not an extension, so the type is empty.
    QTest::newRow("leading dot only") << ".profile"
                                      << ".profile"
                                      << "";
    // Left unencoded, "#" and "?" would end the path of the URL and "%" would start an escape. The
    // file keeps its plain name, while the URL ends in "H%C3%A5ndbog%20%232%20100%25%3F.pdf".
    QTest::newRow("blanks, æøå, URL characters") << "Håndbog #2 100%?.pdf"
                                                 << "Håndbog #2 100%?.pdf"
                                                 << "pdf";
    // clang-format on
}

void TestFileLoaderAndroid::storesAndOpensDocument()
{
    QFETCH(QString, fileName);
    QFETCH(QString, stored);
    QFETCH(QString, type);

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), fileName);
    QCOMPARE(events.completions(), 0); // the outcome comes after the call has returned
    QVERIFY(events.waitForComplete());

    QCOMPARE(events.list(), QStringList { "complete" });
    QCOMPARE(log.lines(), (QStringList { LOADING, SUCCESS }));
    QCOMPARE(m_server.requests(), 1);
    QCOMPARE(entries(folder()), QStringList { stored });
    const QString path = folder() + QLatin1Char('/') + stored;
    QCOMPARE(readFile(path), m_server.body());

    const QList<FakeNativeExtension::Call> calls = FakeNativeExtension::calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().function, QStringLiteral("openActivity"));
    // The extension receives a fully encoded file URL, not a path.
    QCOMPARE(calls.first().args, (QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), type }));
    QVERIFY(calls.first().args.first().startsWith(QLatin1String("file:///")));
    // Decoding the URL has to lead back to the very file that was written.
    QCOMPARE(QUrl(calls.first().args.first()).toLocalFile(), path);
    // The viewer is started on the whole document.
    QCOMPARE(calls.first().fileContent, m_server.body());
}

// Up to three failures in a row still end in success, whatever the HTTP status.
void TestFileLoaderAndroid::retriesFailedDownloads_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QHttpServerResponse::StatusCode>("status");

    // clang-format off
    QTest::newRow("no failure") << 0 << QHttpServerResponse::StatusCode::NotFound;
    QTest::newRow("one 404") << 1 << QHttpServerResponse::StatusCode::NotFound;
    QTest::newRow("two 500") << 2 << QHttpServerResponse::StatusCode::InternalServerError;
    QTest::newRow("three 503") << 3 << QHttpServerResponse::StatusCode::ServiceUnavailable;
    // clang-format on
}

void TestFileLoaderAndroid::retriesFailedDownloads()
{
    QFETCH(int, failures);
    QFETCH(QHttpServerResponse::StatusCode, status);

    // Set before the opening starts, so that the first request already meets a failure.
    m_server.failNext(failures, status);
    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), QStringLiteral("Manual.pdf"));
    QVERIFY(events.waitForComplete());

    // With two failures the log reads LOADING, retry 1, LOADING, retry 2, LOADING, SUCCESS, and
    // the server has seen three requests.
    QCOMPARE(normalised(log.lines()), attempts(failures) << SUCCESS);
    QCOMPARE(events.list(), QStringList { "complete" });
    QCOMPARE(m_server.requests(), failures + 1);
    QCOMPARE(FakeNativeExtension::calls().size(), 1);
    QCOMPARE(readFile(folder() + QStringLiteral("/Manual.pdf")), m_server.body());
    // The failure texts name the URL, whose query carries the session.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QLatin1String(FileActionServer::SESSION)), qPrintable(line));
}

// "expectedText" is just a fragment to look for, as the full error text holds details that vary.
void TestFileLoaderAndroid::givesUpAfterFourFailures_data()
{
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("expectedText");

    // clang-format off
    QTest::newRow("404 from the server") << false << "Not Found";
    QTest::newRow("nobody listening") << true << "refused";
    // clang-format on
}

void TestFileLoaderAndroid::givesUpAfterFourFailures()
{
    QFETCH(bool, unreachable);
    QFETCH(QString, expectedText);

    // Has no bearing on the unreachable row, whose requests do not arrive at this server.
    m_server.failNext(4);
    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(
        unreachable ? FileActionServer::unreachableRequest() : m_server.request(), QStringLiteral("Manual.pdf"));
    QVERIFY(events.waitForComplete());
    // After giving up, "complete" comes first and the error follows, so waiting for completion
    // alone could miss it. Refused names and failed extension calls report in the opposite order.
    QTRY_COMPARE(events.list().size(), 2);

    QCOMPARE(normalised(log.lines()), attempts(4) << GIVING_UP);
    QCOMPARE(events.list().first(), QStringLiteral("complete"));
    const QString error = events.list().last();
    QVERIFY2(error.startsWith(QLatin1String("error: ")) && error.contains(expectedText), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String(FileActionServer::SESSION)), qPrintable(error));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QLatin1String(FileActionServer::SESSION)), qPrintable(line));
    // Four requests are the first attempt and its three retries.
    QCOMPARE(m_server.requests(), unreachable ? 0 : 4);
    QCOMPARE(FakeNativeExtension::calls().size(), 0);
    // The folder is not made, or emptied, before a download has succeeded.
    QVERIFY(!QFileInfo::exists(folder()));
}

// Gives up twice in a row and then lets a request succeed on its last retry. A count carried over
// from an earlier request would shorten the log or end in GIVING_UP.
void TestFileLoaderAndroid::nextRequestRetriesAgain()
{
    // Giving up sets the count back: the next request again has three retries.
    for (int round = 0; round < 2; ++round) {
        // Also starts the request count from zero, so each round can expect exactly 4.
        m_server.reset();
        m_server.failNext(4);
        FileLoaderLog log;
        FileLoaderEvents events(m_loader);
        m_loader->openActivity(m_server.request(), QStringLiteral("Manual.pdf"));
        QVERIFY(events.waitForComplete());
        QCOMPARE(normalised(log.lines()), attempts(4) << GIVING_UP);
        QCOMPARE(m_server.requests(), 4);
    }

    m_server.reset();
    // Three is the most failures a request can survive, so success here shows that all its retries
    // were available.
    m_server.failNext(3);
    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), QStringLiteral("Manual.pdf"));
    QVERIFY(events.waitForComplete());
    QCOMPARE(normalised(log.lines()), attempts(3) << SUCCESS);
    QCOMPARE(events.list(), QStringList { "complete" });
}

// The layout name selects a branch in the test function; "file" is the one that falls through to
// the last else.
void TestFileLoaderAndroid::emptiesFolderOfEarlierDocument_data()
{
    QTest::addColumn<QString>("layout");
    // clang-format off
    QTest::newRow("earlier document and subfolders") << "tree";
    QTest::newRow("symbolic links inside to outside files and folders") << "links inside";
    QTest::newRow("the folder is a symbolic link to an outside folder") << "folder link";
    QTest::newRow("the folder is a dangling symbolic link") << "dangling link";
    QTest::newRow("a file where the folder belongs") << "file";
    // clang-format on
}

// Whatever stands at the folder's path must give way to a real directory holding the new document
// alone. Links are to be removed, not followed, or the cleaning would delete files elsewhere.
void TestFileLoaderAndroid::emptiesFolderOfEarlierDocument()
{
    QFETCH(QString, layout);

    // Outside the folder; none of it may be touched.
    const QString outside = m_outside.path() + QLatin1Char('/') + QString::number(qHash(layout));
    // Each layout gets its own directory, named by its hash, because m_outside keeps its content
    // between rows.
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/inner")));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    QVERIFY(writeFile(outside + QStringLiteral("/inner/keep-too.txt"), "keep too"));

    const QString f = folder();
    if (layout == QLatin1String("tree")) {
        QVERIFY(QDir().mkpath(f + QStringLiteral("/sub/deeper")));
        QVERIFY(writeFile(f + QStringLiteral("/Old.pdf"), "old"));
        QVERIFY(writeFile(f + QStringLiteral("/.hidden"), "old"));
        QVERIFY(writeFile(f + QStringLiteral("/sub/deeper/x.txt"), "old"));
    } else if (layout == QLatin1String("links inside")) {
        QVERIFY(QDir().mkpath(f));
        QVERIFY(QFile::link(outside, f + QStringLiteral("/to-folder")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), f + QStringLiteral("/to-file")));
        // A check that follows links would call this entry missing, yet it has to be removed as
        // well.
        QVERIFY(QFile::link(outside + QStringLiteral("/missing"), f + QStringLiteral("/dangling")));
    } else if (layout == QLatin1String("folder link")) {
        QVERIFY(QFile::link(outside, f));
    } else if (layout == QLatin1String("dangling link")) {
        // The path looks absent to a check that follows links, but the link still occupies the
        // name. The CLEANING line is expected here too.
        QVERIFY(QFile::link(outside + QStringLiteral("/missing"), f));
    } else {
        QVERIFY(writeFile(f, "not a folder"));
    }

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), QStringLiteral("Manual.pdf"));
    QVERIFY(events.waitForComplete());

    QCOMPARE(log.lines(), (QStringList { LOADING, CLEANING, SUCCESS }));
    QCOMPARE(events.list(), QStringList { "complete" });
    const QFileInfo info(f);
    // isDir() follows links and would also be true for a link to a folder, hence the second
    // condition.
    QVERIFY(info.isDir() && !info.isSymLink());
    QCOMPARE(entries(f), QStringList { "Manual.pdf" });
    // A document written through the link would turn up here as a third entry.
    QCOMPARE(entries(outside), (QStringList { "inner", "keep.txt" }));
    QCOMPARE(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    QCOMPARE(readFile(outside + QStringLiteral("/inner/keep-too.txt")), QByteArray("keep too"));
    // Changing permissions through the link to this file would leave its content intact, so they
    // are checked separately.
    QVERIFY(QFileInfo(outside + QStringLiteral("/keep.txt")).isWritable());
}

// Each row gives a name and the exact message for it.
void TestFileLoaderAndroid::refusesNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");

    // Points into m_outside, so a file wrongly written there is found by the last check of
    // refusesNames().
    const QString absolute = m_outside.path() + QStringLiteral("/absolute.pdf");
    // clang-format off
    QTest::newRow("empty") << ""
                           << "The file name is empty";
    QTest::newRow("the folder") << "."
                                << "The file name \".\" names the folder or its parent";
    QTest::newRow("the parent") << ".."
                                << "The file name \"..\" names the folder or its parent";
    // Resolves to the folder itself, not to a file in it.
    QTest::newRow("back into the folder") << "docs/.."
                                          << "The file name \"docs/..\" names the folder or its parent";
    QTest::newRow("up and out") << "../x.pdf"
                                << "The file name \"../x.pdf\" leads out of the folder";
    // The depth goes from 1 to 0 to -1; one step below zero is enough for refusal, even though a
    // file name follows.
    QTest::newRow("down, then further up") << "a/../../x.pdf"
                                           << "The file name \"a/../../x.pdf\" leads out of the folder";
    QTest::newRow("absolute path") << absolute
                                   << QStringLiteral("The file name \"%1\" is an absolute path").arg(absolute);
    // Nothing follows the last slash, so there is no name to store under.
    QTest::newRow("directory only") << "docs/"
                                    << "The file name \"docs/\" names no file";
    QTest::newRow("ends in a dot component") << "docs/."
                                             << "The file name \"docs/.\" names no file";
    // The NUL is added as a QChar because a plain C string would end at it. The message leaves the
    // name out.
    QTest::newRow("NUL character") << QStringLiteral("a.pdf") + QChar(0) + QStringLiteral(".txt")
                                   << "The file name holds a NUL character";
    // 304 characters exceed the usual limit of 255 bytes for one name. The expected message is the
    // system's own text for that error.
    QTest::newRow("too long for the file system")
        << QString(300, QLatin1Char('x')) + QStringLiteral(".pdf") << qt_error_string(ENAMETOOLONG);
    // clang-format on
}

// A bad name is reported at once, without a retry, and completion still follows so that a waiting
// caller is released.
void TestFileLoaderAndroid::refusesNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), fileName);
    QVERIFY(events.waitForComplete());

    QCOMPARE(log.lines(), (QStringList { LOADING, WRONG + message }));
    QCOMPARE(events.list(), (QStringList { QStringLiteral("error: ") + message, "complete" }));
    QCOMPARE(FakeNativeExtension::calls().size(), 0);
    // Holds whether the folder was left empty or not created at all.
    QCOMPARE(entries(folder()), QStringList());
    // This is where "../x.pdf" would have landed.
    QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/x.pdf")));
    QCOMPARE(entries(m_outside.path()).filter(QStringLiteral("absolute")), QStringList());
}

void TestFileLoaderAndroid::reportsFolderThatCannotBeCreated()
{
    // A home that is a plain file: nothing can be created below it, even by root.
    const QString home = m_outside.path() + QStringLiteral("/home-is-a-file");
    QVERIFY(writeFile(home, "file"));
    // QDir::homePath() reads HOME at each call, so the loader and folder() both follow the change.
    // The comparison below makes sure of it.
    qputenv("HOME", QFile::encodeName(home));
    QCOMPARE(QDir::homePath(), home);

    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), QStringLiteral("Manual.pdf"));
    QVERIFY(events.waitForComplete());

    const QString message = QStringLiteral("Cannot create the folder %1/dk.skarnel.temp").arg(home);
    QCOMPARE(log.lines(), (QStringList { LOADING, WRONG + message }));
    QCOMPARE(events.list(), (QStringList { QStringLiteral("error: ") + message, "complete" }));
    QCOMPARE(FakeNativeExtension::calls().size(), 0);
}

// The fake refuses the call, as when no viewer takes the type. The error must reach the listener,
// followed by completion.
void TestFileLoaderAndroid::reportsFailedExtensionCall()
{
    FakeNativeExtension::failCallsWith(QStringLiteral("No app can show files of the type pdf"));
    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(), QStringLiteral("Manual.pdf"));
    QVERIFY(events.waitForComplete());

    // SUCCESS is logged before the extension is called, so it appears even though the call then
    // fails.
    QCOMPARE(log.lines(),
        (QStringList { LOADING, SUCCESS, WRONG + QStringLiteral("No app can show files of the type pdf") }));
    QCOMPARE(events.list(), (QStringList { "error: No app can show files of the type pdf", "complete" }));
    QCOMPARE(FakeNativeExtension::calls().size(), 1);
    // What was written stays.
    QCOMPARE(readFile(folder() + QStringLiteral("/Manual.pdf")), m_server.body());
}

// Both requests start without a return to the event loop, so the first is still running when the
// second arrives. It must end without an event and without opening a document.
void TestFileLoaderAndroid::newerRequestReplacesRunningOne()
{
    FileLoaderLog log;
    FileLoaderEvents events(m_loader);
    m_loader->openActivity(m_server.request(QStringLiteral("First.pdf")), QStringLiteral("First.pdf"));
    m_loader->openActivity(m_server.request(QStringLiteral("Second.pdf")), QStringLiteral("Second.pdf"));
    QVERIFY(events.waitForComplete());
    // A late outcome of the first request would show as one completion too many.
    FileLoaderEvents probe(m_loader);
    m_loader->openActivity(m_server.request(QStringLiteral("Third.pdf")), QStringLiteral("Third.pdf"));
    QVERIFY(probe.waitForComplete());

    // One completion for Second.pdf and one for Third.pdf; this recorder stays attached through
    // both.
    QCOMPARE(events.list(), (QStringList { "complete", "complete" }));
    QCOMPARE(entries(folder()), QStringList { "Third.pdf" });
    QCOMPARE(FakeNativeExtension::calls().size(), 2);
    QVERIFY(FakeNativeExtension::calls().first().args.first().endsWith(QLatin1String("/Second.pdf")));
}

// open() puts the blocker up before it returns, and it is down again once finished() has been
// received. The same signal ends a successful and a failed opening.
void TestFileLoaderAndroid::documentOpenerHoldsBlockerWhileLoading()
{
    DocumentOpener opener;
    QSignalSpy finished(&opener, &DocumentOpener::finished);
    opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));
    QCOMPARE(BlockerHandler::count(), 1);
    QVERIFY(finished.wait());
    QCOMPARE(BlockerHandler::count(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(FakeNativeExtension::calls().size(), 1);

    // A failed opening takes the blocker down too.
    m_server.failNext(4);
    opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));
    QCOMPARE(BlockerHandler::count(), 1);
    // wait() needs a new signal and allows 5 seconds by default, so all four attempts have to fit
    // into that time.
    QVERIFY(finished.wait());
    QCOMPARE(BlockerHandler::count(), 0);
    QCOMPARE(finished.count(), 2);
}

void TestFileLoaderAndroid::documentOpenersReactToTheirOwnOpeningOnly()
{
    // Another wait holds a blocker throughout, so a second removal would show in the count.
    BlockerHandler::addBlocker();
    DocumentOpener first;
    DocumentOpener second;
    QSignalSpy firstFinished(&first, &DocumentOpener::finished);
    QSignalSpy secondFinished(&second, &DocumentOpener::finished);

    // The count goes from 1 to 2 while loading and back to 1. If the second opener also answered
    // this completion, its own spy would end up with two signals.
    first.open(m_server.fileUrl().toString(), QStringLiteral("First.pdf"));
    QCOMPARE(BlockerHandler::count(), 2);
    QVERIFY(firstFinished.wait());
    QCOMPARE(BlockerHandler::count(), 1);

    second.open(m_server.fileUrl().toString(), QStringLiteral("Second.pdf"));
    QCOMPARE(BlockerHandler::count(), 2);
    QVERIFY(secondFinished.wait());
    QCOMPARE(BlockerHandler::count(), 1);
    QCOMPARE(firstFinished.count(), 1);
    QCOMPARE(secondFinished.count(), 1);

    BlockerHandler::removeBlocker();
    QCOMPARE(BlockerHandler::count(), 0);
}

// The opener is destroyed while its download is still running. The loader carries on to
// completion, and the blocker the opener had put up must not stay behind.
void TestFileLoaderAndroid::documentOpenerGoneBeforeCompletion()
{
    FileLoaderEvents events(m_loader);
    {
        DocumentOpener opener;
        opener.open(m_server.fileUrl().toString(), QStringLiteral("Manual.pdf"));
        QCOMPARE(BlockerHandler::count(), 1);
    }
    // Waits on the loader's own events, as the opener is no longer there to signal.
    QVERIFY(events.waitForComplete());
    QCOMPARE(BlockerHandler::count(), 0);
}

QTEST_MAIN(TestFileLoaderAndroid)
#include "tst_fileloader_android.moc"
