// The offline page store: pages per server and user, the byte cap with least recently used pages
// going first, kept documents, recent pages, and store files that are damaged or not ours.

#include <QtTest>

#include <QDirIterator>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include "services/http/RecordJson.h"
#include "services/offline/OfflinePageCodec.h"
#include "services/offline/OfflineStore.h"
#include "support/OfflineTestPages.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using OfflineTest::page;

namespace {

const QString SERVER = QStringLiteral("http://127.0.0.1:8640/sk2/");

OfflineAccount demo(const QString &user = QStringLiteral("demo"))
{
    return OfflineAccount::of(SERVER, QStringLiteral("DEMO"), user);
}

QByteArray json(const QSharedPointer<Tree> &tree)
{
    return RecordJson::write(QVariant::fromValue(RecordRef(tree)));
}

// Runs SQL on a store file through a connection of its own.
bool rawSql(const QString &file, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &s : statements)
            ok = ok && q.exec(s);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

int rawPragma(const QString &file, const QString &pragma)
{
    int value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA ") + pragma) && q.next())
                value = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

int rawFreePages(const QString &file)
{
    return rawPragma(file, QStringLiteral("freelist_count"));
}

// 0 none, 1 full, 2 incremental.
int rawAutoVacuum(const QString &file)
{
    return rawPragma(file, QStringLiteral("auto_vacuum"));
}

QByteArray allBytesBelow(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

} // namespace

class TestOfflineStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_root = nullptr;
    QString root() const { return m_root->path(); }

private slots:
    void init()
    {
        m_root = new QTemporaryDir;
        QVERIFY(m_root->isValid());
    }
    void cleanup()
    {
        delete m_root;
        m_root = nullptr;
    }

    void accountNamesTheServerWithoutSecrets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("server");
        // clang-format off
        QTest::newRow("as typed") << "http://127.0.0.1:8640/sk2/"
                                  << "http://127.0.0.1:8640/sk2/";
        QTest::newRow("no final slash") << "https://docs.example.org/sk2"
                                        << "https://docs.example.org/sk2/";
        QTest::newRow("host in capitals") << "https://Docs.Example.ORG/sk2/"
                                          << "https://docs.example.org/sk2/";
        QTest::newRow("user information") << "https://anna:s3cret@docs.example.org/sk2/"
                                          << "https://docs.example.org/sk2/";
        QTest::newRow("query and fragment") << "https://docs.example.org/sk2/?SK_SESSION=abc#x"
                                            << "https://docs.example.org/sk2/";
        QTest::newRow("file url") << "file:///etc/passwd"
                                  << "";
        QTest::newRow("no host") << "http:///sk2/"
                                 << "";
        QTest::newRow("not a url") << "javascript:alert(1)"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        // clang-format on
    }
    void accountNamesTheServerWithoutSecrets()
    {
        QFETCH(QString, url);
        QFETCH(QString, server);
        const OfflineAccount a = OfflineAccount::of(url, QStringLiteral("DEMO"), QStringLiteral("demo"));
        QCOMPARE(a.server(), server);
        QCOMPARE(a.isValid(), !server.isEmpty());
        if (a.isValid())
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a.folderName()).hasMatch());
    }

    void accountsAreKeptApart()
    {
        const QList<OfflineAccount> accounts = {
            demo(),
            demo(QStringLiteral("jmueller")),
            OfflineAccount::of(SERVER, QStringLiteral("OTHER"), QStringLiteral("demo")),
            OfflineAccount::of(
                QStringLiteral("http://127.0.0.1:8641/sk2/"), QStringLiteral("DEMO"), QStringLiteral("demo")),
            // would be the same text if the parts were joined without their lengths
            OfflineAccount::of(SERVER, QStringLiteral("DEMOd"), QStringLiteral("emo")),
        };
        QSet<QString> folders;
        for (int i = 0; i < accounts.size(); ++i) {
            OfflineStore store(root(), accounts.at(i));
            QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
            QVERIFY(store.storePage(page(100 + i)));
            folders.insert(store.folder());
        }
        QCOMPARE(folders.size(), accounts.size());
        for (int i = 0; i < accounts.size(); ++i) {
            OfflineStore store(root(), accounts.at(i));
            QCOMPARE(store.pageCount(), 1);
            QVERIFY(store.hasPage(100 + i));
        }
        QCOMPARE(OfflineStore::accounts(root()).size(), accounts.size());
        QVERIFY(OfflineStore::accounts(root()).contains(demo(QStringLiteral("jmueller"))));
    }

    void storesAndReadsBackAPage()
    {
        const QDateTime savedAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
        const QSharedPointer<Tree> tree = page(17, 4, 3);
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.storePage(tree, savedAt));
        }
        OfflineStore store(root(), demo());
        QVERIFY(store.hasPage(17));
        QVERIFY(!store.hasPage(18));
        QVERIFY(!store.page(18));
        const std::optional<OfflineStore::StoredPage> stored = store.page(17);
        QVERIFY(stored);
        QCOMPARE(stored->savedAt, savedAt);
        QCOMPARE(json(stored->tree), json(tree));
        QVERIFY(stored->tree != tree);
        const QList<OfflineStore::PageInfo> pages = store.pages();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().nodeId, 17);
        QCOMPARE(pages.first().title, QStringLiteral("Page 17"));
        QCOMPARE(pages.first().savedAt, savedAt);
    }

    void aNewCopyReplacesTheOld()
    {
        OfflineStore store(root(), demo());
        QVERIFY(
            store.storePage(page(5, 2, 1, QStringLiteral("Old title")), QDateTime::currentDateTimeUtc().addDays(-1)));
        QVERIFY(store.storePage(page(5, 3, 1, QStringLiteral("New title"))));
        QCOMPARE(store.pageCount(), 1);
        const auto stored = store.page(5);
        QVERIFY(stored);
        QCOMPARE(stored->tree->node()->label(), QStringLiteral("New title"));
        QCOMPARE(stored->tree->node()->node()->size(), 3);
        QVERIFY(stored->savedAt.secsTo(QDateTime::currentDateTimeUtc()) < 60);
    }

    void aPageWithoutANodeIsNotStored()
    {
        OfflineStore store(root(), demo());
        QVERIFY(!store.storePage(Tree::create()));
        QVERIFY(!store.storePage({}));
        QCOMPARE(store.pageCount(), 0);
    }

    void usesWal()
    {
        OfflineStore store(root(), demo());
        QVERIFY(store.storePage(page(1)));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        {
            db.setDatabaseName(store.databasePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // Pages go least recently used first, a reading counts as a use, and the files stay under the
    // cap after every page.
    void leastRecentlyUsedPagesGoFirst()
    {
        const qint64 pageBytes = OfflinePageCodec::encode(page(1, 12, 4)).size();
        const qint64 cap = 400 * 1000;
        OfflineStore store(root(), demo(), cap);
        QVERIFY(store.storePage(page(1, 12, 4)));
        QVERIFY(store.storePage(page(2, 12, 4)));
        int id = 3;
        for (; id < 3 + 2 * cap / pageBytes; ++id) {
            QVERIFY(store.page(1)); // page 1 is read between every two new pages
            QVERIFY(store.storePage(page(id, 12, 4)));
            QVERIFY2(store.usedBytes() <= cap, qPrintable(QString::number(store.usedBytes())));
            QVERIFY2(store.diskBytes() <= cap, qPrintable(QString::number(store.diskBytes())));
        }
        QVERIFY(store.hasPage(1));
        QVERIFY(!store.hasPage(2));
        QVERIFY(!store.hasPage(3));
        QVERIFY(store.hasPage(id - 1));
        const int kept = store.pageCount();
        QVERIFY2(kept >= 10 && kept < id - 1, qPrintable(QString::number(kept)));
        // The newest first, without gaps: everything older than the oldest kept one is gone.
        const QList<OfflineStore::PageInfo> pages = store.pages();
        QCOMPARE(pages.first().nodeId, id - 1);
        QCOMPARE(pages.at(1).nodeId, 1);
        QCOMPARE(pages.at(2).nodeId, id - 2);
        QCOMPARE(pages.last().nodeId, id - kept + 1);
    }

    // Making room in a full store takes no longer than the page that needs it: the pages freed go
    // back to the file system in small steps afterwards, and the file keeps within the cap meanwhile.
    void evictedRoomIsGivenBackInSteps()
    {
        const qint64 cap = 600 * 1000;
        OfflineStore store(root(), demo(), cap);
        QCOMPARE(rawAutoVacuum(store.databasePath()), 2);
        int id = 1;
        do {
            QVERIFY(store.storePage(page(id++, 12, 4)));
            QVERIFY(id < 1000);
        } while (store.hasPage(1));
        QVERIFY(store.diskBytes() <= cap);
        // A tenth of the cap was freed; only what the file was over went back at once.
        const int freed = rawFreePages(store.databasePath());
        QVERIFY2(freed * 4096 > cap / 20, qPrintable(QString::number(freed)));
        QCOMPARE(store.freePages(), freed);
        int steps = 1;
        for (int left = freed; store.shrinkStep(4); ++steps) {
            QCOMPARE(store.freePages(), left - 4);
            left = store.freePages();
            QVERIFY(store.diskBytes() <= cap);
        }
        QCOMPARE(store.freePages(), 0);
        QCOMPARE(steps, (freed + 3) / 4);
        QVERIFY2(store.diskBytes() <= cap - cap / 20, qPrintable(QString::number(store.diskBytes())));
        QVERIFY(store.hasPage(id - 1));
    }

    // A store made when every eviction shrank the file at once changes to the step by step way
    // when it is opened, and keeps its pages.
    void anOlderStoreShrinksInStepsToo()
    {
        QString file;
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.storePage(page(1)));
            file = store.databasePath();
        }
        QVERIFY(rawSql(file, { QStringLiteral("PRAGMA auto_vacuum=FULL") }));
        QCOMPARE(rawAutoVacuum(file), 1);
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.isOpen());
            QVERIFY(store.hasPage(1));
        }
        QCOMPARE(rawAutoVacuum(file), 2);
    }

    void aPageLargerThanTheCapIsNotStored()
    {
        OfflineStore store(root(), demo(), 100 * 1000);
        QVERIFY(store.storePage(page(1)));
        QVERIFY(!store.storePage(page(2, 300, 12)));
        QVERIFY(store.lastError().contains(QLatin1String("larger")));
        QVERIFY(store.hasPage(1));
        QVERIFY(!store.hasPage(2));
    }

    void loweringTheCapEvicts()
    {
        OfflineStore store(root(), demo());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(store.storePage(page(i, 30, 6)));
        qint64 content = 0;
        for (const auto &p : store.pages())
            content += p.bytes;
        store.setCapBytes(content / 2);
        QVERIFY(store.usedBytes() <= content / 2);
        QVERIFY(store.pageCount() < 25);
        QVERIFY(store.hasPage(40));
        QVERIFY(!store.hasPage(1));
    }

    void keptDocumentsCountAndStay()
    {
        const qint64 cap = 340 * 1000; // the search index's tables take some 24 kB of it
        OfflineStore store(root(), demo(), cap);
        QTemporaryDir downloads;
        const QString pdf = writeFile(downloads.filePath(QStringLiteral("download.tmp")), QByteArray(120 * 1000, 'p'));
        QVERIFY2(store.keepDocument(12, QStringLiteral("Quality manual.PDF"), pdf), qPrintable(store.lastError()));
        QVERIFY(!QFile::exists(pdf)); // moved, not copied
        const QString kept = store.documentFile(12);
        QVERIFY(kept.startsWith(store.folder() + QStringLiteral("/documents/")));
        QCOMPARE(QFileInfo(kept).fileName(), QStringLiteral("12.pdf"));
        QCOMPARE(QFileInfo(kept).size(), 120 * 1000);
        QVERIFY(store.usedBytes() >= 120 * 1000);

        // Browsing fills the rest and pushes out pages, never the document.
        for (int i = 1; i <= 60; ++i) {
            store.storePage(page(i, 6, 4));
            QVERIFY(store.usedBytes() <= cap);
        }
        QVERIFY(QFile::exists(kept));
        QVERIFY(store.hasPage(60));
        QCOMPARE(store.documents().size(), 1);
        QCOMPARE(store.documents().first().label, QStringLiteral("Quality manual.PDF"));

        // A second document pushes out pages first; a third one that needs the room of the
        // first pushes that out, as the least recently used.
        QVERIFY(store.keepDocument(13, QStringLiteral("b.txt"),
            writeFile(downloads.filePath(QStringLiteral("b")), QByteArray(100 * 1000, 'b'))));
        QVERIFY(QFile::exists(kept));
        QVERIFY(store.keepDocument(14, QStringLiteral("c.txt"),
            writeFile(downloads.filePath(QStringLiteral("c")), QByteArray(100 * 1000, 'c'))));
        QVERIFY(store.usedBytes() <= cap);
        QVERIFY(!QFile::exists(kept));
        QVERIFY(store.documentFile(12).isEmpty());
        QVERIFY(!store.documentFile(13).isEmpty());
        QVERIFY(!store.documentFile(14).isEmpty());
    }

    // Two programs on one store (two settings folders, one cache): what one keeps counts for the
    // other too, and the files stay within the cap whichever of them adds a page.
    void twoProgramsOnOneStoreKeepWithinTheCap()
    {
        const qint64 cap = 300 * 1000;
        OfflineStore first(root(), demo(), cap);
        OfflineStore second(root(), demo(), cap);
        QTemporaryDir downloads;
        QVERIFY(first.keepDocument(1, QStringLiteral("a.pdf"),
            writeFile(downloads.filePath(QStringLiteral("a")), QByteArray(120 * 1000, 'a'))));
        QCOMPARE(second.usedBytes(), first.usedBytes());
        for (int i = 1; i <= 60; ++i) {
            QVERIFY((i % 3 ? second : first).storePage(page(i, 6, 4)));
            QVERIFY2(second.diskBytes() <= cap, qPrintable(QString::number(second.diskBytes())));
        }
        QVERIFY(!second.hasPage(1));
        QVERIFY(second.hasPage(60));
        QVERIFY(!first.documentFile(1).isEmpty());
    }

    void aPageThatOnlyFitsByDroppingDocumentsIsNotStored()
    {
        OfflineStore store(root(), demo(), 320 * 1000);
        QTemporaryDir downloads;
        QVERIFY(store.keepDocument(1, QStringLiteral("a.pdf"),
            writeFile(downloads.filePath(QStringLiteral("a")), QByteArray(110 * 1000, 'a'))));
        QVERIFY(store.keepDocument(2, QStringLiteral("b.pdf"),
            writeFile(downloads.filePath(QStringLiteral("b")), QByteArray(110 * 1000, 'b'))));
        QVERIFY(!store.storePage(page(99, 30, 6)));
        QVERIFY(store.lastError().contains(QLatin1String("kept documents")));
        QVERIFY(!store.hasPage(99));
        QCOMPARE(store.documents().size(), 2);
        QVERIFY(store.usedBytes() <= 320 * 1000);
    }

    void documentsLargerThanTheCapOrMissingAreRefused()
    {
        OfflineStore store(root(), demo(), 50 * 1000);
        QTemporaryDir downloads;
        const QString big = writeFile(downloads.filePath(QStringLiteral("big")), QByteArray(60 * 1000, 'x'));
        QVERIFY(!store.keepDocument(1, QStringLiteral("big.pdf"), big));
        QVERIFY(QFile::exists(big)); // the download stays where it was
        QVERIFY(!store.keepDocument(2, QStringLiteral("none.pdf"), downloads.filePath(QStringLiteral("none"))));
        QVERIFY(store.documents().isEmpty());
    }

    void documentFileNamesComeFromTheIdOnly_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fileName");
        // clang-format off
        QTest::newRow("plain") << 7 << "report.pdf"
                               << "7.pdf";
        QTest::newRow("path in the label") << 8 << "../../../.config/autostart/x.desktop"
                                           << "8.desktop";
        QTest::newRow("no extension") << 9 << "README"
                                      << "9";
        QTest::newRow("odd extension") << 10 << "a.p/df"
                                       << "10";
        QTest::newRow("negative id") << -4 << "x.TXT"
                                     << "m4.txt";
        // clang-format on
    }
    void documentFileNamesComeFromTheIdOnly()
    {
        QFETCH(int, id);
        QFETCH(QString, label);
        QFETCH(QString, fileName);
        OfflineStore store(root(), demo());
        QTemporaryDir downloads;
        QVERIFY(store.keepDocument(id, label, writeFile(downloads.filePath(QStringLiteral("d")), "content")));
        const QString file = store.documentFile(id);
        QCOMPARE(QFileInfo(file).fileName(), fileName);
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(store.folder()).filePath(QStringLiteral("documents")));
    }

    void recentPagesAreTheNewestTwenty()
    {
        OfflineStore store(root(), demo());
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        for (int i = 1; i <= 25; ++i)
            store.addRecent(i, QStringLiteral("Page %1").arg(i), QStringLiteral("Map|Area %1").arg(i), t0.addSecs(i));
        store.addRecent(10, QStringLiteral("Page ten"), QStringLiteral("Map"), t0.addSecs(30)); // opened again
        QList<OfflineStore::RecentPage> recent = store.recentPages();
        QCOMPARE(recent.size(), OfflineStore::RECENT_LIMIT);
        QCOMPARE(recent.first().nodeId, 10);
        QCOMPARE(recent.first().label, QStringLiteral("Page ten"));
        QCOMPARE(recent.first().path, QStringLiteral("Map"));
        QCOMPARE(recent.first().openedAt, t0.addSecs(30));
        QCOMPARE(recent.at(1).nodeId, 25);
        QCOMPARE(recent.last().nodeId, 6);
        // 1..5 went when newer ones came; the page opened again is there once.
        int tens = 0;
        for (const auto &r : recent)
            tens += r.nodeId == 10;
        QCOMPARE(tens, 1);

        // Recent pages are not stored pages: clearing one leaves the other.
        QVERIFY(store.storePage(page(25)));
        store.clearRecent();
        QVERIFY(store.recentPages().isEmpty());
        QVERIFY(store.hasPage(25));
    }

    // A recent page keeps the column the user had in view, opened again or not; a store made
    // before recent pages kept one opens with its recent pages at their first column, and keeps
    // columns from then on (its file stays readable by the program that made it).
    void recentPagesKeepTheirColumn()
    {
        QString file;
        {
            OfflineStore store(root(), demo());
            store.addRecent(7, QStringLiteral("Seven"), QStringLiteral("Map"), QDateTime::currentDateTimeUtc(), 3);
            store.addRecent(8, QStringLiteral("Eight"), QStringLiteral("Map"));
            store.setRecentElement(8, 5);
            store.setRecentElement(99, 1); // not a recent page: nothing to remember
            const QList<OfflineStore::RecentPage> recent = store.recentPages();
            QCOMPARE(recent.size(), 2);
            QCOMPARE(recent.at(0).nodeId, 8);
            QCOMPARE(recent.at(0).element, 5);
            QCOMPARE(recent.at(1).element, 3);
            file = store.databasePath();
        }
        QVERIFY(rawSql(file, { QStringLiteral("ALTER TABLE recent DROP COLUMN element") }));
        {
            OfflineStore readOnly(root(), demo(), OfflineStore::DEFAULT_CAP_BYTES, OfflineStore::Access::ReadOnly);
            QVERIFY(readOnly.isOpen());
            const QList<OfflineStore::RecentPage> recent = readOnly.recentPages();
            QCOMPARE(recent.size(), 2);
            QCOMPARE(recent.at(0).element, 0);
        }
        OfflineStore store(root(), demo());
        QVERIFY(store.isOpen());
        QCOMPARE(store.recentPages().size(), 2);
        store.setRecentElement(7, 2);
        QCOMPARE(store.recentPages().at(1).element, 2);
        // Opened after the restart, with no stored page to tell the time by: it comes first.
        store.addRecent(9, QStringLiteral("Nine"), QString(), QDateTime::currentDateTimeUtc(), 4);
        QCOMPARE(store.recentPages().at(0).nodeId, 9);
        QCOMPARE(store.recentPages().at(0).element, 4);
    }

    void startNodeIsRemembered()
    {
        {
            OfflineStore store(root(), demo());
            QCOMPARE(store.startNode(), 0);
            store.setStartNode(4711);
        }
        OfflineStore store(root(), demo());
        QCOMPARE(store.startNode(), 4711);
    }

    void clearAndRemove()
    {
        QTemporaryDir downloads;
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.storePage(page(1)));
            store.addRecent(1, QStringLiteral("One"), QString());
            QVERIFY(store.keepDocument(
                3, QStringLiteral("a.pdf"), writeFile(downloads.filePath(QStringLiteral("a")), "a")));
            store.clear();
            QCOMPARE(store.pageCount(), 0);
            QVERIFY(store.recentPages().isEmpty());
            QVERIFY(store.documents().isEmpty());
            QVERIFY(!QDir(QDir(store.folder()).filePath(QStringLiteral("documents"))).exists());
            QVERIFY(store.storePage(page(2)));
        }
        OfflineStore other(root(), demo(QStringLiteral("jmueller")));
        QVERIFY(other.storePage(page(9)));
        const QString folder = QDir(root()).filePath(demo().folderName());
        QVERIFY(QDir(folder).exists());
        QVERIFY(OfflineStore::remove(root(), demo()));
        QVERIFY(!QDir(folder).exists());
        QVERIFY(other.hasPage(9));
        QVERIFY(OfflineStore::remove(root(), demo())); // nothing left to remove
    }

    void neverHoldsAPasswordOrSessionId()
    {
        const QString password = QStringLiteral("pw-Zq81-secret");
        const QString session = QStringLiteral("sess4f9c2e7d1b");
        const OfflineAccount account = OfflineAccount::of(
            QStringLiteral("http://demo:%1@127.0.0.1:8640/sk2/?SK_SESSION=%2").arg(password, session),
            QStringLiteral("DEMO"), QStringLiteral("demo"));
        QVERIFY(account.isValid());
        QString folder;
        {
            OfflineStore store(root(), account);
            QVERIFY(store.storePage(page(3)));
            store.addRecent(3, QStringLiteral("Page 3"), QStringLiteral("Map"));
            folder = store.folder();
        }
        const QByteArray all = allBytesBelow(root());
        QVERIFY(!all.isEmpty());
        QVERIFY(!all.contains(password.toUtf8()));
        QVERIFY(!all.contains(session.toUtf8()));
        QVERIFY(all.contains("127.0.0.1:8640/sk2/"));
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
    }

    void brokenOrForeignFilesAreMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        // clang-format off
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("another version of the store") << "version";
        QTest::newRow("another account's store") << "account";
        QTest::newRow("damaged inside") << "damaged";
        // clang-format on
    }
    void brokenOrForeignFilesAreMovedAside()
    {
        QFETCH(QString, kind);
        const QString folder = QDir(root()).filePath(demo().folderName());
        const QString file = QDir(folder).filePath(QStringLiteral("pages.sqlite"));
        QVERIFY(QDir().mkpath(folder));
        if (kind == QLatin1String("garbage")) {
            writeFile(file, QByteArray("this is not a database at all ").repeated(300));
        } else if (kind == QLatin1String("foreign")) {
            QVERIFY(rawSql(file,
                { QStringLiteral("CREATE TABLE notes (body TEXT)"),
                    QStringLiteral("INSERT INTO notes VALUES ('mine')") }));
        } else if (kind == QLatin1String("version")) {
            {
                OfflineStore store(root(), demo());
                QVERIFY(store.storePage(page(1)));
            }
            QVERIFY(rawSql(file, { QStringLiteral("PRAGMA user_version=99") }));
        } else if (kind == QLatin1String("account")) {
            QString otherFile;
            {
                OfflineStore other(root(), demo(QStringLiteral("jmueller")));
                QVERIFY(other.storePage(page(1)));
                otherFile = other.databasePath();
            }
            QVERIFY(rawSql(otherFile, { QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)") }));
            QVERIFY(QFile::copy(otherFile, file));
        } else {
            {
                OfflineStore store(root(), demo());
                for (int i = 1; i <= 20; ++i)
                    QVERIFY(store.storePage(page(i, 8, 4)));
            }
            // Scribble over the middle of the file, past the header.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 64 * 1024);
            for (qint64 at = 4096; at < size; at += 4096) {
                f.seek(at);
                f.write(QByteArray(64, '\x5a'));
            }
        }

        // Warned of once, when it is moved aside; the junk below is the second time.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved aside")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved aside")));
        {
            OfflineStore store(root(), demo());
            // Damage inside the file may only show when it is read; the store then starts over.
            if (kind == QLatin1String("damaged")) {
                for (int i = 1; i <= 20; ++i)
                    store.page(i);
                store.storePage(page(50));
            }
            QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
            QVERIFY(QFile::exists(file + QStringLiteral(".broken")));
            QVERIFY(store.storePage(page(77)));
            QVERIFY(store.page(77));
            QVERIFY(!store.hasPage(1));
        }

        // Only one copy is kept aside, however often it happens.
        writeFile(file, "junk");
        OfflineStore store(root(), demo());
        QVERIFY(store.isOpen());
        QVERIFY(store.storePage(page(78)));
        const QStringList aside = QDir(folder).entryList({ QStringLiteral("pages.sqlite.*") }, QDir::Files);
        QCOMPARE(aside, QStringList { QStringLiteral("pages.sqlite.broken") });
    }

    // A store that cannot be opened for a moment (another program holds it, the disk is full) is
    // not a broken one: nothing is moved aside or deleted, and it opens whole once it can.
    void aStoreThatCannotBeOpenedNowIsLeftAlone_data()
    {
        QTest::addColumn<QString>("cause");
        // clang-format off
        QTest::newRow("locked by another program") << "locked";
        // clang-format on
#ifdef Q_OS_UNIX
        // clang-format off
        QTest::newRow("disk full") << "full";
        // clang-format on
#endif
    }
    void aStoreThatCannotBeOpenedNowIsLeftAlone()
    {
        QFETCH(QString, cause);
        QTemporaryDir downloads;
        QString file;
        QString kept;
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.storePage(page(1)));
            QVERIFY(store.keepDocument(
                3, QStringLiteral("a.pdf"), writeFile(downloads.filePath(QStringLiteral("a")), "kept")));
            file = store.databasePath();
            kept = store.documentFile(3);
        } // the last connection folds the WAL in and removes it
        QVERIFY(!QFile::exists(file + QStringLiteral("-shm")));

        QSqlDatabase holder;
        if (cause == QLatin1String("locked")) {
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(file);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("UPDATE meta SET value = value WHERE key = 'user'")));
        }
        {
#ifdef Q_OS_UNIX
            // No file may grow past what it holds: the WAL and its index cannot be made.
            struct rlimit before;
            QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
            const auto restore = qScopeGuard([&] {
                setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, SIG_DFL);
            });
            if (cause == QLatin1String("full")) {
                std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit full = before;
                // (less than the WAL's index takes, whatever the store's file holds)
                full.rlim_cur = rlim_t(qMin<qint64>(QFileInfo(file).size(), 16 * 1024));
                QVERIFY(setrlimit(RLIMIT_FSIZE, &full) == 0);
            }
