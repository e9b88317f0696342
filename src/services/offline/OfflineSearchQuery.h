#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlError>
#include <QString>

#include <utility>

#include "services/offline/OfflineSearchHit.h"

class QSqlDatabase;

// One search of the offline index (OfflineSearchIndex::search): the trigrams find the pages that
// may hold the text, newest first; their texts, looked through side by side in batches, decide and
// say where; each hit names the page and column to open, a node once (on its parent's page where
// it is a column there). On the caller's open connection, in one read of the database.
class OfflineSearchQuery
{
public:
    explicit OfflineSearchQuery(const QString &connectionName);

    // At most limit hits for needle (a search text as SearchHighlight::needle makes it, of one line
    // and not empty) in the labels, the info texts or both.
    QList<OfflineSearchHit> run(const QString &needle, bool inLabel, bool inInfo, int limit);

    // Whether a statement failed, and how.
    bool failed() const { return m_failed; }
    QSqlError error() const { return m_error; }

private:
    // A page that may hold a searched text: its texts, and the lines that hold it (label, info).
    struct Candidate
    {
        qint64 nodeId = 0;
        QByteArray labels;
        QByteArray infos;
        QMap<int, std::pair<bool, bool>> found;
    };
    // Reads the texts of the pages nodeIds and looks for needle in them.
    QList<Candidate> look(const QList<qint64> &nodeIds, const QString &needle, bool inLabel, bool inInfo);

    QSqlDatabase database() const;
    bool exec(const QString &sql);
    bool fail(const QSqlError &error);

    QString m_connection;
    QSqlError m_error;
    bool m_failed = false;
};
