/*
 * Keeps one account's pages and recent list in an SQLite database, and its kept documents as files
 * in a folder beside it, all within a byte cap. The constructor opens the database; a store opened
 * for writing is made when missing and replaced when it is damaged or not this account's. Calls
 * that change the store first pass readyToWrite(), which also rebuilds a database found damaged
 * earlier. Pages, documents and recent pages are stamped from one rising counter, m_lastUse, and
 * evict() deletes the lowest stamps first, pages before documents. Deleting only frees room inside
 * the database file; shrinkToCap() and shrinkStep() hand it back to the disk.
 */
#include "OfflineStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <tuple>

#include "services/offline/OfflinePageCodec.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

Q_LOGGING_CATEGORY(lcOffline, "skarnel.offline", QtInfoMsg)

namespace {

// "SkOf" in the database header: a store of this program, not just any SQLite file.
constexpr int APPLICATION_ID = 0x536b4f66;
// There is no migration: a store with another number is moved aside by open() and an empty one
// started. Raising it therefore costs users their stored pages and kept documents.
constexpr int SCHEMA_VERSION = 1;
// The organisation and application names the app runs under (main.cpp).
const char *const APP_ORGANISATION = "Skarnel";
const char *const APP_NAME = "Skarnel mobile";

// Qt registers connections by name for the whole process, and adding a name twice replaces the
// first connection. The counter keeps several stores, and the short-lived connections of
// accounts(), apart; being atomic, it does so across threads too.
QString newConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("skarnel-offline-%1").arg(++counter);
}

// An invalid time is stored as the present moment, so the NOT NULL time columns get a usable
// number.
qint64 toMs(const QDateTime &t)
{
    return t.isValid() ? t.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

// The result is in UTC; whoever shows it has to convert it to local time.
QDateTime fromMs(const QVariant &v)
{
    return QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::UTC);
}

// An extended SQLite code holds its primary code in the low byte: 267 & 0xff is 11, so it counts
// as damage like plain 11. An error without a native code gives 0 and does not.
bool isDamage(const QSqlError &error)
{
    // SQLITE_CORRUPT and SQLITE_NOTADB, with their extended codes.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

// Used for folders as well as the database file: on a folder, the execute bit is what lets the
// owner enter it.
void keepPrivate(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// Failure is not thrown: it shows in isOpen() and the last error. With an invalid account m_folder
// stays empty, so databasePath() is empty too and nothing is created on disk. A negative cap
// counts as 0.
OfflineStore::OfflineStore(const QString &root, const OfflineAccount &account, qint64 capBytes, Access access)
    : m_root(root)
    , m_account(account)
    , m_connection(newConnectionName())
    , m_capBytes(qMax<qint64>(0, capBytes))
    , m_access(access)
{
    if (!m_account.isValid()) {
        setError(QStringLiteral("no offline store without a server and a user"));
        return;
    }
    m_folder = QDir(m_root).filePath(m_account.folderName());
    open();
}

OfflineStore::~OfflineStore()
{
    closeDatabase();
}

// Built from fixed names under the generic cache location instead of the running program's own
// application names, so another program that calls this finds the same stores.
QString OfflineStore::defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QString::fromLatin1(APP_ORGANISATION) + QLatin1Char('/') + QString::fromLatin1(APP_NAME)
            + QStringLiteral("/offline"));
}

// Deletes database, WAL and documents together without opening them. A folder that does not exist
// counts as removed; an invalid account is turned away before a path is built for the recursive
// delete.
bool OfflineStore::remove(const QString &root, const OfflineAccount &account)
{
    if (!account.isValid())
        return false;
    QDir dir(QDir(root).filePath(account.folderName()));
    return !dir.exists() || dir.removeRecursively();
}

// Looks into each subfolder's database through a read-only connection, so listing neither creates
// nor repairs a store. Files that cannot be opened or carry another application id are passed over
// silently.
QList<OfflineAccount> OfflineStore::accounts(const QString &root)
{
    QList<OfflineAccount> found;
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        const QString file = QDir(root).filePath(folder + QLatin1Char('/') + QLatin1String(DATABASE_FILE));
        if (!QFileInfo::exists(file))
            continue;
        // The block below makes sure that the database handle and its query are destroyed before
        // removeDatabase(); Qt warns and leaves queries unusable when a connection is removed
        // while still in use.
        const QString name = newConnectionName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery q(db);
                QHash<QString, QString> meta;
                if (q.exec(QStringLiteral("PRAGMA application_id")) && q.next() && q.value(0).toInt() == APPLICATION_ID
                    && q.exec(QStringLiteral("SELECT key, value FROM meta"))) {
                    while (q.next())
                        meta.insert(q.value(0).toString(), q.value(1).toString());
                }
                const OfflineAccount a = OfflineAccount::of(meta.value(QStringLiteral("server")),
                    meta.value(QStringLiteral("domain")), meta.value(QStringLiteral("user")));
                // The constructor derives the folder from the account, so a store whose folder was
                // renamed or copied could not be opened through the account it names. Such a
                // folder is left out.
                if (a.isValid() && a.folderName() == folder)
                    found.append(a);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return found;
}

bool OfflineStore::isOpen() const
{
    return m_open;
}

QString OfflineStore::databasePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QLatin1String(DATABASE_FILE));
}

