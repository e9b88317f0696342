// skarnel-cli offline as a process: listing, showing and clearing the app's offline page store.

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "services/http/RecordJson.h"
#include "services/offline/OfflineStore.h"
#include "support/OfflineTestPages.h"

namespace {

// Runs the command-line client as a child process on a temporary page store and checks its exit
// code, its JSON output and its error text. runCli fills a Run from the process and object parses
// the output, while rawValue looks into the SQLite file behind the store class's back. init
// rebuilds the same two accounts before each test function and each data row, so a test may delete
// or alter stores without affecting the next. The stores it opens are closed again before a test
// starts the process. No test starts a server: the URL only helps to identify an account.
struct Run
{
    // Stays -1 when the process could not be started, which no expected code (0, 2 or 64) equals.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList &arguments)
{
    QProcess p;
    // The path is relative to the test executable, not to the working directory. The arguments go
    // over as a list without a shell, so "drawing & the" arrives as one argument.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../cli/skarnel-cli"), arguments);
    if (!p.waitForStarted())
        return {};
    // With its input closed, a client that reads standard input gets end of file instead of
    // waiting for the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000))
        p.kill();
    // An exit code means something only after a normal exit, so a crash is reported as -1.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError() };
}

// Bad JSON, or a top-level value that is not an object, gives an empty object. Lookups in it yield
// undefined values, so the comparisons in the test fail rather than this helper.
QJsonObject object(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("bad JSON: %s", qPrintable(error.errorString()));
    return d.object();
}

// Goes both to the client as --url and to OfflineAccount::of, and the two must lead to the same
// account. The listing is compared with it exactly, final slash included.
const QString SERVER = QStringLiteral("http://127.0.0.1:8640/sk2/");

// The first column of the first row a query gives on a store file, through a connection of its
// own; "" when it fails.
QString rawValue(const QString &file, const QString &sql)
{
    QString value;
    {
        // The enclosing block destroys the database handle and the query before removeDatabase
        // runs; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // A statement without result rows, such as an UPDATE, is carried out by exec; next
            // then fails and the function returns "". Callers that change something must therefore
            // check the effect with a second query.
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    // Frees the fixed connection name for the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

} // namespace

class TestCliOffline : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run and is deleted with the test object. init clears only the
    // two accounts it creates, so a test that adds another has to remove it.
    QTemporaryDir m_root;
    // Gives the options that name one account; callers append the command and its arguments after
    // them.
    QStringList account(const QString &user = QStringLiteral("demo")) const
    {
        return { "--store", m_root.path(), "--url", SERVER, "--domain", "DEMO", "--user", user };
    }

private slots:
    void init()
    {
        // On the first run there is nothing to remove yet, so the check relies on remove counting
        // that as success.
        QVERIFY(OfflineStore::remove(m_root.path(), OfflineAccount::of(SERVER, "DEMO", "demo")));
        QVERIFY(OfflineStore::remove(m_root.path(), OfflineAccount::of(SERVER, "DEMO", "jmueller")));
        OfflineStore demo(m_root.path(), OfflineAccount::of(SERVER, "DEMO", "demo"));
        // The fixed time lets tests compare savedAt as exact text. Page 12 is stored afterwards
        // without a time and is expected ahead of page 11.
        QVERIFY(demo.storePage(OfflineTest::page(11), QDateTime(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC)));
        QVERIFY(demo.storePage(OfflineTest::page(12)));
        demo.addRecent(11, QStringLiteral("Page 11"), QStringLiteral("Process map|Production"));
        demo.setStartNode(11);
        OfflineStore other(m_root.path(), OfflineAccount::of(SERVER, "DEMO", "jmueller"));
        // Page 20 belongs to the second account alone, which shows whether a search stays within
        // its account.
        QVERIFY(other.storePage(OfflineTest::page(20)));
    }

    // Without account options, list reports every account in the store rather than the pages of
    // one.
    void listsTheAccounts()
    {
        const Run r = runCli({ "--store", m_root.path(), "offline", "list" });
        QCOMPARE(r.exitCode, 0);
        const QJsonArray accounts = object(r.out).value("accounts").toArray();
        QCOMPARE(accounts.size(), 2);
        QStringList users;
        for (const QJsonValue &a : accounts) {
            QCOMPARE(a["server"].toString(), SERVER);
            users << a["user"].toString();
            QCOMPARE(a["pages"].toInt(), a["user"].toString() == "demo" ? 2 : 1);
        }
        // The order of the accounts is not part of what is checked, so the names are sorted first.
        users.sort();
        QCOMPARE(users, QStringList({ "demo", "jmueller" }));
    }

    void listsOneAccountsPages()
    {
        const Run r = runCli(account() << "offline"
                                       << "list");
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = object(r.out);
        QCOMPARE(o["user"].toString(), QStringLiteral("demo"));
        QCOMPARE(o["startNode"].toInt(), 11);
        const QJsonArray pages = o["pages"].toArray();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0)["id"].toInt(), 12); // most recently used first
        QCOMPARE(pages.at(1)["id"].toInt(), 11);
        QCOMPARE(pages.at(1)["title"].toString(), QStringLiteral("Page 11"));
        QCOMPARE(pages.at(1)["savedAt"].toString(), QStringLiteral("2026-05-04T08:30:00Z"));
        QCOMPARE(o["recent"].toArray().at(0)["path"].toString(), QStringLiteral("Process map|Production"));
        // The size depends on how the pages are stored, so only its presence is checked.
        QVERIFY(o["bytes"].toDouble() > 0);
    }

