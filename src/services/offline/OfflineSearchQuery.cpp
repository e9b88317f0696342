#include "OfflineSearchQuery.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <optional>

#include "services/offline/OfflineSearchSchema.h"
#include "services/offline/OfflineSearchTexts.h"

namespace {

using Kind = OfflineSearchTexts::Kind;
using Entry = OfflineSearchTexts::Entry;

// More trigrams narrow the candidates less and less; a long text is checked by the texts anyway.
constexpr int MAX_TRIGRAMS = 24;
constexpr int TRIGRAM = 3;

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

OfflineSearchQuery::OfflineSearchQuery(const QString &connectionName)
    : m_connection(connectionName)
{ }

QSqlDatabase OfflineSearchQuery::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool OfflineSearchQuery::fail(const QSqlError &error)
{
    m_error = error;
    m_failed = true;
    return false;
}

bool OfflineSearchQuery::exec(const QString &sql)
{
    QSqlQuery q(database());
    return q.exec(sql) || fail(q.lastError());
}

QList<OfflineSearchHit> OfflineSearchQuery::run(const QString &needle, bool inLabel, bool inInfo, int limit)
{
    QList<OfflineSearchHit> hits;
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
    // Where each node is in the list, so that it comes once; the places of hits that gave way to
    // the same node on an older page, taken out at the end.
    QHash<int, qsizetype> nodes;
    QList<qsizetype> gone;
    const auto given = [&] { return hits.size() - gone.size(); };
    // Small batches first, so that a text on many pages is found at once; then larger ones.
    qsizetype batch = 32;
    for (qsizetype from = 0; from < candidates.size() && given() < limit;
         from += batch, batch = qMin<qsizetype>(batch * 2, 1024)) {
        const QList<Candidate> looked = look(candidates.mid(from, batch), needle, inLabel, inInfo);
        for (const Candidate &c : looked) {
            if (given() >= limit)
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

            for (auto f = c.found.cbegin(); f != c.found.cend() && given() < limit; ++f) {
                const Entry &e = entries->at(f.key());
                OfflineSearchHit hit;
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
                // A node is best opened on its parent's page, at its own column: it comes among
                // that page's hits, so that the hits stay in the order their pages were saved.
                const auto seen = nodes.constFind(e.item);
                if (seen != nodes.cend()) {
                    if (hits.at(*seen).kind != Kind::Page || e.kind != Kind::Child)
                        continue;
                    gone.append(*seen);
                }
                nodes.insert(e.item, hits.size());
                hits.append(hit);
            }
        }
    }
    // Each place gave way once; the last first, so that the others stay where they are.
    std::sort(gone.begin(), gone.end());
    for (auto g = gone.crbegin(); g != gone.crend(); ++g)
        hits.removeAt(*g);
    return hits;
}

QList<OfflineSearchQuery::Candidate> OfflineSearchQuery::look(
    const QList<qint64> &nodeIds, const QString &needle, bool inLabel, bool inInfo)
{
    // The batch's texts in one statement (the numbers are our own), in the batch's order.
    QList<Candidate> batch(nodeIds.size(), Candidate {});
    {
        QHash<qint64, std::pair<qsizetype, bool>> where; // text id: candidate, labels
        QStringList numbers;
        for (qsizetype i = 0; i < nodeIds.size(); ++i) {
            batch[i].nodeId = nodeIds.at(i);
            where.insert(OfflineSearchSchema::labelsId(nodeIds.at(i)), { i, true });
            where.insert(OfflineSearchSchema::infosId(nodeIds.at(i)), { i, false });
            numbers << QString::number(OfflineSearchSchema::labelsId(nodeIds.at(i)))
                    << QString::number(OfflineSearchSchema::infosId(nodeIds.at(i)));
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