// Returns false so that a failing function can record its reason and leave in one statement.
bool OfflineStore::setError(const QString &message)
{
    m_lastError = message;
    return false;
}

// A read-only store has to exist already and is left alone if it cannot be opened. A writable one
// gets at most two tries: if the first finds a replaceable file, that file is moved away and the
// second try meets an empty path, where openDatabase() makes the schema.
bool OfflineStore::open()
{
    if (!writable()) {
        if (!QFileInfo::exists(databasePath()))
            return setError(QStringLiteral("no offline store"));
        bool replaceable = false;
        if (openDatabase(&replaceable))
            return true;
        closeDatabase();
        return false;
    }
    if (!QDir().mkpath(m_folder))
        return setError(QStringLiteral("cannot make the offline folder %1").arg(m_folder));
    keepPrivate(m_folder);
    bool replaceable = false;
    if (openDatabase(&replaceable))
        return true;
    if (!replaceable) {
        // Locked by another program, a full disk, no room for the WAL: the store is whole and is
        // left as it is; a later start may open it.
        qCWarning(lcOffline).noquote() << "Offline store cannot be used now:" << m_lastError;
        closeDatabase();
        return false;
    }
    // Not a store of ours, or damaged: keep one copy aside for a look, start a new one.
    qCWarning(lcOffline).noquote() << "Offline store moved aside:" << m_lastError;
    // The connection has to be closed before the file is renamed; SQLite would otherwise go on
    // working with the moved file.
    closeDatabase();
    moveAside();
    return openDatabase(&replaceable);
}

// Goes from telling what the file is, through whose it is, to what its contents are worth; no data
// is deleted before the application id, version and account have matched. On failure *replaceable
// tells open() whether the file may be moved aside. The connection stays registered then, for the
// caller to close or for a later call to pick up.
bool OfflineStore::openDatabase(bool *replaceable)
{
    *replaceable = false;
    m_open = false;
    // Passing false fetches the connection without opening it; by default Qt would open it here,
    // before the path and options are set.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (!db.isValid())
            return setError(QStringLiteral("the SQLite driver of Qt SQL is missing"));
    }
    db.setDatabaseName(databasePath());
    // The timeout makes a statement wait up to two seconds for another program's lock before it
    // fails as busy.
    db.setConnectOptions(writable() ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                                    : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    // Only a file that is not a database, or a damaged one, may be replaced; any other failure
    // (busy, locked, read-only, out of room) says nothing about what the file holds.
    const auto fail = [this, replaceable](const QSqlError &error, const char *what) {
        *replaceable = isDamage(error);
        return setError(QStringLiteral("%1: %2").arg(QLatin1String(what), error.text()));
    };
    if (!db.open())
        return fail(db.lastError(), "cannot open the offline store");
    if (writable())
        keepPrivate(databasePath());

    QSqlQuery q(db);
    int applicationId = 0;
    int version = 0;
    int tables = 0;
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return fail(q.lastError(), "cannot read the offline store");
    applicationId = q.value(0).toInt();
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(q.lastError(), "cannot read the offline store");
    version = q.value(0).toInt();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return fail(q.lastError(), "cannot read the offline store");
    tables = q.value(0).toInt();

    // All three are 0 for a file SQLite has just created. A foreign database that sets no id or
    // version but has, say, three tables gives 0, 0, 3 and goes to the next branch, so no tables
    // are added to it.
    if (applicationId == 0 && version == 0 && tables == 0) {
        if (!writable())
            return setError(QStringLiteral("an empty offline store"));
        if (!createSchema(db))
            return false;
    } else if (applicationId != APPLICATION_ID || version != SCHEMA_VERSION) {
        *replaceable = true;
        return setError(applicationId == APPLICATION_ID
                ? QStringLiteral("an offline store of another version (%1)").arg(version)
                : QStringLiteral("a database of another program"));
    }
    // With WAL, readers go on while another connection writes. NORMAL syncs at checkpoints, not at
    // each commit: a power cut can lose the latest commits but leaves the database consistent. The
    // journal mode stays in the file, while synchronous has to be set for each connection.
    if (writable()
        && (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))))
        return fail(q.lastError(), "cannot open the offline store");
    // Where SQLite is built to zero every freed page (Debian's is), an eviction would write out as
    // much as it frees; the pages hold nothing secret, and the file gives them back anyway.
    q.exec(QStringLiteral("PRAGMA secure_delete=FAST"));
    // Stores made with full auto-vacuum moved every freed page at the commit that freed it, a long
    // wait on the UI thread when an eviction frees megabytes; they shrink step by step as well now.
    if (writable() && q.exec(QStringLiteral("PRAGMA auto_vacuum")) && q.next() && q.value(0).toInt() == 1) {
        q.finish();
        q.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
    }

    QHash<QString, QString> stored;
    if (!q.exec(QStringLiteral("SELECT key, value FROM meta")))
        return fail(q.lastError(), "cannot read the offline store");
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toString());
    q.finish();
    // The folder name is not taken as proof of the owner. Without this comparison, a database
    // copied into the wrong folder would show one user's pages to another.
    if (OfflineAccount::of(stored.value(QStringLiteral("server")), stored.value(QStringLiteral("domain")),
            stored.value(QStringLiteral("user")))
        != m_account) {
        *replaceable = true;
        return setError(QStringLiteral("an offline store of another account"));
    }
    m_open = true; // setMeta() needs it
    const QString codec = QString::fromLatin1(OfflinePageCodec::schemaFingerprint().toHex());
    m_otherContract = stored.value(QStringLiteral("codec")) != codec;
    // A writable store drops the unreadable pages and takes on the current fingerprint, so the
    // flag is cleared; documents and recent pages do not depend on the codec and stay. A read-only
    // store can do neither: its flag stays set and page() refuses.
    if (m_otherContract && writable()) {
        // Written under another contract: its pages would not read back.
        m_otherContract = false;
        // The pages go before the new fingerprint is written. If the program stops in between, the
        // old fingerprint is still there and the next start deletes again; the other way round,
        // old pages would pass for current ones.
        if (!q.exec(QStringLiteral("DELETE FROM pages"))) {
            m_open = false;
            return fail(q.lastError(), "cannot write the offline store");
        }
        if (!setMeta(QStringLiteral("codec"), codec)) {
            m_open = false;
            return false;
        }
    }
    // The recent pages count their openings on the same clock: a page opened after a restart
    // must come before those opened earlier.
    if (!q.exec(QStringLiteral("SELECT (SELECT COALESCE(MAX(used_seq), 0) FROM pages),"
                               " (SELECT COALESCE(MAX(used_seq), 0) FROM documents),"
                               " (SELECT COALESCE(MAX(opened_seq), 0) FROM recent)"))
        || !q.next()) {
        m_open = false;
        return fail(q.lastError(), "cannot read the offline store");
    }
    // With highest stamps of 41 for pages, 17 for documents and 44 for recent pages, the next use
    // gets 45. An empty store starts at 1.
    m_lastUse = qMax(qMax(q.value(0).toLongLong(), q.value(1).toLongLong()), q.value(2).toLongLong());
    // The column came later; a column added with a default leaves older programs working.
    m_recentElements = false;
    // table_info gives one row for each column, with the column's name in field 1.
    if (q.exec(QStringLiteral("PRAGMA table_info(recent)"))) {
        while (q.next())
            m_recentElements = m_recentElements || q.value(1).toString() == QLatin1String("element");
    }
    q.finish();
    if (!m_recentElements && writable()) {
        // A failure here does not stop the store from opening: addRecent() and recentPages() have
        // statements that do without the column.
        m_recentElements = q.exec(QStringLiteral("ALTER TABLE recent ADD COLUMN element INTEGER NOT NULL DEFAULT 0"));
        if (!m_recentElements)
            qCWarning(lcOffline).noquote() << "Recent pages keep no column:" << q.lastError().text();
    }
    // 512 is SQLite's smallest page size. The floor also keeps m_pageSize from becoming 0, which
    // evict() and shrinkToCap() divide by.
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
        m_pageSize = qMax(512, q.value(0).toInt());
    q.finish();
    m_lastError.clear();
    if (writable()) {
        // Has to wait until the page size is known, because the WAL limits are worked out from it.
        // The eviction after it applies a cap that may be lower than the one the store was filled
        // under.
        limitWal();
        evict(std::nullopt, true, std::nullopt);
    }
    return true;
}

