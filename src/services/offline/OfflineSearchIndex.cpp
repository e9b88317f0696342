#include "OfflineSearchIndex.h"

#include <QHash>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QtConcurrent/QtConcurrentMap>

#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "utils/SearchHighlight.h"

namespace {

using Kind = OfflineSearchIndex::Kind;
using Entry = OfflineSearchTexts::Entry;

// More trigrams narrow the candidates less and less; a long text is checked by the texts anyway.
constexpr int MAX_TRIGRAMS = 24;
constexpr int TRIGRAM = 3;

// The texts go in a table of their own (a page's labels under id 2 x node id, its info texts
// under the next): rows of a few hundred bytes to a kilobyte or two fill the database's pages
// better than rows of all of a page's texts.
const char *const SCHEMA[] = {
    "CREATE TABLE search_pages (node_id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, saved_at INTEGER NOT NULL,"
    " path TEXT NOT NULL, lines INTEGER NOT NULL, entries BLOB NOT NULL, removed INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE search_texts (id INTEGER PRIMARY KEY, texts BLOB NOT NULL)",
    // Without positions the index keeps no columns either: a trigram of both texts of a page is
    // kept once.
    "CREATE VIRTUAL TABLE search_index USING fts5(labels, infos, content='', tokenize='trigram', detail=none,"
    " columnsize=0)",
    // A page that goes leaves markers for all its trigrams until segments are merged: merging
    // two at a time (mergeStep(), between events) gives their room back sooner.
    "INSERT INTO search_index (search_index, rank) VALUES ('usermerge', 2)",
};

const char *const TABLES[] = { "search_index", "search_texts", "search_pages" };

qint64 labelsId(qint64 nodeId)
{
    return nodeId * 2;
}

qint64 infosId(qint64 nodeId)
{
    return nodeId * 2 + 1;
}

// The text's trigrams as an FTS5 query that wants all of them (each its own phrase, so no
// positions are needed), spread over the text when there are many; empty when it has none.
QString trigramQuery(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    QStringList grams;
    QSet<QString> seen;
    for (qsizetype i = 0; i + TRIGRAM <= points.size(); ++i) {
        const QString gram = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), TRIGRAM);
        if (gram.contains(QChar(0)) || seen.contains(gram))
            continue;
        seen.insert(gram);
        grams.append(gram);
    }
    if (grams.size() > MAX_TRIGRAMS) {
        QStringList spread;
        for (int i = 0; i < MAX_TRIGRAMS; ++i)
            spread.append(grams.at(qsizetype(i) * (grams.size() - 1) / (MAX_TRIGRAMS - 1)));
        grams = spread;
    }
    for (QString &g : grams)
        g = QLatin1Char('"') + QString(g).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return grams.join(QLatin1Char(' '));
}

QString pathJoin(const QString &path, const QString &plainLabel)
{
    return path.isEmpty() ? plainLabel.toHtmlEscaped() : path + QLatin1Char('|') + plainLabel.toHtmlEscaped();
}

QString pathParent(const QString &path)
{
    const qsizetype bar = path.lastIndexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : path.left(bar);
}

} // namespace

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
    if (q.exec(
            QStringLiteral("CREATE VIRTUAL TABLE temp.search_probe USING fts5(t, tokenize='trigram', detail=none)"))) {
        q.exec(QStringLiteral("DROP TABLE temp.search_probe"));
        return true;
    }
    if (why) {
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
    return QSqlDatabase::database(m_connection, false);
}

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

bool OfflineSearchIndex::inSavepoint(const char *name, const std::function<bool()> &work)
{
    if (!exec(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(name))))
        return false;
    if (work() && exec(QStringLiteral("RELEASE %1").arg(QLatin1String(name))))
        return true;
    const QSqlError error = m_error;
    exec(QStringLiteral("ROLLBACK TO %1").arg(QLatin1String(name)));
    exec(QStringLiteral("RELEASE %1").arg(QLatin1String(name)));
    return fail(error);
}

