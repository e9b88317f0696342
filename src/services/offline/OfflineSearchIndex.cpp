/*
 * Maintains the full-text index of stored pages and starts searches on it. A page is spread over a
 * row in search_pages, two packed texts in search_texts and an entry in search_index, and those
 * are written and removed together. Deleting a stored page only sets a removed flag through a
 * trigger; purge() later does the costly part, and mergeStep() then compacts the index in small
 * portions. Changes of several statements run in savepoints, which nest in a transaction the
 * caller may have open. Failures return false or an empty result, and many leave their reason in
 * m_error.
 */
#include "OfflineSearchIndex.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include "services/offline/OfflineSearchQuery.h"
#include "services/offline/OfflineSearchSchema.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "utils/SearchHighlight.h"

// The match is exact, letter case included, and takes back what nameOf() gives.
std::optional<OfflineSearchIndex::Type> OfflineSearchIndex::typeOf(const QString &name)
{
    if (name == QLatin1String("text"))
        return Type::Text;
    if (name == QLatin1String("info"))
        return Type::Info;
    if (name == QLatin1String("both"))
        return Type::Both;
    return std::nullopt;
}

QString OfflineSearchIndex::nameOf(Type type)
{
    switch (type) {
    case Type::Text:
        return QStringLiteral("text");
    case Type::Info:
        return QStringLiteral("info");
    case Type::Both:
        return QStringLiteral("both");
    }
    return QString();
}

bool OfflineSearchIndex::supported(QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    // Making a table is the test: it fails if FTS5, the tokenizer or the detail option is lacking.
    // It goes into the temp schema, so the store's own tables are not touched.
    if (q.exec(
            QStringLiteral("CREATE VIRTUAL TABLE temp.search_probe USING fts5(t, tokenize='trigram', detail=none)"))) {
        q.exec(QStringLiteral("DROP TABLE temp.search_probe"));
        return true;
    }
    if (why) {
        // Read before q runs the version query, which would replace the error.
        const QString error = q.lastError().text();
        const QString version = q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next() ? q.value(0).toString()
                                                                                              : QStringLiteral("?");
        *why = QStringLiteral("SQLite %1 has no FTS5 with the trigram tokenizer: %2").arg(version, error);
    }
    return false;
}

OfflineSearchIndex::OfflineSearchIndex(const QString &connectionName)
    : m_connection(connectionName)
{ }

QSqlDatabase OfflineSearchIndex::database() const
{
    // The connection is looked up by name each time, and false keeps Qt from opening it here: the
    // caller must have it open already.
    return QSqlDatabase::database(m_connection, false);
}

// Returns false so that callers can record an error and leave in one statement. m_error is mutable
// because const reads report here too; a later success does not reset it.
bool OfflineSearchIndex::fail(const QSqlError &error) const
{
    m_error = error;
    return false;
}

bool OfflineSearchIndex::exec(const QString &sql) const
{
    QSqlQuery q(database());
    return q.exec(sql) || fail(q.lastError());
}

// A savepoint works both inside an open transaction and without one, where it starts its own. Name
// goes into the SQL as it is, so it must be a plain identifier.
bool OfflineSearchIndex::inSavepoint(const char *name, const std::function<bool()> &work)
{
    if (!exec(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(name))))
        return false;
    // A RELEASE that fails counts as failure of the work, since the changes may not have been
    // committed.
    if (work() && exec(QStringLiteral("RELEASE %1").arg(QLatin1String(name))))
        return true;
    // Kept aside because the two statements below may fail as well and overwrite m_error with a
    // less useful reason.
    const QSqlError error = m_error;
    exec(QStringLiteral("ROLLBACK TO %1").arg(QLatin1String(name)));
    // Rolling back to a savepoint does not end it; without this it would stay open on the
    // connection.
    exec(QStringLiteral("RELEASE %1").arg(QLatin1String(name)));
    return fail(error);
}

bool OfflineSearchIndex::exists() const
{
    QSqlQuery q(database());
    // All three names must be there: a store with only one or two of them counts as having no
    // index.
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN"
                                 " ('search_pages', 'search_texts', 'search_index')"))
        && q.next() && q.value(0).toInt() == 3;
}

bool OfflineSearchIndex::create()
{
    return inSavepoint("search_create", [this] {
        for (const char *statement : OfflineSearchSchema::STATEMENTS) {
            if (!exec(QLatin1String(statement)))
                return false;
        }
        return true;
    });
}

bool OfflineSearchIndex::followTable(const QString &table, const QString &keyColumn)
{
    // For the table pages the trigger is named pages_search_removed. It changes a flag and leaves
    // search_index alone, so deleting a page stays cheap. Identifiers cannot be bound as values,
    // hence the arg().
    return exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_search_removed AFTER DELETE ON %1 BEGIN"
                               " UPDATE search_pages SET removed = 1 WHERE node_id = old.%2; END")
                    .arg(table, keyColumn));
}