// Tables, ids and meta entries are made in one transaction. If it is rolled back the file still
// looks new; a file with tables but no application id would be taken for another program's at the
// next start.
bool OfflineStore::createSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Before the first table: the file can give back what evicted pages took (shrinkStep()).
    if (!q.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL")))
        return setError(q.lastError().text());
    const QStringList statements = {
        QStringLiteral("BEGIN"),
        QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE pages (node_id INTEGER PRIMARY KEY, saved_at INTEGER NOT NULL,"
                       " used_seq INTEGER NOT NULL, title TEXT, data BLOB NOT NULL)"),
        QStringLiteral("CREATE INDEX pages_by_use ON pages (used_seq)"),
        QStringLiteral("CREATE TABLE documents (link_id INTEGER PRIMARY KEY, label TEXT NOT NULL,"
                       " file TEXT NOT NULL, bytes INTEGER NOT NULL, saved_at INTEGER NOT NULL,"
                       " used_seq INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE recent (node_id INTEGER PRIMARY KEY, opened_seq INTEGER NOT NULL,"
                       " opened_at INTEGER NOT NULL, label TEXT, path TEXT, element INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("PRAGMA application_id=%1").arg(APPLICATION_ID),
        QStringLiteral("PRAGMA user_version=%1").arg(SCHEMA_VERSION),
    };
    for (const QString &s : statements) {
        if (!q.exec(s)) {
            // The text is fetched before ROLLBACK, which runs on the same query and would
            // overwrite its last error.
            const QString why = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            return setError(QStringLiteral("cannot make the offline store: %1").arg(why));
        }
    }
    // openDatabase() reads these back straight after this call. Without the first three the new
    // store would be refused as another account's, and without the codec entry it would count as
    // written under another contract.
    const QList<QPair<QString, QString>> entries = {
        { QStringLiteral("server"), m_account.server() },
        { QStringLiteral("domain"), m_account.domain() },
        { QStringLiteral("user"), m_account.user() },
        { QStringLiteral("codec"), QString::fromLatin1(OfflinePageCodec::schemaFingerprint().toHex()) },
    };
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    for (const auto &[key, value] : entries) {
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec()) {
            const QString why = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            return setError(QStringLiteral("cannot make the offline store: %1").arg(why));
        }
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return setError(QStringLiteral("cannot make the offline store: %1").arg(q.lastError().text()));
    return true;
}

// The handle lives in its own block because removeDatabase() needs it gone; queries made by
// callers have to be gone as well. Calling this with nothing open does no harm.
void OfflineStore::closeDatabase()
{
    m_open = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

// Needs the connection closed. Afterwards no database is left at the store's path, unless the file
// could be neither renamed nor deleted, so the following openDatabase() starts from nothing.
void OfflineStore::moveAside()
{
    const QString file = databasePath();
    const QString aside = file + QStringLiteral(".broken");
    // QFile::rename() does not overwrite, so an earlier copy has to go first; that also keeps the
    // number of copies at one.
    QFile::remove(aside);
    if (!QFile::rename(file, aside))
        QFile::remove(file);
    // A WAL left by the old file must never be applied to the new one.
    for (const char *suffix : { "-wal", "-shm", "-journal" })
        QFile::remove(file + QLatin1String(suffix));
    // Documents of the old store are no longer counted anywhere.
    QDir(QDir(m_folder).filePath(QLatin1String(DOCUMENTS_FOLDER))).removeRecursively();
    m_lastUse = 0;
}

// For statements on an open store: besides recording the error as setError() does, it logs it and
// notes damage for ready() to act on.
bool OfflineStore::failed(const QSqlQuery &query, const char *what)
{
    const QSqlError error = query.lastError();
    setError(QStringLiteral("%1: %2").arg(QLatin1String(what), error.text()));
    qCWarning(lcOffline).noquote() << m_lastError;
    // The file went bad while open. The caller's statement still uses the connection; the next
    // use of the store starts over.
    if (isDamage(error))
        m_damaged = true;
    return false;
}

bool OfflineStore::exec(QSqlQuery &query, const char *what)
{
    return query.exec() || failed(query, what);
}

// A missing key, a closed store and a failed read all give an empty string, so callers cannot tell
// them apart.
QString OfflineStore::meta(const QString &key) const
{
    if (!m_open)
        return QString();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

bool OfflineStore::setMeta(const QString &key, const QString &value)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    return exec(q, "cannot write the offline store");
}

// Eviction and the recent list go by this count and not by time, so a changed device clock cannot
// reorder them. It is saved only as part of the rows that use it; gaps in the numbers do not
// matter.
qint64 OfflineStore::nextUse()
{
    return ++m_lastUse;
}

bool OfflineStore::readyToWrite()
{
    if (!writable())
        return setError(QStringLiteral("the offline store is open read-only"));
    return ready();
}

// A rebuild happens here, at the start of a call, when the statements of the failed call are gone.
// Callers must therefore ask before they make a query on the connection. The call then goes on
// with an empty store, or gets false if no new one could be made. The flag is cleared first, so
// that new damage met while reopening is noted again.
bool OfflineStore::ready()
{
    if (!writable())
        return usable();
    if (m_damaged) {
        m_damaged = false;
        qCWarning(lcOffline) << "Offline store found damaged; making a new one";
        closeDatabase();
        moveAside();
        bool replaceable = false;
        openDatabase(&replaceable);
    }
    return m_open;
}

// The new cap is kept even when the store cannot be written to. Lowering it on a writable store
// takes effect at once and may delete kept documents, not just pages. The WAL limits go first
// because they depend on the cap.
void OfflineStore::setCapBytes(qint64 bytes)
{
    m_capBytes = qMax<qint64>(0, bytes);
    if (!readyToWrite())
        return;
    limitWal();
    evict(std::nullopt, true, std::nullopt);
}

// A tenth of the cap, but at least eight pages and at most 1 MiB. With 4096-byte pages, a cap of
// 5,000,000 gives 500,000, a cap of 100,000,000 gives 1,048,576 and a cap of 0 gives 32,768.
qint64 OfflineStore::walAllowance() const
{
    return qBound(qint64(8) * m_pageSize, m_capBytes / 10, qint64(1024 * 1024));
}

void OfflineStore::limitWal()
{
    // Checkpoints fold the WAL into the file once it holds half the allowance (a frame is a page
    // and its header), leaving room for the transaction that passes that mark; and cut it back.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // With an allowance of 1,048,576 and 4096-byte pages this is 524,288 / 4120, so a checkpoint
    // every 127 frames. 0 would turn automatic checkpoints off, hence the floor of 1. Both
    // settings belong to the connection and are lost when it closes.
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(qMax<qint64>(1, walAllowance() / 2 / (m_pageSize + 24))));
    q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(walAllowance()));
}