bool OfflineSearchIndex::exists() const
{
    QSqlQuery q(database());
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN"
                                 " ('search_pages', 'search_texts', 'search_index')"))
        && q.next() && q.value(0).toInt() == 3;
}

bool OfflineSearchIndex::create()
{
    return inSavepoint("search_create", [this] {
        for (const char *statement : SCHEMA) {
            if (!exec(QLatin1String(statement)))
                return false;
        }
        return true;
    });
}

bool OfflineSearchIndex::followTable(const QString &table, const QString &keyColumn)
{
    return exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_search_removed AFTER DELETE ON %1 BEGIN"
                               " UPDATE search_pages SET removed = 1 WHERE node_id = old.%2; END")
                    .arg(table, keyColumn));
}

bool OfflineSearchIndex::index(qint64 nodeId, const QByteArray &labels, const QByteArray &infos, bool remove)
{
    // A contentless index takes its rows out by what they were made from.
    QSqlQuery q(database());
    q.prepare(remove
            ? QStringLiteral("INSERT INTO search_index (search_index, rowid, labels, infos) VALUES ('delete', ?, ?, ?)")
            : QStringLiteral("INSERT INTO search_index (rowid, labels, infos) VALUES (?, ?, ?)"));
    q.addBindValue(nodeId);
    q.addBindValue(QString::fromUtf8(labels));
    q.addBindValue(QString::fromUtf8(infos));
    return q.exec() || fail(q.lastError());
}

bool OfflineSearchIndex::remove(qint64 nodeId)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral(
        "SELECT (SELECT texts FROM search_texts WHERE id = ?), (SELECT texts FROM search_texts WHERE id = ?)"));
    q.addBindValue(labelsId(nodeId));
    q.addBindValue(infosId(nodeId));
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
    q.addBindValue(labelsId(nodeId));
    q.addBindValue(infosId(nodeId));
    return q.exec() || fail(q.lastError());
}

bool OfflineSearchIndex::indexPage(const Tree &tree, const QDateTime &savedAt)
{
    Treenode *node = tree.node();
    if (!node)
        return fail(QSqlError(QStringLiteral("a page without a node is not indexed")));
    return inSavepoint("search_page", [&] {
        if (!removePage(node->id()))
            return false;
        QSqlQuery q(database());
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
        q.addBindValue(savedAt.isValid() ? savedAt.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch());
        q.addBindValue(tree.path().isNull() ? QStringLiteral("") : tree.path());
        q.addBindValue(int(texts.entries().size()));
        q.addBindValue(packed.entries);
        if (!q.exec())
            return fail(q.lastError());
        q.prepare(QStringLiteral("INSERT INTO search_texts (id, texts) VALUES (?, ?), (?, ?)"));
        q.addBindValue(labelsId(node->id()));
        q.addBindValue(packed.labels);
        q.addBindValue(infosId(node->id()));
        q.addBindValue(packed.infos);
        if (!q.exec())
            return fail(q.lastError());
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
    return !q.next() || remove(nodeId);
}

bool OfflineSearchIndex::purge(int maxPages)
{
    QList<qint64> removed;
    {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT node_id FROM search_pages WHERE removed = 1 LIMIT ?"));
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
    return q.value(0).toLongLong() - before > 1;
}

int OfflineSearchIndex::removedCount() const
{
    QSqlQuery q(database());
    return q.exec(QStringLiteral("SELECT count(*) FROM search_pages WHERE removed = 1")) && q.next()
        ? q.value(0).toInt()
        : 0;
}

QList<int> OfflineSearchIndex::missing(const QString &table, const QString &keyColumn, int limit) const
{
    QList<int> keys;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT t.%2 FROM %1 t WHERE NOT EXISTS"
                             " (SELECT 1 FROM search_pages s WHERE s.node_id = t.%2 AND s.removed = 0) LIMIT ?")
                  .arg(table, keyColumn));
    q.addBindValue(limit);
    if (!q.exec()) {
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
        for (const char *table : TABLES) {
            if (!exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))))
                return false;
        }
        for (const char *statement : SCHEMA) {
            if (!exec(QLatin1String(statement)))
                return false;
        }
        return true;
    });
}

