/*
 * Runs one account's offline store: it asks m_db whether the database can be used, hands the work
 * to the parts for pages, recent pages, documents, budget and search, and keeps the order between
 * them. After a page or document is added, the budget evicts towards the cap; pages that go leave
 * text in the search index, which purgeSearch() takes out. Slower upkeep is left to idleStep(),
 * with m_mergeDue remembering between calls that the index is due for merging. A call that m_db
 * turns down gives an empty result or does nothing.
 */
#include "OfflineStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStandardPaths>

#include <limits>

#include "services/valueObjects/Tree.h"

Q_LOGGING_CATEGORY(lcOffline, "skarnel.offline", QtInfoMsg)

namespace {

// The organisation and application names the app runs under (main.cpp).
const char *const APP_ORGANISATION = "Skarnel";
const char *const APP_NAME = "Skarnel mobile";

QString folderOf(const QString &root, const OfflineAccount &account)
{
    return account.isValid() ? QDir(root).filePath(account.folderName()) : QString();
}

} // namespace

OfflineStore::OfflineStore(const QString &root, const OfflineAccount &account, qint64 capBytes, Access access)
    : m_db(folderOf(root, account), account, access)
    , m_pages(m_db)
    , m_recent(m_db)
    , m_documents(m_db)
    , m_budget(m_db, m_pages, m_documents, capBytes)
    , m_search(m_db.connectionName())
{
    if (!account.isValid()) {
        m_db.setError(QStringLiteral("no offline store without a server and a user"));
        return;
    }
    // Set before open(), so that it is in place should the opening succeed at once. The parts it
    // uses are already made, as the constructor's body runs after all members.
    m_db.setOnOpened([this] { opened(); });
    m_db.open();
}

OfflineStore::~OfflineStore() = default;

void OfflineStore::opened()
{
    m_budget.limitWal();
    evictWithDocuments(std::nullopt);
}

QString OfflineStore::defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QString::fromLatin1(APP_ORGANISATION) + QLatin1Char('/') + QString::fromLatin1(APP_NAME)
            + QStringLiteral("/offline"));
}

bool OfflineStore::remove(const QString &root, const OfflineAccount &account)
{
    // Checked before anything is deleted: the folder name of an invalid account must not decide
    // what removeRecursively() gets. A folder that does not exist counts as removed.
    if (!account.isValid())
        return false;
    QDir dir(QDir(root).filePath(account.folderName()));
    return !dir.exists() || dir.removeRecursively();
}

QList<OfflineAccount> OfflineStore::accounts(const QString &root)
{
    QList<OfflineAccount> found;
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        const QString file = QDir(root).filePath(folder + QLatin1Char('/') + QLatin1String(DATABASE_FILE));
        if (!QFileInfo::exists(file))
            continue;
        const std::optional<OfflineAccount> a = OfflineDatabase::accountIn(file);
        // The account read from the database must lead back to the same folder name. A folder that
        // was copied or renamed is left out, since opening its account would go to another folder.
        if (a && a->isValid() && a->folderName() == folder)
            found.append(*a);
    }
    return found;
}

void OfflineStore::setCapBytes(qint64 bytes)
{
    m_budget.setCapBytes(bytes);
    if (!m_db.readyToWrite())
        return;
    m_budget.limitWal();
    evictWithDocuments(std::nullopt);
}

qint64 OfflineStore::usedBytes() const
{
    return m_budget.usedBytes();
}

qint64 OfflineStore::diskBytes() const
{
    return m_budget.diskBytes();
}

bool OfflineStore::storePage(const QSharedPointer<Tree> &tree, const QDateTime &savedAt)
{
    if (!m_db.readyToWrite())
        return false;
    int id = 0;
    if (!m_pages.store(tree, savedAt, m_budget.capBytes(), &id))
        return false;
    // Indexed before the budget is looked at, so that the index counts against the cap too.
    if (m_db.additions().searchIndex) {
        // A page that cannot be indexed is still stored: the failure is noted and the method goes
        // on.
        if (!m_search.indexPage(*tree, savedAt))
            searchFailed("cannot index the page");
        m_mergeDue = true;
    }
    // Browsing never pushes out what the user chose to keep: a page that fits only by dropping
    // kept documents is not stored.
    m_budget.evict(id, false, std::nullopt);
    // A guard, so that both ways out fold the log, and only after the removal below has been done.
    const auto wal = qScopeGuard([this] { m_budget.foldWalIfOver(); });
    // Documents were not up for eviction: with a cap of 100 MB and 98 MB of them, a page of 5 MB
    // leaves at least 103 MB in use and is taken out again.
    if (m_budget.usedBytes() > m_budget.capBytes()) {
        m_pages.remove({ id });
        purgeSearch(1);
        m_budget.shrinkToCap();
        return m_db.setError(QStringLiteral("the offline store is full of kept documents"));
    }
    return true;
}