// This is the figure held against the cap. With 1000 pages of 4096 bytes, 200 of them free, the
// full 1 MiB allowance and 500,000 bytes of documents it is 3,276,800 + 1,048,576 + 500,000 =
// 4,825,376. An unusable store gives 0 and so is not over its cap.
qint64 OfflineStore::usedBytes() const
{
    if (!usable())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next())
        return 0;
    const qint64 pages = q.value(0).toLongLong();
    // The database as it is once the WAL is folded in and its freed pages are given back, the
    // room the WAL may take, the documents.
    return (pages - freePages()) * m_pageSize + walAllowance() + documentBytes();
}

qint64 OfflineStore::documentBytes() const
{
    // Asked each time: another program on the same store may have kept or let go of some.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return q.exec(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) FROM documents")) && q.next() ? q.value(0).toLongLong()
                                                                                               : 0;
}

// Unlike usedBytes() this measures the files as they are: freed pages not yet given back count,
// and the WAL counts at its present size. A missing file adds 0.
qint64 OfflineStore::diskBytes() const
{
    qint64 total = 0;
    const QString file = databasePath();
    for (const QString &f : { file, file + QStringLiteral("-wal") })
        total += QFileInfo(f).size();
    const QDir docs(QDir(m_folder).filePath(QLatin1String(DOCUMENTS_FOLDER)));
    for (const QFileInfo &info : docs.entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

// The page is written first and room is made afterwards, since its cost in the database is only
// known then. It may push out other pages but no documents; if that is not enough it is taken out
// again and the result is false.
bool OfflineStore::storePage(const QSharedPointer<Tree> &tree, const QDateTime &savedAt)
{
    if (!readyToWrite())
        return false;
    Treenode *node = tree ? tree->node() : nullptr;
    if (!node)
        return setError(QStringLiteral("a page without a node is not kept"));
    const int id = node->id();
    const QByteArray blob = OfflinePageCodec::encode(tree);
    // Checked before writing: evict() would otherwise drop the other pages for one that cannot fit
    // anyway.
    if (blob.size() > m_capBytes)
        return setError(QStringLiteral("page %1 (%2 bytes) is larger than the offline store").arg(id).arg(blob.size()));

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO pages (node_id, saved_at, used_seq, title, data)"
                                 " VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(toMs(savedAt));
        q.addBindValue(nextUse());
        q.addBindValue(node->label().simplified());
        q.addBindValue(blob);
        if (!exec(q, "cannot write the offline store"))
            return false;
    }
    // Browsing never pushes out what the user chose to keep: a page that fits only by dropping
    // kept documents is not stored.
    evict(id, false, std::nullopt);
    // After this way out the node has no stored page at all, because the REPLACE above has already
    // overwritten any earlier copy.
    if (usedBytes() > m_capBytes) {
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("DELETE FROM pages WHERE node_id = ?"));
            q.addBindValue(id);
            exec(q, "cannot write the offline store");
        }
        // evict() shrank the file before this last delete, so the pages it freed need another
        // pass.
        shrinkToCap();
        return setError(QStringLiteral("the offline store is full of kept documents"));
    }
    return true;
}

