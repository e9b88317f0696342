#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

#include "services/offline/OfflineAccount.h"
#include "services/offline/OfflineSchema.h"

class QSqlError;
class QSqlQuery;

// The SQLite file of one offline store and its connection: opening it (or, read-write, making
// it), checking that it is a store of this program, this version and this account, moving a file
// that is not (or that went bad) aside and starting anew, and what every table needs of it: the
// statements' failures, the meta entries, the clock that orders uses, the last error.
//
// A file that is not a database, is damaged, or belongs to another program, another version or
// another account is moved aside (one copy, DATABASE_FILE + ".broken", and the kept documents
// go); one that cannot be opened for any other reason (locked, a full disk) is left as it is and
// stays closed. Read-only, nothing is written or moved, whatever the file holds.
class OfflineDatabase
{
public:
    enum class Access { ReadWrite, ReadOnly };

    static constexpr const char *DATABASE_FILE = "pages.sqlite";
    static constexpr const char *DOCUMENTS_FOLDER = "documents";

    // The store of the account in folder; nothing is opened before open().
    OfflineDatabase(const QString &folder, const OfflineAccount &account, Access access);
    ~OfflineDatabase();
    OfflineDatabase(const OfflineDatabase &) = delete;
    OfflineDatabase &operator=(const OfflineDatabase &) = delete;

    // Runs after each opening for writing: the first, and the new store made for a damaged one.
    void setOnOpened(std::function<void()> onOpened) { m_onOpened = std::move(onOpened); }
    bool open();
    // Usable now; a store found damaged since the last call is first moved aside and made anew.
    bool ready();
    // ready(), and open for writing.
    bool readyToWrite();

    bool isOpen() const { return m_open; }
    bool usable() const { return m_open && !m_damaged; }
    bool writable() const { return m_access == Access::ReadWrite; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connection; }
    const OfflineAccount &account() const { return m_account; }
    QString folder() const { return m_folder; }
    QString path() const;
    QString documentsFolder() const;
    int pageSize() const { return m_pageSize; }
    // Read-only, pages written under another contract are not read.
    bool pagesOfOtherContract() const { return m_otherContract; }
    const OfflineSchema::Additions &additions() const { return m_additions; }

    // The next tick of the clock that orders the uses of pages and documents and the openings of
    // recent pages, on through restarts.
    qint64 nextUse() { return ++m_lastUse; }

    QString meta(const QString &key) const;
    bool setMeta(const QString &key, const QString &value);

    // After a failed statement: the error noted, a damaged file marked to be replaced at the next
    // ready(). Always false.
    bool failed(const QSqlQuery &query, const char *what);
    bool failed(const QSqlError &error, const char *what);
    // query.exec(), or failed().
    bool exec(QSqlQuery &query, const char *what);
    // Always false.
    bool setError(const QString &message);
    QString lastError() const { return m_lastError; }
    // The last failure was the file's or the disk's (full, read-only, cannot be opened), not a
    // refusal of what was asked (a page too large) nor damage that a new store mends.
    bool storageFailed() const { return m_storageFailed; }

    // The account a store file names, without opening it for this program's use; none for a
    // file that is not a store of this program.
    static std::optional<OfflineAccount> accountIn(const QString &file);
    // Times are kept as milliseconds since the epoch, UTC.
    static qint64 toMs(const QDateTime &t);
    static QDateTime fromMs(const QVariant &v);
    // Only the user may look into the store's folders and files.
    static void keepPrivate(const QString &path);

private:
    // *replaceable: moving the file aside and starting anew would help.
    bool openDatabase(bool *replaceable);
    // A failure while opening: the error noted; *replaceable when it says the file is damaged.
    bool openFailed(const QSqlError &error, const char *what, bool *replaceable);
    // The header, the settings of the connection and the account: a store of ours to use.
    bool checkStore(QSqlDatabase &db, bool *replaceable);
    bool checkContents(QSqlDatabase &db, bool *replaceable);
    void closeDatabase();
    void moveAside();

    OfflineAccount m_account;
    QString m_folder;
    QString m_connection;
    Access m_access;
    std::function<void()> m_onOpened;
    bool m_otherContract = false;
    OfflineSchema::Additions m_additions;
    int m_pageSize = 4096;
    qint64 m_lastUse = 0;
    bool m_open = false;
    bool m_damaged = false;
    bool m_storageFailed = false;
    QString m_lastError;
};