QList<OfflineSearchIndex::Hit> OfflineSearchIndex::search(const QString &text, Type type, int limit) const
{
    QList<Hit> hits;
    const QString needle = SearchHighlight::needle(text);
    if (needle.isEmpty() || needle.contains(QLatin1Char('\n')) || limit <= 0)
        return hits;
    const bool inLabel = type != Type::Info;
    const bool inInfo = type != Type::Text;

    // One read of the database for all of it, not one for each statement.
    if (!exec(QStringLiteral("SAVEPOINT search_read")))
        return hits;
    const auto end = qScopeGuard([this] { exec(QStringLiteral("RELEASE search_read")); });

    // The pages that may hold the text, newest first: those that hold every trigram of it; for a
    // text too short for a trigram, all.
    QList<qint64> candidates;
    {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        const QString trigrams = trigramQuery(needle);
        if (trigrams.isEmpty()) {
            q.prepare(
                QStringLiteral("SELECT node_id FROM search_pages WHERE removed = 0 ORDER BY saved_at DESC, seq DESC"));
        } else {
            q.prepare(QStringLiteral("SELECT node_id FROM search_pages WHERE removed = 0 AND node_id IN"
                                     " (SELECT rowid FROM search_index WHERE search_index MATCH ?)"
                                     " ORDER BY saved_at DESC, seq DESC"));
            q.addBindValue(trigrams);
        }
        if (!q.exec()) {
            fail(q.lastError());
            return hits;
        }
        while (q.next())
            candidates.append(q.value(0).toLongLong());
    }

    QSqlQuery page(database());
    page.prepare(QStringLiteral(
        "SELECT node_id, saved_at, path, lines, entries FROM search_pages WHERE node_id = ? AND removed = 0"));
    // Where each node is in the list, so that it comes once.
    QHash<int, qsizetype> nodes;
    // Small batches first, so that a text on many pages is found at once; then larger ones.
    qsizetype batch = 32;
    for (qsizetype from = 0; from < candidates.size() && hits.size() < limit;
         from += batch, batch = qMin<qsizetype>(batch * 2, 1024)) {
        const QList<Candidate> looked = look(candidates.mid(from, batch), needle, inLabel, inInfo);
        for (const Candidate &c : looked) {
            if (hits.size() >= limit)
                break;
            if (c.found.isEmpty())
                continue;
            page.addBindValue(c.nodeId);
            if (!page.exec() || !page.next())
                continue;
            const int pageId = page.value(0).toInt();
            const QDateTime savedAt = QDateTime::fromMSecsSinceEpoch(page.value(1).toLongLong(), Qt::UTC);
            const QString path = page.value(2).toString();
            const int count = page.value(3).toInt();
            const std::optional<QList<Entry>> entries = OfflineSearchTexts::unpackEntries(page.value(4).toByteArray());
            page.finish();
            const QList<qsizetype> labelStarts = OfflineSearchTexts::lineStarts(c.labels);
            const QList<qsizetype> infoStarts = OfflineSearchTexts::lineStarts(c.infos);
            if (!entries || entries->size() != count || labelStarts.size() != count || infoStarts.size() != count)
                continue;

            for (auto f = c.found.cbegin(); f != c.found.cend() && hits.size() < limit; ++f) {
                const Entry &e = entries->at(f.key());
                Hit hit;
                hit.pageId = pageId;
                hit.element = e.element;
                hit.kind = e.kind;
                hit.itemId = e.item;
                hit.label = OfflineSearchTexts::line(c.labels, labelStarts, f.key());
                hit.info = OfflineSearchTexts::line(c.infos, infoStarts, f.key());
                hit.savedAt = savedAt;
                hit.inLabel = f->first;
                hit.inInfo = f->second;
                switch (e.kind) {
                case Kind::Page:
                    hit.path = pathParent(path);
                    break;
                case Kind::Child:
                    hit.path = path;
                    break;
                case Kind::Bullet:
                    // Its column: the last child before its bullet lines.
                    for (int i = f.key() - 1; i >= 0; --i) {
                        if (entries->at(i).kind == Kind::Child) {
                            hit.path = pathJoin(path, OfflineSearchTexts::line(c.labels, labelStarts, i));
                            break;
                        }
                    }
                    break;
                }
                // A bullet line is on its column's page only.
                if (e.kind == Kind::Bullet) {
                    hits.append(hit);
                    continue;
                }
                // A node is best opened on its parent's page, at its own column.
                const auto seen = nodes.constFind(e.item);
                if (seen != nodes.cend()) {
                    if (hits.at(*seen).kind == Kind::Page && e.kind == Kind::Child)
                        hits[*seen] = hit;
                    continue;
                }
                nodes.insert(e.item, hits.size());
                hits.append(hit);
            }
        }
    }
    return hits;
}