// Reading counts as use: the stamp is renewed so that the page is evicted later, which is why this
// is not const. A read-only store gives the page without touching the stamp.
std::optional<OfflineStore::StoredPage> OfflineStore::page(int nodeId)
{
    if (!ready())
        return std::nullopt;
    if (m_otherContract) {
        setError(QStringLiteral("the pages were written by another version of the program"));
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    StoredPage stored;
    QByteArray blob;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT saved_at, data FROM pages WHERE node_id = ?"));
        q.addBindValue(nodeId);
        if (!exec(q, "cannot read the offline store") || !q.next())
            return std::nullopt;
        stored.savedAt = fromMs(q.value(0));
        blob = q.value(1).toByteArray();
    }
    QString error;
    stored.tree = OfflinePageCodec::decode(blob, &error);
    QSqlQuery q(db);
    // A page that does not decode is deleted, so that hasPage() stops offering it; the next fetch
    // can store it anew. A read-only store just reports the error.
    if (!stored.tree) {
        setError(error);
        if (!writable())
            return std::nullopt;
        qCWarning(lcOffline).noquote() << "Stored page" << nodeId << "dropped:" << error;
        q.prepare(QStringLiteral("DELETE FROM pages WHERE node_id = ?"));
        q.addBindValue(nodeId);
        exec(q, "cannot write the offline store");
        return std::nullopt;
    }
    if (!writable())
        return stored;
    // If the new stamp cannot be written the page is still returned; it merely keeps its old place
    // in the eviction order.
    q.prepare(QStringLiteral("UPDATE pages SET used_seq = ? WHERE node_id = ?"));
    q.addBindValue(nextUse());
    q.addBindValue(nodeId);
    exec(q, "cannot write the offline store");
    return stored;
}

// Only looks for the row and does not decode it, so page() may still come back empty after a true.
bool OfflineStore::hasPage(int nodeId) const
{
    return savedAt(nodeId).has_value();
}

// Asking does not count as use. As in the other const readers, a failed statement looks like
// nothing being stored and leaves the last error as it was.
std::optional<QDateTime> OfflineStore::savedAt(int nodeId) const
{
    if (!usable())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT saved_at FROM pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return fromMs(q.value(0));
}

QList<OfflineStore::PageInfo> OfflineStore::pages() const
{
    QList<PageInfo> list;
    if (!usable())
        return list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT node_id, title, saved_at, length(data) FROM pages ORDER BY used_seq DESC")))
        return list;
    while (q.next())
        list.append({ q.value(0).toInt(), q.value(1).toString(), fromMs(q.value(2)), q.value(3).toLongLong() });
    return list;
}

