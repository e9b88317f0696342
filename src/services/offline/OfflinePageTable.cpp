/*
 * Keeps encoded pages as rows of the SQL table pages, one per node id, and decodes them on the way
 * out. Writes go through the database object's exec with a message for its last error, while the
 * const readers run their queries directly and report failure as an absent, empty or zero result.
 * Both store() and page() stamp a row with the next use number, and pages() sorts by it. No
 * transaction is opened here, so grouping several calls is up to the caller.
 */
#include "OfflinePageTable.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QVariant>

#include "services/offline/OfflineDatabase.h"
#include "services/offline/OfflinePageCodec.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

Q_DECLARE_LOGGING_CATEGORY(lcOffline)

OfflinePageTable::OfflinePageTable(OfflineDatabase &db)
    : m_db(db)
{ }

bool OfflinePageTable::store(const QSharedPointer<Tree> &tree, const QDateTime &savedAt, qint64 maxBytes, int *nodeId)
{
    Treenode *node = tree ? tree->node() : nullptr;
    if (!node)
        return m_db.setError(QStringLiteral("a page without a node is not kept"));
    // Set before the size check and the write, so the caller has the id even when those fail;
    // without a node *nodeId is left untouched.
    const int id = node->id();
    *nodeId = id;
    const QByteArray blob = OfflinePageCodec::encode(tree);
    // The limit applies to the encoded form; a blob of exactly maxBytes still passes.
    if (blob.size() > maxBytes)
        return m_db.setError(
            QStringLiteral("page %1 (%2 bytes) is larger than the offline store").arg(id).arg(blob.size()));
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO pages (node_id, saved_at, used_seq, title, data)"
                             " VALUES (?, ?, ?, ?, ?)"));
    // Positional binding: the order must follow the column list above.
    q.addBindValue(id);
    q.addBindValue(OfflineDatabase::toMs(savedAt));
    q.addBindValue(m_db.nextUse());
    q.addBindValue(node->label().simplified());
    q.addBindValue(blob);
    return m_db.exec(q, "cannot write the offline store");
}

std::optional<OfflinePageTable::StoredPage> OfflinePageTable::page(int nodeId)
{
    // Tested before any row is read, so pages of another contract are refused here and not dropped
    // as undecodable.
    if (m_db.pagesOfOtherContract()) {
        m_db.setError(QStringLiteral("the pages were written by another version of the program"));
        return std::nullopt;
    }
    StoredPage stored;
    QByteArray blob;
    {
        // The inner scope ends the SELECT before the DELETE or UPDATE below runs on the same
        // connection; a read still active could hold up the write.
        QSqlQuery q(m_db.connection());
        q.prepare(QStringLiteral("SELECT saved_at, data FROM pages WHERE node_id = ?"));
        q.addBindValue(nodeId);
        if (!m_db.exec(q, "cannot read the offline store") || !q.next())
            return std::nullopt;
        stored.savedAt = OfflineDatabase::fromMs(q.value(0));
        blob = q.value(1).toByteArray();
    }
    QString error;
    stored.tree = OfflinePageCodec::decode(blob, &error);
    if (!stored.tree) {
        m_db.setError(error);
        // Opened read-only, the row stays and the page just reads as absent.
        if (!m_db.writable())
            return std::nullopt;
        qCWarning(lcOffline).noquote() << "Stored page" << nodeId << "dropped:" << error;
        remove({ nodeId });
        return std::nullopt;
    }
    if (!m_db.writable())
        return stored;
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE pages SET used_seq = ? WHERE node_id = ?"));
    q.addBindValue(m_db.nextUse());
    q.addBindValue(nodeId);
    // The result is ignored on purpose: if the stamp fails, the page is still returned and only
    // keeps its earlier place in the order of use.
    m_db.exec(q, "cannot write the offline store");
    return stored;
}

std::optional<OfflinePageTable::StoredPage> OfflinePageTable::peek(int nodeId) const
{
    if (m_db.pagesOfOtherContract())
        return std::nullopt;
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT saved_at, data FROM pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    // Members are filled in declaration order, tree then savedAt, the reverse of the column order
    // in the SELECT.
    StoredPage stored { OfflinePageCodec::decode(q.value(1).toByteArray()), OfflineDatabase::fromMs(q.value(0)) };
    if (!stored.tree)
        return std::nullopt;
    return stored;
}

// Answers from the row alone, so a page that page() refuses or cannot decode still has a date
// here.
std::optional<QDateTime> OfflinePageTable::savedAt(int nodeId) const
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT saved_at FROM pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return OfflineDatabase::fromMs(q.value(0));
}

QList<OfflinePageTable::PageInfo> OfflinePageTable::pages() const
{
    QList<PageInfo> list;
    QSqlQuery q(m_db.connection());
    // length() of a blob counts its bytes inside the database, so no page data is loaded for the
    // list.
    if (!q.exec(QStringLiteral("SELECT node_id, title, saved_at, length(data) FROM pages ORDER BY used_seq DESC")))
        return list;
    while (q.next()) {
        list.append({ q.value(0).toInt(), q.value(1).toString(), OfflineDatabase::fromMs(q.value(2)),
            q.value(3).toLongLong() });
    }
    return list;
}

int OfflinePageTable::count() const
{
    QSqlQuery q(m_db.connection());
    // A failed query also gives 0 and cannot be told from an empty table.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM pages")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool OfflinePageTable::remove(const QList<int> &nodeIds)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("DELETE FROM pages WHERE node_id = ?"));
    for (int id : nodeIds) {
        q.addBindValue(id);
        // Stops at the first failure; ids before it are already deleted unless the caller rolls
        // back. An id without a row is no failure, and an empty list succeeds.
        if (!m_db.exec(q, "cannot write the offline store"))
            return false;
    }
    return true;
}

bool OfflinePageTable::removeAll(const char *what)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("DELETE FROM pages"));
    return m_db.exec(q, what);
}