std::optional<OfflineStore::StoredPage> OfflineStore::page(int nodeId)
{
    if (!m_db.ready())
        return std::nullopt;
    return m_pages.page(nodeId);
}

bool OfflineStore::hasPage(int nodeId) const
{
    return savedAt(nodeId).has_value();
}

std::optional<QDateTime> OfflineStore::savedAt(int nodeId) const
{
    if (!m_db.usable())
        return std::nullopt;
    return m_pages.savedAt(nodeId);
}

QList<OfflineStore::PageInfo> OfflineStore::pages() const
{
    return m_db.usable() ? m_pages.pages() : QList<PageInfo>();
}

int OfflineStore::pageCount() const
{
    return m_db.usable() ? m_pages.count() : 0;
}

void OfflineStore::addRecent(
    int nodeId, const QString &label, const QString &path, const QDateTime &openedAt, int element)
{
    if (m_db.readyToWrite())
        m_recent.add(nodeId, label, path, openedAt, element);
}

void OfflineStore::setRecentElement(int nodeId, int element)
{
    if (m_db.additions().recentElement && m_db.readyToWrite())
        m_recent.setElement(nodeId, element);
}

QList<OfflineStore::RecentPage> OfflineStore::recentPages() const
{
    return m_db.usable() ? m_recent.pages() : QList<RecentPage>();
}

void OfflineStore::clearRecent()
{
    if (m_db.readyToWrite())
        m_recent.removeAll("cannot write the offline store");
}

bool OfflineStore::keepDocument(
    int linkId, const QString &label, const QString &downloadedFile, const QDateTime &savedAt)
{
    if (!m_db.readyToWrite() || !m_documents.keep(linkId, label, downloadedFile, savedAt, m_budget.capBytes()))
        return false;
    // The new document's id goes along so that eviction can spare the document just kept.
    evictWithDocuments(linkId);
    return true;
}

QString OfflineStore::documentFile(int linkId)
{
    return m_db.ready() ? m_documents.file(linkId) : QString();
}

QList<OfflineStore::DocumentInfo> OfflineStore::documents() const
{
    return m_db.usable() ? m_documents.list() : QList<DocumentInfo>();
}

bool OfflineStore::removeDocument(int linkId)
{
    return m_documents.remove(linkId);
}

int OfflineStore::startNode() const
{
    return m_db.usable() ? m_db.meta(QStringLiteral("start_node")).toInt() : 0;
}

void OfflineStore::setStartNode(int nodeId)
{
    // Written only on a change. No stored value reads as 0, so setting 0 on a new store writes
    // nothing.
    if (m_db.readyToWrite() && m_db.meta(QStringLiteral("start_node")).toInt() != nodeId)
        m_db.setMeta(QStringLiteral("start_node"), QString::number(nodeId));
}

void OfflineStore::clear()
{
    if (!m_db.readyToWrite())
        return;
    const char *what = "cannot clear the offline store";
    // The index goes at once, not page by page as the pages' trigger would have it.
    if (m_db.additions().searchIndex && !m_search.clear())
        searchFailed(what);
    // Stops at the first failure, and the files go only after the rows: if document rows stay,
    // their files stay with them.
    if (!m_pages.removeAll(what) || !m_documents.removeAllRows(what) || !m_recent.removeAll(what))
        return;
    m_documents.removeAllFiles();
    // Everything is free: giving it all back is quick.
    while (shrinkStep(1 << 20)) { }
}

int OfflineStore::freePages() const
{
    return m_budget.freePages();
}

