#include "OfflineDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

#include "services/offline/OfflinePageCodec.h"

Q_DECLARE_LOGGING_CATEGORY(lcOffline)

namespace {

QString newConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("skarnel-offline-%1").arg(++counter);
}

bool isDamage(const QSqlError &error)
{
    // SQLITE_CORRUPT and SQLITE_NOTADB, with their extended codes.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

QHash<QString, QString> readMeta(QSqlQuery &q)
{
    QHash<QString, QString> meta;
    while (q.next())
        meta.insert(q.value(0).toString(), q.value(1).toString());
    return meta;
}

OfflineAccount accountOf(const QHash<QString, QString> &meta)
{
    return OfflineAccount::of(
        meta.value(QStringLiteral("server")), meta.value(QStringLiteral("domain")), meta.value(QStringLiteral("user")));
}

QString codecFingerprint()
{
    return QString::fromLatin1(OfflinePageCodec::schemaFingerprint().toHex());
}

} // namespace

OfflineDatabase::OfflineDatabase(const QString &folder, const OfflineAccount &account, Access access)
    : m_account(account)
    , m_folder(folder)
    , m_connection(newConnectionName())
    , m_access(access)
{ }

OfflineDatabase::~OfflineDatabase()
{
    closeDatabase();
}

QSqlDatabase OfflineDatabase::connection() const
{
    return QSqlDatabase::database(m_connection, false);
}

QString OfflineDatabase::path() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QLatin1String(DATABASE_FILE));
}

QString OfflineDatabase::documentsFolder() const
{
    return QDir(m_folder).filePath(QLatin1String(DOCUMENTS_FOLDER));
}

bool OfflineDatabase::setError(const QString &message)
{
    m_lastError = message;
    m_storageFailed = false;
    return false;
}

qint64 OfflineDatabase::toMs(const QDateTime &t)
{
    return t.isValid() ? t.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime OfflineDatabase::fromMs(const QVariant &v)
{
    return QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::UTC);
}

void OfflineDatabase::keepPrivate(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

std::optional<OfflineAccount> OfflineDatabase::accountIn(const QString &file)
{
    std::optional<OfflineAccount> account;
    const QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            QSqlQuery q(db);
            QHash<QString, QString> meta;
            if (q.exec(QStringLiteral("PRAGMA application_id")) && q.next()
                && q.value(0).toInt() == OfflineSchema::APPLICATION_ID
                && q.exec(QStringLiteral("SELECT key, value FROM meta")))
                meta = readMeta(q);
            account = accountOf(meta);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return account;
}

bool OfflineDatabase::open()
{
    if (!writable()) {
        if (!QFileInfo::exists(path()))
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
    closeDatabase();
    moveAside();
    return openDatabase(&replaceable);
}

bool OfflineDatabase::openFailed(const QSqlError &error, const char *what, bool *replaceable)
{
    // Only a file that is not a database, or a damaged one, may be replaced; any other failure
    // (busy, locked, read-only, out of room) says nothing about what the file holds.
    *replaceable = isDamage(error);
    setError(QStringLiteral("%1: %2").arg(QLatin1String(what), error.text()));
    m_storageFailed = !*replaceable;
    return false;
}

bool OfflineDatabase::openDatabase(bool *replaceable)
{
    *replaceable = false;
    m_open = false;
    QSqlDatabase db = connection();
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (!db.isValid())
            return setError(QStringLiteral("the SQLite driver of Qt SQL is missing"));
    }
    db.setDatabaseName(path());
    db.setConnectOptions(writable() ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                                    : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        return openFailed(db.lastError(), "cannot open the offline store", replaceable);
    if (writable())
        keepPrivate(path());
    if (!checkStore(db, replaceable))
        return false;
    m_open = true; // setMeta() needs it
    if (!checkContents(db, replaceable)) {
        m_open = false;
        return false;
    }
    m_additions = OfflineSchema::upgrade(db, writable());
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
        m_pageSize = qMax(512, q.value(0).toInt());
    q.finish();
    m_lastError.clear();
    if (writable() && m_onOpened)
        m_onOpened();
    return true;
}

bool OfflineDatabase::checkStore(QSqlDatabase &db, bool *replaceable)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return openFailed(q.lastError(), "cannot read the offline store", replaceable);
    const int applicationId = q.value(0).toInt();
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return openFailed(q.lastError(), "cannot read the offline store", replaceable);
    const int version = q.value(0).toInt();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return openFailed(q.lastError(), "cannot read the offline store", replaceable);
    const int tables = q.value(0).toInt();

    if (applicationId == 0 && version == 0 && tables == 0) {
        if (!writable())
            return setError(QStringLiteral("an empty offline store"));
        QString error;
        if (!OfflineSchema::create(db, m_account, &error))
            return setError(error);
    } else if (applicationId != OfflineSchema::APPLICATION_ID || version != OfflineSchema::VERSION) {
        *replaceable = true;
        return setError(applicationId == OfflineSchema::APPLICATION_ID
                ? QStringLiteral("an offline store of another version (%1)").arg(version)
                : QStringLiteral("a database of another program"));
    }
    if (writable()
        && (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))))
        return openFailed(q.lastError(), "cannot open the offline store", replaceable);
    // Where SQLite is built to zero every freed page (Debian's is), an eviction would write out as
    // much as it frees; the pages hold nothing secret, and the file gives them back anyway.
    q.exec(QStringLiteral("PRAGMA secure_delete=FAST"));
    // Stores made with full auto-vacuum moved every freed page at the commit that freed it, a long
    // wait on the UI thread when an eviction frees megabytes; they shrink step by step as well now.
    if (writable() && q.exec(QStringLiteral("PRAGMA auto_vacuum")) && q.next() && q.value(0).toInt() == 1) {
        q.finish();
        q.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
    }

    if (!q.exec(QStringLiteral("SELECT key, value FROM meta")))
        return openFailed(q.lastError(), "cannot read the offline store", replaceable);
    const QHash<QString, QString> stored = readMeta(q);
    q.finish();
    if (accountOf(stored) != m_account) {
        *replaceable = true;
        return setError(QStringLiteral("an offline store of another account"));
    }
    m_otherContract = stored.value(QStringLiteral("codec")) != codecFingerprint();
    return true;
}