QList<OfflineSearchIndex::Candidate> OfflineSearchIndex::look(
    const QList<qint64> &nodeIds, const QString &needle, bool inLabel, bool inInfo) const
{
    // The batch's texts in one statement (the numbers are our own), in the batch's order.
    QList<Candidate> batch(nodeIds.size(), Candidate {});
    {
        QHash<qint64, std::pair<qsizetype, bool>> where; // text id: candidate, labels
        QStringList numbers;
        for (qsizetype i = 0; i < nodeIds.size(); ++i) {
            batch[i].nodeId = nodeIds.at(i);
            where.insert(labelsId(nodeIds.at(i)), { i, true });
            where.insert(infosId(nodeIds.at(i)), { i, false });
            numbers << QString::number(labelsId(nodeIds.at(i))) << QString::number(infosId(nodeIds.at(i)));
        }
        QSqlQuery q(database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, texts FROM search_texts WHERE id IN (%1)")
                        .arg(numbers.join(QLatin1Char(','))))) {
            fail(q.lastError());
            return {};
        }
        while (q.next()) {
            const auto [i, labels] = where.value(q.value(0).toLongLong());
            (labels ? batch[i].labels : batch[i].infos) = q.value(1).toByteArray();
        }
    }
    // Unpacking and looking through the texts is most of a search's work, and each page's is its
    // own: the pages of a batch are looked through side by side.
    QtConcurrent::blockingMap(batch, [&](Candidate &c) {
        // The texts the search is in, then (for a page with hits) the other, which the hits show.
        QByteArray packedLabels = std::exchange(c.labels, QByteArray());
        QByteArray packedInfos = std::exchange(c.infos, QByteArray());
        std::optional<QByteArray> labels;
        std::optional<QByteArray> infos;
        if (inLabel && (labels = OfflineSearchTexts::unpackLines(packedLabels))) {
            for (int line : OfflineSearchTexts::linesHolding(*labels, needle))
                c.found[line].first = true;
        }
        if (inInfo && (infos = OfflineSearchTexts::unpackLines(packedInfos))) {
            for (int line : OfflineSearchTexts::linesHolding(*infos, needle))
                c.found[line].second = true;
        }
        if (c.found.isEmpty())
            return;
        if (!labels)
            labels = OfflineSearchTexts::unpackLines(packedLabels);
        if (!infos)
            infos = OfflineSearchTexts::unpackLines(packedInfos);
        if (!labels || !infos) {
            c.found.clear();
            return;
        }
        c.labels = *labels;
        c.infos = *infos;
    });
    return batch;
}