int OfflineStore::pageCount() const
{
    if (!usable())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM pages")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

// node_id is the key, so opening a page again replaces its row, column included, and moves it to
// the front instead of listing it twice. The second statement then cuts the list to RECENT_LIMIT.
// The list is separate from the stored pages: an entry can outlast its page.
void OfflineStore::addRecent(
    int nodeId, const QString &label, const QString &path, const QDateTime &openedAt, int element)
{
    if (!readyToWrite())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(m_recentElements
            ? QStringLiteral("INSERT OR REPLACE INTO recent (node_id, opened_seq, opened_at, label, path, element)"
                             " VALUES (?, ?, ?, ?, ?, ?)")
            : QStringLiteral("INSERT OR REPLACE INTO recent (node_id, opened_seq, opened_at, label, path)"
                             " VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(nodeId);
    q.addBindValue(nextUse());
    q.addBindValue(toMs(openedAt));
    q.addBindValue(label);
    q.addBindValue(path);
    // Values are bound by position, so the sixth may only be added when the longer statement was
    // prepared.
    if (m_recentElements)
        q.addBindValue(qMax(0, element));
    if (!exec(q, "cannot write the offline store"))
        return;
    q.prepare(QStringLiteral("DELETE FROM recent WHERE node_id NOT IN"
                             " (SELECT node_id FROM recent ORDER BY opened_seq DESC LIMIT ?)"));
    q.addBindValue(RECENT_LIMIT);
    exec(q, "cannot write the offline store");
}

// Changes only a row that is already there: a page not in the list is not added, and the order
// stays as it is.
void OfflineStore::setRecentElement(int nodeId, int element)
{
    if (!m_recentElements || !readyToWrite())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("UPDATE recent SET element = ? WHERE node_id = ?"));
    q.addBindValue(qMax(0, element));
    q.addBindValue(nodeId);
    exec(q, "cannot write the offline store");
}

QList<OfflineStore::RecentPage> OfflineStore::recentPages() const
{
    QList<RecentPage> list;
    if (!usable())
        return list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The shorter statement selects a constant 0 in fifth place, so the loop below reads both
    // results alike.
    q.prepare(m_recentElements
            ? QStringLiteral("SELECT node_id, label, path, opened_at, element FROM recent"
                             " ORDER BY opened_seq DESC LIMIT ?")
            : QStringLiteral("SELECT node_id, label, path, opened_at, 0 FROM recent ORDER BY opened_seq DESC LIMIT ?"));
    q.addBindValue(RECENT_LIMIT);
    if (!q.exec())
        return list;
    while (q.next()) {
        list.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), fromMs(q.value(3)),
            qMax(0, q.value(4).toInt()) });
    }
    return list;
}

void OfflineStore::clearRecent()
{
    if (!readyToWrite())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM recent"));
    exec(q, "cannot write the offline store");
}

// Link -12 with "Report.PDF" gives "m12.pdf", and link 40 with "notes" gives "40". Letters and
// digits alone are taken from the label, so it cannot bring in a path. The id is widened to 64
// bits before it is negated, as the lowest int has no positive counterpart in 32 bits.
QString OfflineStore::documentFileName(int linkId, const QString &label)
{
    // The id names the file; of the server's label only a plain extension is kept, so that a
    // viewer recognises the kind.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch m = extension.match(label);
    const QString base = linkId < 0 ? QStringLiteral("m%1").arg(-qint64(linkId)) : QString::number(linkId);
    return m.hasMatch() ? base + QLatin1Char('.') + m.captured(1).toLower() : base;
}

// The table holds the bare file name and the folder is put in front at each call, so the documents
// are still found when the root has moved.
QString OfflineStore::documentPath(const QString &fileName) const
{
    return QDir(m_folder).filePath(QLatin1String(DOCUMENTS_FOLDER) + QLatin1Char('/') + fileName);
}