bool OfflineDatabase::checkContents(QSqlDatabase &db, bool *replaceable)
{
    QSqlQuery q(db);
    if (m_otherContract && writable()) {
        // Written under another contract: its pages would not read back.
        m_otherContract = false;
        if (!q.exec(QStringLiteral("DELETE FROM pages")))
            return openFailed(q.lastError(), "cannot write the offline store", replaceable);
        if (!setMeta(QStringLiteral("codec"), codecFingerprint()))
            return false;
    }
    // The recent pages count their openings on the same clock: a page opened after a restart
    // must come before those opened earlier.
    if (!q.exec(QStringLiteral("SELECT (SELECT COALESCE(MAX(used_seq), 0) FROM pages),"
                               " (SELECT COALESCE(MAX(used_seq), 0) FROM documents),"
                               " (SELECT COALESCE(MAX(opened_seq), 0) FROM recent)"))
        || !q.next())
        return openFailed(q.lastError(), "cannot read the offline store", replaceable);
    m_lastUse = qMax(qMax(q.value(0).toLongLong(), q.value(1).toLongLong()), q.value(2).toLongLong());
    return true;
}

void OfflineDatabase::closeDatabase()
{
    m_open = false;
    {
        QSqlDatabase db = connection();
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

void OfflineDatabase::moveAside()
{
    const QString file = path();
    const QString aside = file + QStringLiteral(".broken");
    QFile::remove(aside);
    if (!QFile::rename(file, aside))
        QFile::remove(file);
    // A WAL left by the old file must never be applied to the new one.
    for (const char *suffix : { "-wal", "-shm", "-journal" })
        QFile::remove(file + QLatin1String(suffix));
    // Documents of the old store are no longer counted anywhere.
    QDir(documentsFolder()).removeRecursively();
    m_lastUse = 0;
}

bool OfflineDatabase::failed(const QSqlQuery &query, const char *what)
{
    return failed(query.lastError(), what);
}

bool OfflineDatabase::failed(const QSqlError &error, const char *what)
{
    setError(QStringLiteral("%1: %2").arg(QLatin1String(what), error.text()));
    qCWarning(lcOffline).noquote() << m_lastError;
    // The file went bad while open. The caller's statement still uses the connection; the next
    // use of the store starts over.
    if (isDamage(error))
        m_damaged = true;
    m_storageFailed = !m_damaged;
    return false;
}

bool OfflineDatabase::exec(QSqlQuery &query, const char *what)
{
    return query.exec() || failed(query, what);
}

QString OfflineDatabase::meta(const QString &key) const
{
    if (!m_open)
        return QString();
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

bool OfflineDatabase::setMeta(const QString &key, const QString &value)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    return exec(q, "cannot write the offline store");
}

bool OfflineDatabase::readyToWrite()
{
    if (!writable())
        return setError(QStringLiteral("the offline store is open read-only"));
    return ready();
}

bool OfflineDatabase::ready()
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
