#pragma once

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <optional>

class OfflineDatabase;
class Tree;

// The pages of an offline store: each kept in OfflinePageCodec's form under the node id the
// server sent, with its title, when it was saved and when it was last used.
class OfflinePageTable
{
public:
    struct StoredPage
    {
        QSharedPointer<Tree> tree;
        QDateTime savedAt;
    };
    struct PageInfo
    {
        int nodeId = 0;
        QString title;
        QDateTime savedAt;
        qint64 bytes = 0;
    };

    explicit OfflinePageTable(OfflineDatabase &db);

    // Keeps the page under its node's id, replacing an earlier copy; *nodeId is that id. False
    // (and the store's last error) for a page without a node, one whose encoding passes maxBytes,
    // or a failed write.
    bool store(const QSharedPointer<Tree> &tree, const QDateTime &savedAt, qint64 maxBytes, int *nodeId);
    // The stored page, decoded afresh (its styles registered); counts as a use. A page that does
    // not decode is dropped (open for writing) and reads as absent.
    std::optional<StoredPage> page(int nodeId);
    // The same without counting as a use and without dropping anything (for the search index).
    std::optional<StoredPage> peek(int nodeId) const;
    std::optional<QDateTime> savedAt(int nodeId) const;
    // Most recently used first.
    QList<PageInfo> pages() const;
    int count() const;
    // In the caller's transaction where it has one.
    bool remove(const QList<int> &nodeIds);
    bool removeAll(const char *what);

private:
    OfflineDatabase &m_db;
};
