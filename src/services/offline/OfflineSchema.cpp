/*
 * Builds the offline store's tables and brings an existing store up to the additions it may lack.
 * create() runs in one transaction and reports failure through its error text, while upgrade()
 * treats each addition on its own and returns what the store really has. Callers choose their SQL
 * by that result, as the recent table does for its element column. The search index is delegated
 * to OfflineSearchIndex, working on the same connection by name.
 */
#include "OfflineSchema.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "services/offline/OfflineAccount.h"
#include "services/offline/OfflinePageCodec.h"
#include "services/offline/OfflineSearchIndex.h"

Q_DECLARE_LOGGING_CATEGORY(lcOffline)

bool OfflineSchema::create(QSqlDatabase &db, const OfflineAccount &account, QString *error)
{
    QSqlQuery q(db);
    // Before the first table: the file can give back what evicted pages took (shrinkStep()).
    if (!q.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"))) {
        *error = q.lastError().text();
        return false;
    }
    // BEGIN comes first so that a failure further down takes back the tables and both header
    // numbers, which SQLite also writes under the transaction. No statement says IF NOT EXISTS: a
    // database that already has one of these tables fails here and is rolled back.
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
        QStringLiteral("PRAGMA user_version=%1").arg(VERSION),
    };
    // The reason arrives as text already taken from q, because running ROLLBACK on the same query
    // replaces its last error.
    const auto rollBack = [&q, error](const QString &why) {
        q.exec(QStringLiteral("ROLLBACK"));
        *error = QStringLiteral("cannot make the offline store: %1").arg(why);
        return false;
    };
    for (const QString &s : statements) {
        if (!q.exec(s))
            return rollBack(q.lastError().text());
    }
    // The fingerprint is stored as hex because the value column holds text.
    const QList<QPair<QString, QString>> entries = {
        { QStringLiteral("server"), account.server() },
        { QStringLiteral("domain"), account.domain() },
        { QStringLiteral("user"), account.user() },
        { QStringLiteral("codec"), QString::fromLatin1(OfflinePageCodec::schemaFingerprint().toHex()) },
    };
    // Prepared once and run per entry: after each exec() Qt starts binding at the first
    // placeholder again.
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    for (const auto &[key, value] : entries) {
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec())
            return rollBack(q.lastError().text());
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        *error = QStringLiteral("cannot make the offline store: %1").arg(q.lastError().text());
        return false;
    }
    return true;
}

OfflineSchema::Additions OfflineSchema::upgrade(QSqlDatabase &db, bool writable)
{
    // Both flags start as true in the struct, so each is set from the database before it is relied
    // on.
    Additions has;
    QSqlQuery q(db);
    // The column came later; a column added with a default leaves older programs working.
    has.recentElement = false;
    if (q.exec(QStringLiteral("PRAGMA table_info(recent)"))) {
        while (q.next())
            has.recentElement = has.recentElement || q.value(1).toString() == QLatin1String("element");
    }
    // Ends the read of the table's description before the table itself is altered.
    q.finish();
    if (!has.recentElement && writable) {
        // SQLite accepts a NOT NULL column on an existing table only with a default that is not
        // null; rows already there then read as 0.
        has.recentElement = q.exec(QStringLiteral("ALTER TABLE recent ADD COLUMN element INTEGER NOT NULL DEFAULT 0"));
        if (!has.recentElement)
            qCWarning(lcOffline).noquote() << "Recent pages keep no column:" << q.lastError().text();
    }
    // The search index: tables that older programs never read, and a trigger that marks the
    // index's copy of a page removed with the page, which they set off without knowing it.
    OfflineSearchIndex index(db.connectionName());
    has.searchIndex = index.exists();
    if (!has.searchIndex && writable) {
        QString why;
        if (!OfflineSearchIndex::supported(db, &why)) {
            qCWarning(lcOffline).noquote() << "No offline search:" << why;
        } else if (q.exec(QStringLiteral("SAVEPOINT search_upgrade"))) {
            // Tables and trigger count as one addition: an index without the trigger would go on
            // finding pages that are gone from the store. The savepoints that create() opens nest
            // inside this one.
            has.searchIndex = index.create() && index.followTable(QStringLiteral("pages"), QStringLiteral("node_id"));
            q.exec(has.searchIndex ? QStringLiteral("RELEASE search_upgrade")
                                   : QStringLiteral("ROLLBACK TO search_upgrade"));
            if (!has.searchIndex) {
                // ROLLBACK TO undoes the work but leaves the savepoint open, so it still has to be
                // released.
                q.exec(QStringLiteral("RELEASE search_upgrade"));
                // The failing statement ran inside index, so the reason is there and not in q.
                qCWarning(lcOffline).noquote() << "No offline search:" << index.lastError().text();
            }
        }
    }
    return has;
}
