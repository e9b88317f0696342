#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

#include "services/offline/OfflineSearchHit.h"
#include "services/offline/OfflineSearchTexts.h"

class QSqlDatabase;
class Tree;

// The full-text index of the stored pages, for searching them without the server: SQLite's FTS5
// with its trigram tokenizer, in the offline store's own database (so it belongs to the store's
// account, and counts against its cap).
//
// What it finds is what the server's search finds on the same pages: the text as a whole, letter
// case ignored, anywhere in the plain label ("text"), the plain info text ("info"), or either
// ("both") of the page's own node, of its tiles or columns, and of its columns' bullet lines. Each
// hit names the stored page that shows it and the column it is in, so that the page can open
// there. Hits come most recently saved page first, each page's in the order it shows them, and
// a node that two stored pages show comes once (as a column of its parent page, where it is one).
//
// Small for what it finds: a page is one row of the index, its trigrams kept without positions
// (detail=none), and its plain texts once, compressed (OfflineSearchTexts). The trigrams find the
// pages that may hold the text, their texts decide and say where; a text of fewer than three
// characters has no trigram, and the texts of all pages are looked through.
//
// Its tables are OfflineSearchSchema's; this class writes and keeps them, a search is an
// OfflineSearchQuery. A page taken out of the index needs its texts to take its trigrams out:
// removePage() and purge() do that; followTable() makes a table's deletions mark its pages as
// removed (never found again) for the next purge().
//
// Works on an open connection of the caller's; never throws; used on the UI thread only.
class OfflineSearchIndex
{
public:
    enum class Type { Text, Info, Both };
    using Kind = OfflineSearchTexts::Kind;

    static constexpr int MAX_HITS = 200;

    using Hit = OfflineSearchHit;

    // "text", "info" or "both"; anything else is no type.
    static std::optional<Type> typeOf(const QString &name);
    static QString nameOf(Type type);

    // Whether SQLite has FTS5 with the trigram tokenizer on this connection (it is the system's
    // SQLite under Qt's driver on Debian); why not, if not.
    static bool supported(QSqlDatabase &db, QString *why = nullptr);

    explicit OfflineSearchIndex(const QString &connectionName);

    // The tables are there.
    bool exists() const;
    // Makes the tables (none may be there yet); in the caller's transaction if one is open.
    bool create();
    // Deleting a row of table marks the page keyed by its keyColumn as removed.
    bool followTable(const QString &table, const QString &keyColumn);

    // Indexes the page under its node's id, replacing what was indexed for it before.
    bool indexPage(const Tree &tree, const QDateTime &savedAt);
    bool removePage(int nodeId);
    // Takes up to maxPages of the pages marked as removed out (all, when none is left but them);
    // false when that failed.
    bool purge(int maxPages = std::numeric_limits<int>::max());
    // How many of them there are.
    int removedCount() const;
    // Merges some of the index's segments, writing about pages of its pages (a few milliseconds),
    // which gives back the room of pages taken out. True when it merged something (there may be
    // more).
    static constexpr int MERGE_STEP_PAGES = 32;
    bool mergeStep(int pages = MERGE_STEP_PAGES);
    // Up to limit keys of table's rows (keyColumn: a page's node id) that the index does not hold.
    QList<int> missing(const QString &table, const QString &keyColumn, int limit) const;
    bool hasPage(int nodeId) const;
    int pageCount() const;
    // Everything goes, at once (no page by page deletion).
    bool clear();

    // At most limit hits for text (its blanks around it ignored); none for a text of blanks, nor
    // for one of several lines (every label and info text is one line).
    QList<Hit> search(const QString &text, Type type, int limit = MAX_HITS) const;

    // The failure of the last call that failed.
    QSqlError lastError() const { return m_error; }

private:
    bool exec(const QString &sql) const;
    bool fail(const QSqlError &error) const;
    QSqlDatabase database() const;
    // Takes the page out of the index and the tables.
    bool remove(qint64 nodeId);
    // Adds the page's texts to the index, or takes them out.
    bool index(qint64 nodeId, const QByteArray &labels, const QByteArray &infos, bool remove);
    // work() in a savepoint of its own, rolled back when it fails.
    bool inSavepoint(const char *name, const std::function<bool()> &work);

    QString m_connection;
    mutable QSqlError m_error;
};
