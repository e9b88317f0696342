#pragma once

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <optional>

#include "services/offline/OfflineAccount.h"

class QSqlDatabase;
class QSqlQuery;
class Tree;

// The pages one user has seen on one server, kept for reading them without the network: an SQLite
// database (WAL) in the account's own folder below the root, next to the documents the user chose
// to keep offline. Pages are kept in OfflinePageCodec's form, keyed by the node id the server sent.
//
// Bounded by bytes on disk: the database, the room its WAL may take and the kept documents
// together stay within the cap. When a new page or document passes it, the least recently used
// pages go first, then the least recently used documents, until the store is a tenth below the
// cap; the file stays within the cap and gives back the rest of the room in shrinkStep()s.
// Browsing never pushes out a kept document; a page or document larger than the whole cap is not
// kept.
//
// It holds no password and no session id: the account names the server without user information
// or query, and documents are kept under their id, never under the URL they were fetched from.
//
// A store file that is not a database, is damaged, or belongs to another program, another version
// or another account is moved aside (one copy, "pages.sqlite.broken") and a new store made; a
// damaged page is dropped when read. A store that cannot be opened for any other reason (locked
// by another program, a full disk) is left as it is and stays closed. Nothing here throws or
// crashes on a bad file.
//
// Read-only, a store is only looked at (the command-line client for support staff): nothing is
// written, evicted, dropped or moved aside, whatever the file holds.
//
// Used on the UI thread only.
class OfflineStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    static constexpr qint64 DEFAULT_CAP_BYTES = 50LL * 1000 * 1000;
    static constexpr int RECENT_LIMIT = 20;
    static constexpr const char *DATABASE_FILE = "pages.sqlite";
    static constexpr const char *DOCUMENTS_FOLDER = "documents";

    struct StoredPage
    {
        QSharedPointer<Tree> tree;
        QDateTime savedAt;
    };
    struct PageInfo
    {
        int nodeId = 0;
        QString title;
        QDateTime savedAt;
        qint64 bytes = 0;
    };
    struct RecentPage
    {
        int nodeId = 0;
        QString label;
        QString path; // the plain labels above the page, joined by "|"
        QDateTime openedAt;
        int element = 0; // the column in view when the user was last there
    };
    struct DocumentInfo
    {
        int linkId = 0;
        QString label;
        QString filePath;
        qint64 bytes = 0;
        QDateTime savedAt;
    };

    // Opens (or, read-write, makes) the store of the account below root; see isOpen().
    OfflineStore(const QString &root, const OfflineAccount &account, qint64 capBytes = DEFAULT_CAP_BYTES,
        Access access = Access::ReadWrite);
    ~OfflineStore();
    OfflineStore(const OfflineStore &) = delete;
    OfflineStore &operator=(const OfflineStore &) = delete;

    // Where the app keeps its stores: the app's cache location. The command-line client looks in
    // the same place.
    static QString defaultRoot();
    // Removes the account's store and documents from disk; a store open on it must be gone first.
    static bool remove(const QString &root, const OfflineAccount &account);
    // The accounts that have a store below root, as their stores name them.
    static QList<OfflineAccount> accounts(const QString &root);

    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    const OfflineAccount &account() const { return m_account; }
    QString folder() const { return m_folder; }
    QString databasePath() const;

    qint64 capBytes() const { return m_capBytes; }
    // Lowering the cap evicts at once.
    void setCapBytes(qint64 bytes);
    // What is counted against the cap: the database's pages, the room its WAL may take (a tenth
    // of the cap, at most 1 MB; checkpoints keep it there) and the kept documents.
    qint64 usedBytes() const;
    // The same, counted from the files in the store's folder.
    qint64 diskBytes() const;

    // Keeps the page under its node's id, replacing an earlier copy. False (and lastError) for a
    // page without a node, larger than the cap, or when the store is not usable.
    bool storePage(const QSharedPointer<Tree> &tree, const QDateTime &savedAt = QDateTime::currentDateTimeUtc());
    // The stored page, decoded afresh (its styles registered); counts as a use. A damaged page is
    // dropped and reads as absent.
    std::optional<StoredPage> page(int nodeId);
    bool hasPage(int nodeId) const;
    std::optional<QDateTime> savedAt(int nodeId) const;
    // Most recently used first.
    QList<PageInfo> pages() const;
    int pageCount() const;

    // The page was opened: it goes to the front of the recent pages; only the newest
    // RECENT_LIMIT are kept.
    void addRecent(int nodeId, const QString &label, const QString &path,
        const QDateTime &openedAt = QDateTime::currentDateTimeUtc(), int element = 0);
    // The user brought column element of a recent page into view.
    void setRecentElement(int nodeId, int element);
    // Newest first.
    QList<RecentPage> recentPages() const;
    void clearRecent();

    // Moves the downloaded file into the store as the document linkId (label: its file name as the
    // server gives it). False when it is larger than the cap or cannot be moved; the file then stays.
    bool keepDocument(int linkId, const QString &label, const QString &downloadedFile,
        const QDateTime &savedAt = QDateTime::currentDateTimeUtc());
    // The kept file, or "" (counts as a use).
    QString documentFile(int linkId);
    QList<DocumentInfo> documents() const;
    bool removeDocument(int linkId);

    // The logged-on user's start node, remembered for an offline start (0: not known).
    int startNode() const;
    void setStartNode(int nodeId);

    // Removes every page, document and recent entry of this store.
    void clear();

    // Evicting frees database pages at once; the file gives them back in steps, so that no single
    // call moves megabytes (the file stays within the cap meanwhile). The pages freed and not yet
    // given back; one step gives back up to maxPages of them, true while some are left.
    static constexpr int SHRINK_STEP_PAGES = 128;
    int freePages() const;
    bool shrinkStep(int maxPages = SHRINK_STEP_PAGES);

private:
    bool open();
    // *replaceable: moving the file aside and starting anew would help.
    bool openDatabase(bool *replaceable);
    // Usable now; a store found damaged since the last call is first moved aside and made anew.
    bool ready();
    // ready(), and open for writing.
    bool readyToWrite();
    bool writable() const { return m_access == Access::ReadWrite; }
    bool usable() const { return m_open && !m_damaged; }
    bool createSchema(QSqlDatabase &db);
    void closeDatabase();
    void moveAside();
    // After a failed statement: a damaged file is moved aside and a new store made.
    bool failed(const QSqlQuery &query, const char *what);
    bool exec(QSqlQuery &query, const char *what);
    QString meta(const QString &key) const;
    bool setMeta(const QString &key, const QString &value);
    qint64 nextUse();
    bool vacuum(int pages);
    void checkpoint(bool truncate);
    // Gives back as many freed pages as the file is over the cap.
    void shrinkToCap();
    qint64 walAllowance() const;
    qint64 documentBytes() const;
    void limitWal();
    // Back within the cap: least recently used pages first, then (if allowed) documents.
    void evict(std::optional<int> keepPage, bool mayEvictDocuments, std::optional<int> keepDocument);
    bool setError(const QString &message);
    QString documentPath(const QString &fileName) const;
    static QString documentFileName(int linkId, const QString &label);

    QString m_root;
    OfflineAccount m_account;
    QString m_folder;
    QString m_connection;
    qint64 m_capBytes;
    Access m_access;
    // Read-only, pages written under another contract are not read.
    bool m_otherContract = false;
    // Stores made before the recent pages kept their column have no such column; read-only, they
    // read as column 0.
    bool m_recentElements = true;
    int m_pageSize = 4096;
    qint64 m_lastUse = 0;
    bool m_open = false;
    bool m_damaged = false;
    QString m_lastError;
};