bool OfflineSearchIndex::index(qint64 nodeId, const QByteArray &labels, const QByteArray &infos, bool remove)
{
    // A contentless index takes its rows out by what they were made from.
    QSqlQuery q(database());
    // For 'delete', FTS5 must be given the very texts the row was added with; others would leave
    // the index inconsistent. Both statements take id, labels and infos in the same order, so the
    // binding is shared.
    q.prepare(remove
            ? QStringLiteral("INSERT INTO search_index (search_index, rowid, labels, infos) VALUES ('delete', ?, ?, ?)")
            : QStringLiteral("INSERT INTO search_index (rowid, labels, infos) VALUES (?, ?, ?)"));
    q.addBindValue(nodeId);
    q.addBindValue(QString::fromUtf8(labels));
    q.addBindValue(QString::fromUtf8(infos));
    return q.exec() || fail(q.lastError());
}

// The texts are read first, since the index entry cannot be taken out without them, and only then
// are the rows deleted. There is no savepoint here: indexPage() and purge() supply one around it.
bool OfflineSearchIndex::remove(qint64 nodeId)
{
    QSqlQuery q(database());
    // Two scalar subqueries always make one row, with NULL for a text that is missing, so a lost
    // text does not look like a failed query.
    q.prepare(QStringLiteral(
        "SELECT (SELECT texts FROM search_texts WHERE id = ?), (SELECT texts FROM search_texts WHERE id = ?)"));
    q.addBindValue(OfflineSearchSchema::labelsId(nodeId));
    q.addBindValue(OfflineSearchSchema::infosId(nodeId));
    if (!q.exec() || !q.next())
        return fail(q.lastError());
    const std::optional<QByteArray> labels = OfflineSearchTexts::unpackLines(q.value(0).toByteArray());
    const std::optional<QByteArray> infos = OfflineSearchTexts::unpackLines(q.value(1).toByteArray());
    q.finish();
    // A row whose texts do not read is never found (its texts decide); its trigrams stay behind.
    if (labels && infos && !index(nodeId, *labels, *infos, true))
        return false;
    q.prepare(QStringLiteral("DELETE FROM search_pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    if (!q.exec())
        return fail(q.lastError());
    q.prepare(QStringLiteral("DELETE FROM search_texts WHERE id IN (?, ?)"));
    q.addBindValue(OfflineSearchSchema::labelsId(nodeId));
    q.addBindValue(OfflineSearchSchema::infosId(nodeId));
    return q.exec() || fail(q.lastError());
}

bool OfflineSearchIndex::indexPage(const Tree &tree, const QDateTime &savedAt)
{
    Treenode *node = tree.node();
    if (!node)
        return fail(QSqlError(QStringLiteral("a page without a node is not indexed")));
    return inSavepoint("search_page", [&] {
        // Takes out an earlier copy of the page, even one flagged as removed, because removePage()
        // does not look at the flag.
        if (!removePage(node->id()))
            return false;
        QSqlQuery q(database());
        // The page gets the highest number: with 1 to 5 in use, indexing page number 2 again gives
        // it 6. An empty table starts at 1, which is what COALESCE is for.
        if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM search_pages")) || !q.next())
            return fail(q.lastError());
        const qint64 seq = q.value(0).toLongLong();
        q.finish();
        const OfflineSearchTexts texts = OfflineSearchTexts::of(tree);
        const OfflineSearchTexts::Packed packed = texts.pack();
        q.prepare(QStringLiteral("INSERT INTO search_pages (node_id, seq, saved_at, path, lines, entries)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(node->id());
        q.addBindValue(seq);
        // An invalid time is replaced by the present one.
        q.addBindValue(savedAt.isValid() ? savedAt.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch());
        // Qt binds a null string as SQL NULL; an empty literal is stored as an empty text instead.
        q.addBindValue(tree.path().isNull() ? QStringLiteral("") : tree.path());
        q.addBindValue(int(texts.entries().size()));
        q.addBindValue(packed.entries);
        if (!q.exec())
            return fail(q.lastError());
        // Labels and infos are two rows, under ids computed from the node id; remove() finds them
        // by the same two functions.
        q.prepare(QStringLiteral("INSERT INTO search_texts (id, texts) VALUES (?, ?), (?, ?)"));
        q.addBindValue(OfflineSearchSchema::labelsId(node->id()));
        q.addBindValue(packed.labels);
        q.addBindValue(OfflineSearchSchema::infosId(node->id()));
        q.addBindValue(packed.infos);
        if (!q.exec())
            return fail(q.lastError());
        // The index gets the unpacked texts. They must equal what unpackLines() later returns for
        // the packed ones, or remove() could not take this entry out properly.
        return index(node->id(), texts.labels(), texts.infos(), false);
    });
}

bool OfflineSearchIndex::removePage(int nodeId)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM search_pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    if (!q.exec())
        return fail(q.lastError());
    // A page that is not indexed counts as removed successfully.
    return !q.next() || remove(nodeId);
}

bool OfflineSearchIndex::purge(int maxPages)
{
    // The ids are collected first and the query ends with this block, as an open SELECT on
    // search_pages would get in the way of clear() dropping tables.
    QList<qint64> removed;
    {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT node_id FROM search_pages WHERE removed = 1 LIMIT ?"));
        // SQLite reads a negative LIMIT as no limit; with qMax a value of 0 or -1 means one page.
        q.addBindValue(qMax(1, maxPages));
        if (!q.exec())
            return fail(q.lastError());
        while (q.next())
            removed.append(q.value(0).toLongLong());
    }
    if (removed.isEmpty())
        return true;
    // All of them (the store emptied): at once.
    if (pageCount() == 0)
        return clear();
    return inSavepoint("search_purge", [&] {
        // Stops at the first page that fails, and the savepoint then restores the whole batch.
        return std::all_of(removed.cbegin(), removed.cend(), [this](qint64 nodeId) { return remove(nodeId); });
    });
}

bool OfflineSearchIndex::mergeStep(int pages)
{
    // The merge tells nothing of itself: when it changed no more than its own command's row,
    // there was nothing left to merge.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT total_changes()")) || !q.next())
        return fail(q.lastError());
    const qint64 before = q.value(0).toLongLong();
    q.finish();
    if (!q.exec(
            QStringLiteral("INSERT INTO search_index (search_index, rank) VALUES ('merge', %1)").arg(qMax(1, pages))))
        return fail(q.lastError());
    if (!q.exec(QStringLiteral("SELECT total_changes()")) || !q.next())
        return fail(q.lastError());
    // From 100 to 101 only the command itself counted, so the answer is false; from 100 to 102 or
    // more something was merged. Errors give false too, so a loop that runs while this is true
    // ends either way.
    return q.value(0).toLongLong() - before > 1;
}

int OfflineSearchIndex::removedCount() const
{
    QSqlQuery q(database());
    // A failed count reads as 0 and leaves m_error as it was.
    return q.exec(QStringLiteral("SELECT count(*) FROM search_pages WHERE removed = 1")) && q.next()
        ? q.value(0).toInt()
        : 0;
}

QList<int> OfflineSearchIndex::missing(const QString &table, const QString &keyColumn, int limit) const
{
    QList<int> keys;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // A page flagged as removed but stored again is listed too, so that indexing it replaces the
    // flagged copy.
    q.prepare(QStringLiteral("SELECT t.%2 FROM %1 t WHERE NOT EXISTS"
                             " (SELECT 1 FROM search_pages s WHERE s.node_id = t.%2 AND s.removed = 0) LIMIT ?")
                  .arg(table, keyColumn));
    q.addBindValue(limit);
    if (!q.exec()) {
        // The empty list alone cannot tell a failure from a complete index; the error is recorded
        // for that.
        fail(q.lastError());
        return keys;
    }
    while (q.next())
        keys.append(q.value(0).toInt());
    return keys;
}

bool OfflineSearchIndex::hasPage(int nodeId) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM search_pages WHERE node_id = ? AND removed = 0"));
    q.addBindValue(nodeId);
    return q.exec() && q.next();
}

int OfflineSearchIndex::pageCount() const
{
    QSqlQuery q(database());
    return q.exec(QStringLiteral("SELECT count(*) FROM search_pages WHERE removed = 0")) && q.next()
        ? q.value(0).toInt()
        : 0;
}

bool OfflineSearchIndex::clear()
{
    // Dropping the tables frees their pages at once; page by page, the index would write a
    // deletion for every trigram of every page first.
    return inSavepoint("search_clear", [this] {
        // Dropping and making anew share one savepoint, so a failure brings the old index back.
        // The trigger from followTable() belongs to the followed table and is not dropped with
        // these.
        for (const char *table : OfflineSearchSchema::TABLES) {
            if (!exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))))
                return false;
        }
        for (const char *statement : OfflineSearchSchema::STATEMENTS) {
            if (!exec(QLatin1String(statement)))
                return false;
        }
        return true;
    });
}

QList<OfflineSearchIndex::Hit> OfflineSearchIndex::search(const QString &text, Type type, int limit) const
{
    const QString needle = SearchHighlight::needle(text);
    // Labels and infos are kept as lines, so a needle with a line break could match nothing.
    if (needle.isEmpty() || needle.contains(QLatin1Char('\n')) || limit <= 0)
        return {};
    OfflineSearchQuery query(m_connection);
    // The two flags say whether labels and infos are searched: Text gives true and false, Info
    // false and true, Both true twice.
    const QList<Hit> hits = query.run(needle, type != Type::Info, type != Type::Text, limit);
    if (query.failed())
        m_error = query.error();
    return hits;
}
