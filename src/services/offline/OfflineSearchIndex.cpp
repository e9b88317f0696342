#include "OfflineSearchIndex.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "utils/HyperText.h"
#include "utils/SearchHighlight.h"

namespace {

// An entry's row id: the page's indexing sequence number above, the entry's place on the page
// below, counted down, so that one range holds a page's entries and ids in falling order are the
// pages indexed last first, each in the order it shows its entries.
constexpr int ENTRY_BITS = 24;
constexpr qint64 ENTRIES_PER_PAGE = qint64(1) << ENTRY_BITS;
// More trigrams narrow the candidates less and less; a long text is checked by the texts anyway.
constexpr int MAX_TRIGRAMS = 24;
constexpr int TRIGRAM = 3;

const char *const SCHEMA[] = {
    "CREATE TABLE search_pages (node_id INTEGER PRIMARY KEY, seq INTEGER NOT NULL UNIQUE,"
    " saved_at INTEGER NOT NULL, path TEXT NOT NULL)",
    "CREATE TABLE search_text (entry INTEGER PRIMARY KEY, element INTEGER NOT NULL, item INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, label TEXT NOT NULL, info TEXT NOT NULL)",
    "CREATE VIRTUAL TABLE search_index USING fts5(label, info, content='search_text', content_rowid='entry',"
    " tokenize='trigram', detail=none, columnsize=0)",
    "CREATE TRIGGER search_text_added AFTER INSERT ON search_text BEGIN"
    " INSERT INTO search_index (rowid, label, info) VALUES (new.entry, new.label, new.info); END",
    "CREATE TRIGGER search_text_removed AFTER DELETE ON search_text BEGIN"
    " INSERT INTO search_index (search_index, rowid, label, info) VALUES ('delete', old.entry, old.label, old.info);"
    " END",
    "CREATE TRIGGER search_pages_removed AFTER DELETE ON search_pages BEGIN"
    " DELETE FROM search_text WHERE entry >= old.seq * 16777216 AND entry < (old.seq + 1) * 16777216; END",
};

const char *const TABLES[] = { "search_index", "search_text", "search_pages" };

QString oneLine(const QString &html)
{
    return HyperText::stripHTML(html).simplified();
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

// LIKE patterns that find a short text in any letter case: SQLite's LIKE folds ASCII letters
// only, so every other letter comes in its lower and upper case.
QStringList likePatterns(const QString &text)
{
    QStringList patterns { QString() };
    for (const uint c : text.toUcs4()) {
        QStringList forms;
        const QList<uint> cases
            = c < 0x80 ? QList<uint> { c } : QList<uint> { c, QChar::toLower(c), QChar::toUpper(c) };
        for (const uint form : cases) {
            QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(&form), 1);
            if (s == QLatin1String("\\") || s == QLatin1String("%") || s == QLatin1String("_"))
                s.prepend(QLatin1Char('\\'));
            if (!forms.contains(s))
                forms.append(s);
        }
        QStringList next;
        for (const QString &p : std::as_const(patterns)) {
            for (const QString &f : std::as_const(forms))
                next.append(p + f);
        }
        patterns = next;
    }
    for (QString &p : patterns)
        p = QLatin1Char('%') + p + QLatin1Char('%');
    return patterns;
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
    if (!q.exec(
            QStringLiteral("CREATE VIRTUAL TABLE temp.search_probe USING fts5(t, tokenize='trigram', detail=none)"))) {
        if (why)
            *why = QStringLiteral("SQLite %1 has no FTS5 with the trigram tokenizer: %2")
                       .arg(q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next() ? q.value(0).toString()
                                                                                          : QStringLiteral("?"),
                           q.lastError().text());
        return false;
    }
    q.exec(QStringLiteral("DROP TABLE temp.search_probe"));
    return true;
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

bool OfflineSearchIndex::exists() const
{
    QSqlQuery q(database());
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN"
                                 " ('search_pages', 'search_text', 'search_index')"))
        && q.next() && q.value(0).toInt() == 3;
}

bool OfflineSearchIndex::create()
{
    if (!exec(QStringLiteral("SAVEPOINT search_create")))
        return false;
    for (const char *statement : SCHEMA) {
        if (!exec(QLatin1String(statement))) {
            const QSqlError error = m_error;
            exec(QStringLiteral("ROLLBACK TO search_create"));
            exec(QStringLiteral("RELEASE search_create"));
            return fail(error);
        }
    }
    return exec(QStringLiteral("RELEASE search_create"));
}

bool OfflineSearchIndex::followTable(const QString &table, const QString &keyColumn)
{
    return exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_search_removed AFTER DELETE ON %1 BEGIN"
                               " DELETE FROM search_pages WHERE node_id = old.%2; END")
                    .arg(table, keyColumn));
}

