#pragma once

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <optional>

#include "services/offline/OfflineAccount.h"
#include "services/offline/OfflineBudget.h"
#include "services/offline/OfflineDatabase.h"
#include "services/offline/OfflineDocuments.h"
#include "services/offline/OfflinePageTable.h"
#include "services/offline/OfflineRecentTable.h"
#include "services/offline/OfflineSearchIndex.h"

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
// The stored pages can be searched as the server's pages are (OfflineSearchIndex, in the same
// file and within the same cap); a store from before the index gets it when it is first opened
// for writing, and its pages are indexed in idleStep()s. What the index holds of an evicted or
// dropped page is never found again, and goes (with its room) in idleStep()s too: until then it
// counts against the cap, so that an eviction may leave the store a little further below it.
//
// The façade of the parts that do the work: OfflineDatabase (the file: opening, checks, moving
// aside), OfflineSchema (its tables and versions), OfflinePageTable, OfflineRecentTable,
// OfflineDocuments, OfflineBudget (the cap, the WAL, eviction) and OfflineSearchIndex.
//
// Used on the UI thread only.
class OfflineStore
{
public:
    using Access = OfflineDatabase::Access;

    static constexpr qint64 DEFAULT_CAP_BYTES = 50LL * 1000 * 1000;
    static constexpr int RECENT_LIMIT = OfflineRecentTable::LIMIT;
    static constexpr const char *DATABASE_FILE = OfflineDatabase::DATABASE_FILE;
    static constexpr const char *DOCUMENTS_FOLDER = OfflineDatabase::DOCUMENTS_FOLDER;

    using StoredPage = OfflinePageTable::StoredPage;
    using PageInfo = OfflinePageTable::PageInfo;
    using RecentPage = OfflineRecentTable::RecentPage;
    using DocumentInfo = OfflineDocuments::DocumentInfo;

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

    bool isOpen() const { return m_db.isOpen(); }
    QString lastError() const { return m_db.lastError(); }
    // The last failure was the file's or the disk's (see OfflineDatabase::storageFailed).
    bool storageFailed() const { return m_db.storageFailed(); }
    const OfflineAccount &account() const { return m_db.account(); }
    QString folder() const { return m_db.folder(); }
    QString databasePath() const { return m_db.path(); }

    qint64 capBytes() const { return m_budget.capBytes(); }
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
    static constexpr int SHRINK_STEP_PAGES = OfflineBudget::SHRINK_STEP_PAGES;
    int freePages() const;
    bool shrinkStep(int maxPages = SHRINK_STEP_PAGES);

    // The stored pages that hold text (its blanks around it ignored) in their labels, info texts
    // or both, as the server's search finds it; most recently saved first. Empty without an index
    // (a read-only store from before it, an SQLite without FTS5).
    bool searchable() const;
    QList<OfflineSearchIndex::Hit> search(
        const QString &text, OfflineSearchIndex::Type type, int limit = OfflineSearchIndex::MAX_HITS) const;
    // Stored pages the index does not hold yet (a store from before it).
    int pagesToIndex() const;
    // The work the store does between events, a little at a time: pages indexed, the index's room
    // of removed pages and freed pages given back. True while there is more.
    static constexpr int INDEX_STEP_PAGES = 8;
    static constexpr int PURGE_STEP_PAGES = 8;
    bool idleStep();
    bool hasIdleWork() const;

private:
    // Within the cap after each opening for writing.
    void opened();
    // Back within the cap, kept documents (but keepDocument) let go only when no page is left.
    void evictWithDocuments(std::optional<int> keepDocument);
    // The search index's failure, for the store's error and damage checks.
    void searchFailed(const char *what);
    // The index takes out up to maxPages of the pages that went; true while more are left.
    bool purgeSearch(int maxPages);

    OfflineDatabase m_db;
    OfflinePageTable m_pages;
    OfflineRecentTable m_recent;
    OfflineDocuments m_documents;
    OfflineBudget m_budget;
    OfflineSearchIndex m_search;
    // Written since the index's segments were last merged.
    bool m_mergeDue = true;
};