// Takes over the downloaded file: after success it is gone from its old place. The file is put in
// place before its row is written, and deleted again if the row fails, so that no row names a file
// that did not arrive.
bool OfflineStore::keepDocument(
    int linkId, const QString &label, const QString &downloadedFile, const QDateTime &savedAt)
{
    if (!readyToWrite())
        return false;
    const QFileInfo source(downloadedFile);
    if (!source.isFile())
        return setError(QStringLiteral("no downloaded file to keep"));
    const qint64 bytes = source.size();
    if (bytes > m_capBytes)
        return setError(QStringLiteral("the document (%1 bytes) is larger than the offline store").arg(bytes));
    // The earlier copy may have another extension and so another file name, which the new file
    // would not overwrite. False here usually just means there was none, so the result is not
    // used.
    removeDocument(linkId);

    const QString docs = QDir(m_folder).filePath(QLatin1String(DOCUMENTS_FOLDER));
    if (!QDir().mkpath(docs))
        return setError(QStringLiteral("cannot make the documents folder"));
    keepPrivate(docs);
    const QString fileName = documentFileName(linkId, label);
    const QString target = documentPath(fileName);
    // Clears away a file that has no row, such as one left by an interrupted removal; neither
    // rename() nor copy() in Qt overwrites.
    QFile::remove(target);
    if (!QFile::rename(downloadedFile, target)) {
        // Another file system: copy, then let the download go.
        if (!QFile::copy(downloadedFile, target)) {
            QFile::remove(target);
            return setError(QStringLiteral("cannot move the document into the offline store"));
        }
        QFile::remove(downloadedFile);
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO documents (link_id, label, file, bytes, saved_at, used_seq)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(linkId);
    q.addBindValue(label);
    q.addBindValue(fileName);
    q.addBindValue(bytes);
    q.addBindValue(toMs(savedAt));
    q.addBindValue(nextUse());
    if (!exec(q, "cannot write the offline store")) {
        QFile::remove(target);
        return false;
    }
    // Stored pages go first, then other documents from the least recently used on; the one just
    // kept is spared.
    evict(std::nullopt, true, linkId);
    return true;
}

// The file can vanish without its row, since the store lies in a cache folder. A writable store
// then drops the row, so that the document no longer counts as kept. A successful call counts as
// use and puts off eviction.
QString OfflineStore::documentFile(int linkId)
{
    if (!ready())
        return QString();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT file FROM documents WHERE link_id = ?"));
    q.addBindValue(linkId);
    if (!exec(q, "cannot read the offline store") || !q.next())
        return QString();
    const QString path = documentPath(q.value(0).toString());
    q.finish();
    if (!QFileInfo(path).isFile()) {
        if (writable())
            removeDocument(linkId);
        return QString();
    }
    if (!writable())
        return path;
    q.prepare(QStringLiteral("UPDATE documents SET used_seq = ? WHERE link_id = ?"));
    q.addBindValue(nextUse());
    q.addBindValue(linkId);
    exec(q, "cannot write the offline store");
    return path;
}

// Lists the rows without checking that their files still exist; documentFile() does that for a
// single document.
QList<OfflineStore::DocumentInfo> OfflineStore::documents() const
{
    QList<DocumentInfo> list;
    if (!usable())
        return list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT link_id, label, file, bytes, saved_at FROM documents ORDER BY used_seq DESC")))
        return list;
    while (q.next()) {
        list.append({ q.value(0).toInt(), q.value(1).toString(), documentPath(q.value(2).toString()),
            q.value(3).toLongLong(), fromMs(q.value(4)) });
    }
    return list;
}

// The row goes before the file. If the program stops in between, a stray file is left, not a row
// that promises a missing document. An id that is not kept also gives false.
bool OfflineStore::removeDocument(int linkId)
{
    if (!readyToWrite())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT file FROM documents WHERE link_id = ?"));
    q.addBindValue(linkId);
    if (!exec(q, "cannot read the offline store") || !q.next())
        return false;
    const QString file = q.value(0).toString();
    q.finish();
    q.prepare(QStringLiteral("DELETE FROM documents WHERE link_id = ?"));
    q.addBindValue(linkId);
    if (!exec(q, "cannot write the offline store"))
        return false;
    QFile::remove(documentPath(file));
    return true;
}

// 0 means that no start node is known, whether none was saved or it could not be read.
int OfflineStore::startNode() const
{
    return usable() ? meta(QStringLiteral("start_node")).toInt() : 0;
}

// Comparing first spares a write when the node has not changed.
void OfflineStore::setStartNode(int nodeId)
{
    if (readyToWrite() && meta(QStringLiteral("start_node")).toInt() != nodeId)
        setMeta(QStringLiteral("start_node"), QString::number(nodeId));
}

// The meta table is left alone, so the store keeps its account and start node. Each table is
// emptied by its own commit, and the document files go only after all three have succeeded.
void OfflineStore::clear()
{
    if (!readyToWrite())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    for (const char *table : { "pages", "documents", "recent" }) {
        if (!q.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) {
            failed(q, "cannot clear the offline store");
            return;
        }
    }
    QDir(QDir(m_folder).filePath(QLatin1String(DOCUMENTS_FOLDER))).removeRecursively();
    q.finish();
    // Everything is free: giving it all back is quick.
    while (shrinkStep(1 << 20)) { }
}

int OfflineStore::freePages() const
{
    if (!usable())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next() ? q.value(0).toInt() : 0;
}

// Callers limit the count to the free pages there are. The transaction turns many single-page runs
// into one commit; on an error none of them takes effect.
bool OfflineStore::vacuum(int pages)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        return failed(q, "cannot shrink the offline store");
    // The pragma gives back one page each time the statement is stepped, and Qt steps a statement
    // without columns once: one page per run, all in one transaction.
    q.prepare(QStringLiteral("PRAGMA incremental_vacuum(1)"));
    for (int i = 0; i < pages; ++i) {
        if (!q.exec()) {
            failed(q, "cannot shrink the offline store");
            q.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        failed(q, "cannot shrink the offline store");
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

void OfflineStore::checkpoint(bool truncate)
{
    // The file shrinks when the WAL is folded in; TRUNCATE empties the WAL's file too.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // PASSIVE folds in what it can without waiting for other connections; TRUNCATE waits for them
    // up to the busy timeout. A checkpoint that does not finish loses nothing, as the frames stay
    // in the WAL for a later one.
    q.exec(truncate ? QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")
                    : QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

// True means there is more to do. With 250 free pages and steps of 100, the calls leave 150, 50
// and 0 and return true, true and false. A failure returns false too, so a loop on the result
// ends.
bool OfflineStore::shrinkStep(int maxPages)
{
    if (!readyToWrite())
        return false;
    const int free = freePages();
    if (free == 0)
        return false;
    if (!vacuum(qMin(free, maxPages)))
        return false;
    if (freePages() > 0)
        return true;
    // Folding in is left to the last step; before it, the freed pages may be gone only as far as
    // the WAL is concerned, with the file still at its old length.
    checkpoint(false);
    return false;
}

void OfflineStore::shrinkToCap()
{
    // The file itself stays within the cap at once: as many freed pages go back as it is over
    // (about the size of the page that made room); the rest goes back in shrinkStep()s, or is
    // used again by the next pages.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next())
        return;
    // Free pages are counted here, unlike in usedBytes(). With 3000 pages of 4096 bytes, no
    // documents and a cap of 12,000,000 it is 12,288,000 + 1,048,576 - 12,000,000 = 1,336,576,
    // rounded up below to 327 pages. If 500 are free, 173 stay for reuse.
    const qint64 over = q.value(0).toLongLong() * m_pageSize + walAllowance() + documentBytes() - m_capBytes;
    q.finish();
    const int free = freePages();
    if (over <= 0 || free == 0)
        return;
    if (vacuum(int(qMin<qint64>(free, (over + m_pageSize - 1) / m_pageSize))))
        checkpoint(true);
}

// Deletes in rounds until the store is below its target or nothing that may go is left. keepPage
// and keepDocument name an entry that has to survive, normally the one just written. It returns
// nothing, so a caller that has to fit asks usedBytes() afterwards, as storePage() does.
void OfflineStore::evict(std::optional<int> keepPage, bool mayEvictDocuments, std::optional<int> keepDocument)
{
    // Whatever goes, the file keeps within the cap.
    const auto shrink = qScopeGuard([this] {
        // Runs on each way out, the early return included: the contents can be within the cap
        // while the file, with its free pages, is over it.
        if (m_open)
            shrinkToCap();
    });
    if (!m_open || usedBytes() <= m_capBytes)
        return;
    // Down to a little below the cap, so that the next pages do not each start an eviction.
    const qint64 target = m_capBytes - m_capBytes / 10;
    // Each round works from an estimate and the loop measures again. The limit of eight ends it
    // even if the figures do not come down as expected.
    for (int round = 0; round < 8 && usedBytes() > target; ++round) {
        qint64 excess = usedBytes() - target;
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QList<int> pages;
        QList<std::tuple<int, QString, qint64>> documents;
        qint64 freed = 0;
        {
            // Reading forward only spares the driver from caching rows. The ids are collected
            // first, and the block closes this query before the deleting transaction begins.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT node_id, length(data) FROM pages ORDER BY used_seq ASC"))) {
                failed(q, "cannot read the offline store");
                return;
            }
            // 10,000 bytes of data at a page size of 4096 count as 10,000 / 4096 + 1 = 3 pages, or
            // 12,288 bytes. Reading stops as soon as enough rows are marked.
            while (freed < excess && q.next()) {
                const int id = q.value(0).toInt();
                if (keepPage && *keepPage == id)
                    continue;
                pages.append(id);
                // What the row takes on disk: whole database pages.
                freed += (q.value(1).toLongLong() / m_pageSize + 1) * m_pageSize;
            }
        }
        // Documents only once no page is left to go (what a row takes on disk is a guess, measured
        // again after each round), and only down to the cap.
        if (mayEvictDocuments && pages.isEmpty()) {
            // Measured against the cap itself this time. With a cap of 10,000,000 and 9,500,000 in
            // use the target of 9,000,000 is missed, but the excess is -500,000, so no document is
            // marked.
            excess = usedBytes() - m_capBytes;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT link_id, file, bytes FROM documents ORDER BY used_seq ASC"))) {
                failed(q, "cannot read the offline store");
                return;
            }
            while (freed < excess && q.next()) {
                const int id = q.value(0).toInt();
                if (keepDocument && *keepDocument == id)
                    continue;
                documents.append({ id, q.value(1).toString(), q.value(2).toLongLong() });
                freed += q.value(2).toLongLong();
            }
        }
        // Nothing that may go is left, so further rounds would change nothing.
        if (pages.isEmpty() && documents.isEmpty())
            return;

        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN"))) {
            failed(q, "cannot write the offline store");
            return;
        }
        // A round is all or nothing: after one failed delete the rest are skipped and the
        // transaction is rolled back.
        bool ok = true;
        q.prepare(QStringLiteral("DELETE FROM pages WHERE node_id = ?"));
        for (int id : pages) {
            q.addBindValue(id);
            ok = ok && exec(q, "cannot write the offline store");
        }
        q.prepare(QStringLiteral("DELETE FROM documents WHERE link_id = ?"));
        for (const auto &doc : documents) {
            q.addBindValue(std::get<0>(doc));
            ok = ok && exec(q, "cannot write the offline store");
        }
        if (!ok || !q.exec(QStringLiteral("COMMIT"))) {
            q.exec(QStringLiteral("ROLLBACK"));
            return;
        }
        q.finish();
        // The files go only after the commit, because a rollback has to leave each row with its
        // document.
        for (const auto &doc : documents) {
            QFile::remove(documentPath(std::get<1>(doc)));
        }
        qCDebug(lcOffline) << "Evicted" << pages.size() << "pages and" << documents.size() << "documents";
    }
}