bool OfflineSearchIndex::indexPage(const Tree &tree, const QDateTime &savedAt)
{
    Treenode *node = tree.node();
    if (!node)
        return fail(QSqlError(QStringLiteral("a page without a node is not indexed")));
    if (!exec(QStringLiteral("SAVEPOINT search_page")))
        return false;
    const auto rollback = [this] {
        const QSqlError error = m_error;
        exec(QStringLiteral("ROLLBACK TO search_page"));
        exec(QStringLiteral("RELEASE search_page"));
        return fail(error);
    };
    QSqlQuery q(database());
    q.prepare(QStringLiteral("DELETE FROM search_pages WHERE node_id = ?"));
    q.addBindValue(node->id());
    if (!q.exec() || !q.exec(QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM search_pages")) || !q.next()) {
        fail(q.lastError());
        return rollback();
    }
    const qint64 seq = q.value(0).toLongLong();
    q.finish();
    q.prepare(QStringLiteral("INSERT INTO search_pages (node_id, seq, saved_at, path) VALUES (?, ?, ?, ?)"));
    q.addBindValue(node->id());
    q.addBindValue(seq);
    q.addBindValue(savedAt.isValid() ? savedAt.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch());
    q.addBindValue(tree.path().isNull() ? QStringLiteral("") : tree.path());
    if (!q.exec()) {
        fail(q.lastError());
        return rollback();
    }

    q.prepare(
        QStringLiteral("INSERT INTO search_text (entry, element, item, kind, label, info) VALUES (?, ?, ?, ?, ?, ?)"));
    qint64 entry = seq * ENTRIES_PER_PAGE + ENTRIES_PER_PAGE - 1;
    const auto add = [&](int element, int item, Kind kind, const QString &label, const QString &info) {
        q.addBindValue(entry--);
        q.addBindValue(element);
        q.addBindValue(item);
        q.addBindValue(int(kind));
        q.addBindValue(label);
        q.addBindValue(info);
        return q.exec() || fail(q.lastError());
    };
    if (!add(0, node->id(), Kind::Page, oneLine(node->rawLabel()), oneLine(node->info())))
        return rollback();
    // A main page shows its tiles only; a process page its columns with their lines.
    const bool process = node->type().toString() != QLatin1String("mainpage");
    const RecordList *children = node->node();
    for (int c = 0; children && c < children->size(); ++c) {
        const QSharedPointer<Treenode> child = children->recordAt<Treenode>(c);
        if (!child)
            continue;
        if (!add(c, child->id(), Kind::Child, oneLine(child->rawLabel()), oneLine(child->info())))
            return rollback();
        const RecordList *bullets = process ? child->bullet() : nullptr;
        for (int b = 0; bullets && b < bullets->size(); ++b) {
            const QSharedPointer<Bullet> bullet = bullets->recordAt<Bullet>(b);
            if (!bullet)
                continue;
            const QString label = oneLine(bullet->rawLabel());
            const QString info = oneLine(bullet->info());
            if ((!label.isEmpty() || !info.isEmpty()) && !add(c, bullet->id(), Kind::Bullet, label, info))
                return rollback();
        }
    }
    q.finish();
    return exec(QStringLiteral("RELEASE search_page")) || rollback();
}

bool OfflineSearchIndex::removePage(int nodeId)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("DELETE FROM search_pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    return q.exec() || fail(q.lastError());
}

bool OfflineSearchIndex::hasPage(int nodeId) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM search_pages WHERE node_id = ?"));
    q.addBindValue(nodeId);
    return q.exec() && q.next();
}

int OfflineSearchIndex::pageCount() const
{
    QSqlQuery q(database());
    return q.exec(QStringLiteral("SELECT count(*) FROM search_pages")) && q.next() ? q.value(0).toInt() : 0;
}

bool OfflineSearchIndex::clear()
{
    // Dropping the tables frees their pages at once; deleting row by row would make the index
    // write a deletion for every trigram of every row first.
    if (!exec(QStringLiteral("SAVEPOINT search_clear")))
        return false;
    bool ok = true;
    for (const char *table : TABLES)
        ok = ok && exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    for (const char *statement : SCHEMA)
        ok = ok && exec(QLatin1String(statement));
    if (!ok) {
        const QSqlError error = m_error;
        exec(QStringLiteral("ROLLBACK TO search_clear"));
        exec(QStringLiteral("RELEASE search_clear"));
        return fail(error);
    }
    return exec(QStringLiteral("RELEASE search_clear"));
}