    void showsAStoredPageAsTheServerSentIt()
    {
        // The expected text comes from the application's own JSON writer, given the same page that
        // init stored.
        const QVariant page = QVariant::fromValue(RecordRef(OfflineTest::page(11)));
        Run r = runCli(account() + QStringList { "offline", "show", "11" });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), RecordJson::write(page, 0).trimmed());
        // The saving time goes to standard error, so standard output holds the page's JSON and
        // nothing else.
        QVERIFY(r.err.contains("2026-05-04T08:30:00Z"));
        r = runCli(account() + QStringList { "--pretty", "offline", "show", "11" });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), RecordJson::write(page, 2).trimmed());
    }

    void searchesTheStoredPages_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("hits"); // page:column:kind
        // Page 12 was saved last; its columns are "Step 1 of 12" …, their infos "Check the
        // drawing & the order, column 0" (even columns), their bullet lines "Bullet 0.0 — æøå …".
        QTest::newRow("text, the default")
            << QStringList { "STEP 1 of" } << "text" << QStringList { "12:0:node", "11:0:node" };
        // Columns count from 0 and two of them carry the info, so two pages give 2 x 2 = 4 hits,
        // page 12 first and columns ascending within a page.
        QTest::newRow("info") << QStringList { "drawing & the", "info" } << "info"
                              << QStringList { "12:0:node", "12:2:node", "11:0:node", "11:2:node" };
        QTest::newRow("both") << QStringList { "column 2", "both" } << "both"
                              << QStringList { "12:2:node", "11:2:node" };
        // Capital ÆØÅ must find the small letters, which SQLite's built-in LIKE would not do, as
        // it ignores case for ASCII only.
        QTest::newRow("bullet lines, letters beyond ASCII")
            << QStringList { "bullet 2.1 — ÆØÅ" } << "text" << QStringList { "12:2:bullet", "11:2:bullet" };
        QTest::newRow("nothing") << QStringList { "zebra" } << "text" << QStringList {};
    }
    void searchesTheStoredPages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, type);
        QFETCH(QStringList, hits);
        const Run r = runCli(account() << "offline"
                                       << "search" << arguments);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = object(r.out);
        // The reply names the type even when none was given, so the default shows up as "text".
        QCOMPARE(o["type"].toString(), type);
        QCOMPARE(o["text"].toString(), arguments.first());
        QStringList found;
        for (const QJsonValue &h : o["hits"].toArray())
            found
                << QStringLiteral("%1:%2:%3").arg(h["page"].toInt()).arg(h["column"].toInt()).arg(h["kind"].toString());
        QCOMPARE(found, hits);
    }

    void aSearchHitSaysWhereAndWhy()
    {
        const Run r = runCli(account() + QStringList { "offline", "search", "the order", "both" });
        QCOMPARE(r.exitCode, 0);
        const QJsonArray hits = object(r.out)["hits"].toArray();
        QVERIFY(!hits.isEmpty());
        // Both pages match in columns 0 and 2, so the last of the hits is column 2 of page 11,
        // whose label counts from 1: "Step 3 of 11".
        const QJsonObject last = hits.last().toObject();
        QCOMPARE(last["page"].toInt(), 11);
        QCOMPARE(last["savedAt"].toString(), QStringLiteral("2026-05-04T08:30:00Z"));
        QCOMPARE(last["label"].toString(), QStringLiteral("Step 3 of 11"));
        QCOMPARE(last["info"].toString(), QStringLiteral("Check the drawing & the order, column 2"));
        QCOMPARE(last["snippet"].toString(), last["info"].toString());
        QCOMPARE(last["matchedIn"].toArray(), QJsonArray { "info" });
        QCOMPARE(last["path"].toString(), QStringLiteral("Process map|<b>Production</b>|Page 11"));
        // Another account's pages are not searched.
        const Run other = runCli(account("jmueller") + QStringList { "offline", "search", "Step 1 of 20" });
        QCOMPARE(other.exitCode, 0);
        QCOMPARE(object(other.out)["hits"].toArray().size(), 1);
        QCOMPARE(object(other.out)["hits"].toArray().at(0)["page"].toInt(), 20);
    }

    // A store the app has not opened since it came to search is only looked at: no index is made.
    void aStoreFromBeforeTheIndexIsNotSearchedNorChanged()
    {
        const OfflineAccount a = OfflineAccount::of(SERVER, "DEMO", "demo");
        QVERIFY(OfflineStore::remove(m_root.path(), a));
        const QString folder = QDir(m_root.path()).filePath(a.folderName());
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QLatin1String(OfflineStore::DATABASE_FILE));
        // QFile::copy neither creates folders nor overwrites a file, hence the removal and the
        // mkpath before it.
        QVERIFY(QFile::copy(QStringLiteral(SKARNEL_TEST_DATA "/offline/store-before-search.sqlite"), file));
        const Run r = runCli(account() + QStringList { "offline", "search", "inspection" });
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("no search index yet"), r.err.constData());
        // sqlite_master lists the tables and indexes of the file, so "0" shows that the search did
        // not create its index on the way.
        QCOMPARE(rawValue(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'search%'")),
            QStringLiteral("0"));
        QCOMPARE(runCli(account() + QStringList { "offline", "show", "11" }).exitCode, 0);
    }

    // Exit code 2 stands for something the store does not hold, 64 for a command line that is
    // itself wrong.
    void refusesWhatIsNotThere_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList demo = account();
        // clang-format off
        QTest::newRow("page not stored") << (demo + QStringList { "offline", "show", "99" }) << 2
                                         << "no stored page 99";
        QTest::newRow("no store for the user")
            << (account("nobody") + QStringList { "offline", "list" }) << 2 << "no offline store";
        QTest::newRow("no action") << QStringList { "offline" } << 64 << "needs list";
        QTest::newRow("unknown action") << QStringList { "offline", "erase" } << 64 << "wrong command";
        QTest::newRow("id not a number") << (demo + QStringList { "offline", "show", "x" }) << 64 << "integer";
        QTest::newRow("search without a text") << (demo + QStringList { "offline", "search" }) << 64 << "wrong command";
        QTest::newRow("search of another type")
            << (demo + QStringList { "offline", "search", "x", "title" }) << 64 << "text, info or both";
        // Unlike list, show cannot do without an account, because a page number alone does not say
        // whose page is meant.
        QTest::newRow("show without account")
            << QStringList { "--store", m_root.path(), "offline", "show", "11" } << 64 << "needs --url";
        QTest::newRow("not an http url") << QStringList { "--url", "file:///etc", "--user", "u", "offline", "list" }
                                         << 64 << "http";
        // clang-format on
    }
    void refusesWhatIsNotThere()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run r = runCli(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // Errors leave standard output empty, so a script reading it never takes a message for
        // data.
        QVERIFY(r.out.isEmpty());
    }

    // Support staff look without changing anything, also at a store that the app itself would
    // replace (another version wrote it) or empty (pages of another contract).
    void looksWithoutChangingAnything_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("listExitCode");
        // clang-format off
        QTest::newRow("another version") << "PRAGMA user_version=99"
                                         << "PRAGMA user_version" << 2;
        QTest::newRow("another contract") << "UPDATE meta SET value = '00' WHERE key = 'codec'"
                                          << "SELECT value FROM meta WHERE key = 'codec'" << 0;
        // clang-format on
    }
    void looksWithoutChangingAnything()
    {
        QFETCH(QString, change);
        QFETCH(QString, check);
        QFETCH(int, listExitCode);
        const QString file = OfflineStore(m_root.path(), OfflineAccount::of(SERVER, "DEMO", "demo")).databasePath();
        rawValue(file, change);
        const QString changed = rawValue(file, check);
        // Proves that the change took effect; two empty strings would make the later comparison
        // pass for nothing.
        QVERIFY(!changed.isEmpty());

        QCOMPARE(runCli({ "--store", m_root.path(), "offline", "list" }).exitCode, 0);
        const Run list = runCli(account() << "offline"
                                          << "list");
        QCOMPARE(list.exitCode, listExitCode);
        // Either outcome of show is accepted here, as long as the process starts and does not
        // crash.
        QVERIFY(runCli(account() + QStringList { "offline", "show", "11" }).exitCode >= 0);

        QVERIFY(!QFile::exists(file + QStringLiteral(".broken")));
        QCOMPARE(rawValue(file, check), changed);
        QCOMPARE(rawValue(file, QStringLiteral("SELECT count(*) FROM pages")), QStringLiteral("2"));
    }

    void clearsOneAccountOrAll()
    {
        Run r = runCli(account() << "offline"
                                 << "clear");
        QCOMPARE(r.exitCode, 0);
        // The account's whole folder must be gone, not just its pages.
        QVERIFY(!QDir(m_root.filePath(OfflineAccount::of(SERVER, "DEMO", "demo").folderName())).exists());
        QCOMPARE(OfflineStore::accounts(m_root.path()).size(), 1);
        // Without account options, clear empties the store of all accounts, here the one left
        // over.
        r = runCli({ "--store", m_root.path(), "offline", "clear" });
        QCOMPARE(r.exitCode, 0);
        QVERIFY(OfflineStore::accounts(m_root.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliOffline)
#include "tst_cli_offline.moc"
