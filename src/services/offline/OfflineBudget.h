#pragma once

#include <QtGlobal>

#include <optional>

class OfflineDatabase;
class OfflineDocuments;
class OfflinePageTable;

// What an offline store may take on disk, and keeping it there: the database's pages, the room
// its WAL may take and the kept documents together stay within the cap. Past it, the least
// recently used pages go first, then (where allowed) the least recently used documents, until the
// store is a tenth below the cap. Evicting frees database pages at once; the file stays within
// the cap and gives back the rest in shrinkStep()s, so that no single call moves megabytes.
class OfflineBudget
{
public:
    static constexpr int SHRINK_STEP_PAGES = 128;

    OfflineBudget(OfflineDatabase &db, OfflinePageTable &pages, OfflineDocuments &documents, qint64 capBytes);

    qint64 capBytes() const { return m_capBytes; }
    void setCapBytes(qint64 bytes) { m_capBytes = qMax<qint64>(0, bytes); }
    // What is counted against the cap: the database's pages, the room its WAL may take (a tenth
    // of the cap, at most 1 MB; checkpoints keep it there) and the kept documents.
    qint64 usedBytes() const;
    // The same, counted from the files in the store's folder.
    qint64 diskBytes() const;

    // Checkpoints that keep the WAL within its room.
    void limitWal();
    // A transaction larger than the room (the search index's merges) leaves the WAL's file past
    // it until the next checkpoint: folded in and emptied at once.
    void foldWalIfOver();
    // Back within the cap: least recently used pages first (but keepPage), then, if allowed,
    // documents (but keepDocument).
    void evict(std::optional<int> keepPage, bool mayEvictDocuments, std::optional<int> keepDocument);
    // Gives back as many freed pages as the file is over the cap.
    void shrinkToCap();
    // The pages freed and not yet given back; one step gives back up to maxPages of them, true
    // while some are left.
    int freePages() const;
    bool shrinkStep(int maxPages);

private:
    qint64 walAllowance() const;
    bool vacuum(int pages);
    void checkpoint(bool truncate);

    OfflineDatabase &m_db;
    OfflinePageTable &m_pages;
    OfflineDocuments &m_documents;
    qint64 m_capBytes;
};