QList<OfflineSearchIndex::Hit> OfflineSearchIndex::search(const QString &text, Type type, int limit) const
{
    QList<Hit> hits;
    const QString needle = SearchHighlight::needle(text);
    if (needle.isEmpty() || limit <= 0)
        return hits;
    const bool inLabel = type != Type::Info;
    const bool inInfo = type != Type::Text;

    const QString columns = QStringLiteral("t.entry, t.element, t.item, t.kind, t.label, t.info, p.node_id, p.saved_at,"
                                           " p.path");
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QString trigrams = trigramQuery(needle);
    if (!trigrams.isEmpty()) {
        q.prepare(QStringLiteral("SELECT %1 FROM search_index JOIN search_text t ON t.entry = search_index.rowid"
                                 " JOIN search_pages p ON p.seq = t.entry >> %2"
                                 " WHERE search_index MATCH ? ORDER BY search_index.rowid DESC")
                      .arg(columns)
                      .arg(ENTRY_BITS));
        q.addBindValue(trigrams);
    } else {
        QStringList conditions;
        const QStringList patterns = likePatterns(needle);
        for (const char *column : { "label", "info" }) {
            if ((column[0] == 'l' && !inLabel) || (column[0] == 'i' && !inInfo))
                continue;
            for (qsizetype i = 0; i < patterns.size(); ++i)
                conditions.append(QStringLiteral("t.%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(column)));
        }
        q.prepare(QStringLiteral("SELECT %1 FROM search_text t JOIN search_pages p ON p.seq = t.entry >> %2"
                                 " WHERE %3 ORDER BY t.entry DESC")
                      .arg(columns)
                      .arg(ENTRY_BITS)
                      .arg(conditions.join(QLatin1String(" OR "))));
        for (qsizetype c = 0; c < conditions.size(); ++c)
            q.addBindValue(patterns.at(c % patterns.size()));
    }
    if (!q.exec()) {
        fail(q.lastError());
        return hits;
    }

    // Where each node is in the list, so that it comes once; the column labels above bullets.
    QHash<int, qsizetype> nodes;
    QSet<int> bullets;
    QHash<qint64, QString> columnLabels;
    while (hits.size() < limit && q.next()) {
        Hit hit;
        hit.label = q.value(4).toString();
        hit.info = q.value(5).toString();
        hit.inLabel = inLabel && hit.label.contains(needle, Qt::CaseInsensitive);
        hit.inInfo = inInfo && hit.info.contains(needle, Qt::CaseInsensitive);
        if (!hit.inLabel && !hit.inInfo)
            continue;
        const qint64 entry = q.value(0).toLongLong();
        hit.element = q.value(1).toInt();
        hit.itemId = q.value(2).toInt();
        hit.kind = Kind(q.value(3).toInt());
        hit.pageId = q.value(6).toInt();
        hit.savedAt = QDateTime::fromMSecsSinceEpoch(q.value(7).toLongLong(), Qt::UTC);
        const QString path = q.value(8).toString();
        switch (hit.kind) {
        case Kind::Page:
            hit.path = pathParent(path);
            break;
        case Kind::Child:
            hit.path = path;
            break;
        case Kind::Bullet: {
            const qint64 column = (entry >> ENTRY_BITS << 32) | quint32(hit.element);
            if (!columnLabels.contains(column)) {
                QSqlQuery c(database());
                c.prepare(QStringLiteral("SELECT label FROM search_text WHERE entry >= ? AND entry < ? AND kind = ?"
                                         " AND element = ? LIMIT 1"));
                c.addBindValue((entry >> ENTRY_BITS) * ENTRIES_PER_PAGE);
                c.addBindValue((entry >> ENTRY_BITS) * ENTRIES_PER_PAGE + ENTRIES_PER_PAGE);
                c.addBindValue(int(Kind::Child));
                c.addBindValue(hit.element);
                columnLabels.insert(column, c.exec() && c.next() ? c.value(0).toString() : QString());
            }
            hit.path = pathJoin(path, columnLabels.value(column));
            break;
        }
        }
        if (hit.kind == Kind::Bullet) {
            if (bullets.contains(hit.itemId))
                continue;
            bullets.insert(hit.itemId);
            hits.append(hit);
            continue;
        }
        // A node is best opened on its parent's page, at its own column.
        const auto seen = nodes.constFind(hit.itemId);
        if (seen != nodes.cend()) {
            if (hits.at(*seen).kind == Kind::Page && hit.kind == Kind::Child)
                hits[*seen] = hit;
            continue;
        }
        nodes.insert(hit.itemId, hits.size());
        hits.append(hit);
    }
    return hits;
}
