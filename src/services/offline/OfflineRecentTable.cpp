/*
 * Keeps the list of recently opened pages in the table recent, one row per node id. Writes go
 * through m_db.exec() on the store's connection, and the additions found there decide whether the
 * SQL names the element column. add() writes and then trims, so the table stays at LIMIT rows.
 */
#include "OfflineRecentTable.h"

#include <QSqlQuery>
#include <QVariant>

#include "services/offline/OfflineDatabase.h"

OfflineRecentTable::OfflineRecentTable(OfflineDatabase &db)
    : m_db(db)
{ }

void OfflineRecentTable::add(
    int nodeId, const QString &label, const QString &path, const QDateTime &openedAt, int element)
{
    const bool elements = m_db.additions().recentElement;
    QSqlQuery q(m_db.connection());
    // node_id is the primary key, so opening a page again replaces its row instead of adding a
    // second one.
    q.prepare(elements
            ? QStringLiteral("INSERT OR REPLACE INTO recent (node_id, opened_seq, opened_at, label, path, element)"
                             " VALUES (?, ?, ?, ?, ?, ?)")
            : QStringLiteral("INSERT OR REPLACE INTO recent (node_id, opened_seq, opened_at, label, path)"
                             " VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(nodeId);
    // Order and trimming rest on this number alone; opened_at is only stored and handed back.
    q.addBindValue(m_db.nextUse());
    q.addBindValue(OfflineDatabase::toMs(openedAt));
    q.addBindValue(label);
    q.addBindValue(path);
    // Values bind by position: the sixth is added only when the statement has a sixth placeholder.
    if (elements)
        q.addBindValue(qMax(0, element));
    if (!m_db.exec(q, "cannot write the offline store"))
        return;
    // With 21 rows, the one with the lowest opened_seq goes.
    q.prepare(QStringLiteral("DELETE FROM recent WHERE node_id NOT IN"
                             " (SELECT node_id FROM recent ORDER BY opened_seq DESC LIMIT ?)"));
    q.addBindValue(LIMIT);
    m_db.exec(q, "cannot write the offline store");
}

// A page that is not in the list matches no row, and nothing is added for it.
void OfflineRecentTable::setElement(int nodeId, int element)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE recent SET element = ? WHERE node_id = ?"));
    q.addBindValue(qMax(0, element));
    q.addBindValue(nodeId);
    m_db.exec(q, "cannot write the offline store");
}

QList<OfflineRecentTable::RecentPage> OfflineRecentTable::pages() const
{
    QList<RecentPage> list;
    QSqlQuery q(m_db.connection());
    // Without the column a constant 0 takes the fifth place, so the loop below reads both forms
    // alike.
    q.prepare(m_db.additions().recentElement
            ? QStringLiteral("SELECT node_id, label, path, opened_at, element FROM recent"
                             " ORDER BY opened_seq DESC LIMIT ?")
            : QStringLiteral("SELECT node_id, label, path, opened_at, 0 FROM recent ORDER BY opened_seq DESC LIMIT ?"));
    q.addBindValue(LIMIT);
    // A failed read gives the same empty list as an empty table.
    if (!q.exec())
        return list;
    while (q.next()) {
        list.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
            OfflineDatabase::fromMs(q.value(3)), qMax(0, q.value(4).toInt()) });
    }
    return list;
}

bool OfflineRecentTable::removeAll(const char *what)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("DELETE FROM recent"));
    return m_db.exec(q, what);
}
