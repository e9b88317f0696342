#include "OfflineBudget.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVariant>

#include "services/offline/OfflineDatabase.h"
#include "services/offline/OfflineDocuments.h"
#include "services/offline/OfflinePageTable.h"

Q_DECLARE_LOGGING_CATEGORY(lcOffline)

OfflineBudget::OfflineBudget(OfflineDatabase &db, OfflinePageTable &pages, OfflineDocuments &documents, qint64 capBytes)
    : m_db(db)
    , m_pages(pages)
    , m_documents(documents)
    , m_capBytes(qMax<qint64>(0, capBytes))
{ }

qint64 OfflineBudget::walAllowance() const
{
    return qBound(qint64(8) * m_db.pageSize(), m_capBytes / 10, qint64(1024 * 1024));
}

void OfflineBudget::limitWal()
{
    // Checkpoints fold the WAL into the file once it holds half the allowance (a frame is a page
    // and its header), leaving room for the transaction that passes that mark; and cut it back.
    QSqlQuery q(m_db.connection());
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1")
               .arg(qMax<qint64>(1, walAllowance() / 2 / (m_db.pageSize() + 24))));
    q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(walAllowance()));
}

void OfflineBudget::foldWalIfOver()
{
    if (QFileInfo(m_db.path() + QStringLiteral("-wal")).size() > walAllowance())
        checkpoint(true);
}

qint64 OfflineBudget::usedBytes() const
{
    if (!m_db.usable())
        return 0;
    QSqlQuery q(m_db.connection());
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next())
        return 0;
    const qint64 pages = q.value(0).toLongLong();
    // The database as it is once the WAL is folded in and its freed pages are given back, the
    // room the WAL may take, the documents.
    return (pages - freePages()) * m_db.pageSize() + walAllowance() + m_documents.bytes();
}

qint64 OfflineBudget::diskBytes() const
{
    qint64 total = 0;
    const QString file = m_db.path();
    for (const QString &f : { file, file + QStringLiteral("-wal") })
        total += QFileInfo(f).size();
    const QDir docs(m_db.documentsFolder());
    for (const QFileInfo &info : docs.entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

int OfflineBudget::freePages() const
{
    if (!m_db.usable())
        return 0;
    QSqlQuery q(m_db.connection());
    return q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next() ? q.value(0).toInt() : 0;
}

bool OfflineBudget::vacuum(int pages)
{
    QSqlQuery q(m_db.connection());
    if (!q.exec(QStringLiteral("BEGIN")))
        return m_db.failed(q, "cannot shrink the offline store");
    // The pragma gives back one page each time the statement is stepped, and Qt steps a statement
    // without columns once: one page per run, all in one transaction.
    q.prepare(QStringLiteral("PRAGMA incremental_vacuum(1)"));
    for (int i = 0; i < pages; ++i) {
        if (!q.exec()) {
            m_db.failed(q, "cannot shrink the offline store");
            q.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        m_db.failed(q, "cannot shrink the offline store");
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

void OfflineBudget::checkpoint(bool truncate)
{
    // The file shrinks when the WAL is folded in; TRUNCATE empties the WAL's file too.
    QSqlQuery q(m_db.connection());
    q.exec(truncate ? QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")
                    : QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

bool OfflineBudget::shrinkStep(int maxPages)
{
    const int free = freePages();
    if (free == 0)
        return false;
    if (!vacuum(qMin(free, maxPages)))
        return false;
    if (freePages() > 0)
        return true;
    checkpoint(false);
    return false;
}

void OfflineBudget::shrinkToCap()
{
    // The file itself stays within the cap at once: as many freed pages go back as it is over
    // (about the size of the page that made room); the rest goes back in shrinkStep()s, or is
    // used again by the next pages.
    QSqlQuery q(m_db.connection());
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next())
        return;
    const int pageSize = m_db.pageSize();
    const qint64 over = q.value(0).toLongLong() * pageSize + walAllowance() + m_documents.bytes() - m_capBytes;
    q.finish();
    const int free = freePages();
    if (over <= 0 || free == 0)
        return;
    if (vacuum(int(qMin<qint64>(free, (over + pageSize - 1) / pageSize))))
        checkpoint(true);
}

void OfflineBudget::evict(std::optional<int> keepPage, bool mayEvictDocuments, std::optional<int> keepDocument)
{
    // Whatever goes, the file keeps within the cap.
    const auto shrink = qScopeGuard([this] {
        if (m_db.isOpen())
            shrinkToCap();
    });
    if (!m_db.isOpen() || usedBytes() <= m_capBytes)
        return;
    const int pageSize = m_db.pageSize();
    // Down to a little below the cap, so that the next pages do not each start an eviction.
    const qint64 target = m_capBytes - m_capBytes / 10;
    for (int round = 0; round < 8 && usedBytes() > target; ++round) {
        qint64 excess = usedBytes() - target;
        QList<int> pages;
        QList<OfflineDocuments::Row> documents;
        qint64 freed = 0;
        {
            QSqlQuery q(m_db.connection());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT node_id, length(data) FROM pages ORDER BY used_seq ASC"))) {
                m_db.failed(q, "cannot read the offline store");
                return;
            }
            while (freed < excess && q.next()) {
                const int id = q.value(0).toInt();
                if (keepPage && *keepPage == id)
                    continue;
                pages.append(id);
                // What the row takes on disk: whole database pages.
                freed += (q.value(1).toLongLong() / pageSize + 1) * pageSize;
            }
        }
        // Documents only once no page is left to go (what a row takes on disk is a guess, measured
        // again after each round), and only down to the cap.
        if (mayEvictDocuments && pages.isEmpty()) {
            excess = usedBytes() - m_capBytes;
            QSqlQuery q(m_db.connection());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT link_id, file, bytes FROM documents ORDER BY used_seq ASC"))) {
                m_db.failed(q, "cannot read the offline store");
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
        if (pages.isEmpty() && documents.isEmpty())
            return;

        QSqlQuery q(m_db.connection());
        if (!q.exec(QStringLiteral("BEGIN"))) {
            m_db.failed(q, "cannot write the offline store");
            return;
        }
        if (!m_pages.remove(pages) || !m_documents.removeRows(documents) || !q.exec(QStringLiteral("COMMIT"))) {
            q.exec(QStringLiteral("ROLLBACK"));
            return;
        }
        q.finish();
        m_documents.removeFiles(documents);
        qCDebug(lcOffline) << "Evicted" << pages.size() << "pages and" << documents.size() << "documents";
    }
}