#endif
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be used now")));
            OfflineStore store(root(), demo());
            QVERIFY(!store.isOpen());
            QVERIFY(!store.lastError().isEmpty());
            QVERIFY(!store.storePage(page(2)));
        }
        if (holder.isValid()) {
            QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        }
        QVERIFY(!QFile::exists(file + QStringLiteral(".broken")));
        QVERIFY(QFile::exists(kept));
        OfflineStore store(root(), demo());
        QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
        QVERIFY(store.hasPage(1));
        QCOMPARE(store.documentFile(3), kept);
    }

    // The file goes bad while the store is open (the disk, another program): the read that meets
    // the damage fails, and the next use starts a new store.
    void damageFoundWhileOpenStartsANewStore()
    {
        {
            OfflineStore store(root(), demo());
            for (int i = 1; i <= 30; ++i)
                QVERIFY(store.storePage(page(i, 8, 4)));
        } // the last connection folds the WAL into the file
        OfflineStore store(root(), demo());
        QVERIFY(store.isOpen());
        QVERIFY(!QFile::exists(store.databasePath() + QStringLiteral(".broken")));
        {
            // Cut off behind the first few database pages.
            QFile f(store.databasePath());
            QVERIFY(f.size() > 20 * 4096);
            QVERIFY(f.resize(6 * 4096));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("malformed")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("found damaged")));
        int read = 0;
        for (int i = 1; i <= 30; ++i)
            read += store.page(i).has_value();
        QVERIFY(read < 30);
        QVERIFY(store.storePage(page(99)));
        QVERIFY(store.page(99));
        QCOMPARE(store.pageCount(), 1);
        QVERIFY(QFile::exists(store.databasePath() + QStringLiteral(".broken")));
    }

    void anEmptyFileIsANewStore()
    {
        const QString folder = QDir(root()).filePath(demo().folderName());
        QVERIFY(QDir().mkpath(folder));
        writeFile(QDir(folder).filePath(QStringLiteral("pages.sqlite")), QByteArray());
        OfflineStore store(root(), demo());
        QVERIFY(store.isOpen());
        QVERIFY(store.storePage(page(1)));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("pages.sqlite.broken"))));
    }

    void aDamagedPageIsDroppedWhenRead()
    {
        QString file;
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.storePage(page(1)));
            QVERIFY(store.storePage(page(2)));
            file = store.databasePath();
        }
        QVERIFY(rawSql(
            file, { QStringLiteral("UPDATE pages SET data = x'534b50310102030405060708ff' WHERE node_id = 1") }));
        OfflineStore store(root(), demo());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Stored page 1 dropped")));
        QVERIFY(!store.page(1));
        QVERIFY(!store.hasPage(1));
        QVERIFY(store.page(2));
    }

    void pagesOfAnotherContractAreDropped()
    {
        QString file;
        {
            OfflineStore store(root(), demo());
            QVERIFY(store.storePage(page(1)));
            store.addRecent(1, QStringLiteral("One"), QString());
            file = store.databasePath();
        }
        QVERIFY(rawSql(file, { QStringLiteral("UPDATE meta SET value = '00' WHERE key = 'codec'") }));
        OfflineStore store(root(), demo());
        QVERIFY(store.isOpen());
        QCOMPARE(store.pageCount(), 0);
        QCOMPARE(store.recentPages().size(), 1);
    }

    void theAppAndTheCommandLineLookInTheSamePlace()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Skarnel"));
        QCoreApplication::setApplicationName(QStringLiteral("Skarnel mobile"));
        QCOMPARE(OfflineStore::defaultRoot(),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/offline"));
    }
};

QTEST_GUILESS_MAIN(TestOfflineStore)
#include "tst_offlinestore.moc"