bool OfflineStore::shrinkStep(int maxPages)
{
    return m_db.readyToWrite() && m_budget.shrinkStep(maxPages);
}

void OfflineStore::evictWithDocuments(std::optional<int> keepDocument)
{
    // Pages first, and what the index held of them, before a kept document is let go for room.
    m_budget.evict(std::nullopt, false, std::nullopt);
    // All of it, not a few pages as in idleStep(): index text left behind would still count
    // against the cap, and the next pass could drop kept documents for it.
    purgeSearch(std::numeric_limits<int>::max());
    m_budget.evict(std::nullopt, true, keepDocument);
}

// Passes the index's error on to m_db. The callers carry on after it, since pages can be stored
// and opened without the index.
void OfflineStore::searchFailed(const char *what)
{
    m_db.failed(m_search.lastError(), what);
}

bool OfflineStore::purgeSearch(int maxPages)
{
    if (!m_db.additions().searchIndex || !m_db.writable())
        return false;
    // Counted before the purge, so that the result tells whether more is left: 5 removed pages and
    // a maxPages of 3 give true, 3 and 3 give false.
    const int removed = m_search.removedCount();
    if (removed == 0)
        return false;
    if (!m_search.purge(maxPages))
        searchFailed("cannot update the search index");
    m_mergeDue = true;
    return removed > maxPages;
}

bool OfflineStore::searchable() const
{
    return m_db.usable() && m_db.additions().searchIndex;
}

QList<OfflineSearchIndex::Hit> OfflineStore::search(const QString &text, OfflineSearchIndex::Type type, int limit) const
{
    return searchable() ? m_search.search(text, type, limit) : QList<OfflineSearchIndex::Hit>();
}

int OfflineStore::pagesToIndex() const
{
    return searchable() ? int(m_search.missing(QStringLiteral("pages"), QStringLiteral("node_id"), 1 << 30).size()) : 0;
}

// One small portion of upkeep, in the order purge, index, merge, shrink; true asks for another
// call. A stage with more to do returns at once, so a later one has to wait for those before it.
bool OfflineStore::idleStep()
{
    if (!m_db.readyToWrite())
        return false;
    if (m_db.additions().searchIndex) {
        // The index's copies of pages that went (each takes about a millisecond), a few at a time.
        if (purgeSearch(PURGE_STEP_PAGES)) {
            m_budget.foldWalIfOver();
            return true;
        }
        // The pages a store from before the index holds, a few at a time.
        const QList<int> missing
            = m_search.missing(QStringLiteral("pages"), QStringLiteral("node_id"), INDEX_STEP_PAGES + 1);
        for (qsizetype i = 0; i < qMin<qsizetype>(missing.size(), INDEX_STEP_PAGES); ++i) {
            const std::optional<StoredPage> page = m_pages.peek(missing.at(i));
            // A page that does not read would be dropped when opened: it is dropped now.
            if (!page)
                m_pages.remove({ missing.at(i) });
            else if (!m_search.indexPage(*page->tree, page->savedAt))
                searchFailed("cannot index the page");
        }
        if (!missing.isEmpty()) {
            // The texts just indexed take room, so the cap is looked at again; only pages may go
            // for it, not documents. What the index holds of them is left to the next call, which
            // returning true asks for.
            m_budget.evict(std::nullopt, false, std::nullopt);
            m_budget.foldWalIfOver();
            m_mergeDue = true;
            return true;
        }
        if (m_mergeDue) {
            m_mergeDue = m_search.mergeStep();
            m_budget.foldWalIfOver();
            if (m_mergeDue)
                return true;
        }
    }
    // Last, because purging and merging can leave more free pages to give back.
    return m_budget.shrinkStep(SHRINK_STEP_PAGES);
}

// Asks what idleStep() would find to do, without doing it. A limit of 1 is enough for missing(),
// as it only matters whether there is a page at all.
bool OfflineStore::hasIdleWork() const
{
    if (!m_db.usable() || !m_db.writable())
        return false;
    return freePages() > 0 || (m_db.additions().searchIndex && m_mergeDue)
        || (m_db.additions().searchIndex
            && (m_search.removedCount() > 0
                || !m_search.missing(QStringLiteral("pages"), QStringLiteral("node_id"), 1).isEmpty()));
}
