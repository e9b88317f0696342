#pragma once

#include <QHash>
#include <QSharedPointer>

class Tree;

// The pages fetched since the logon, by the identifier of their node, within a budget of bytes
// (what their records hold, Record::footprint()). When a page does not fit, the pages used least
// recently go first; a page larger than the whole budget is not kept at all.
class PageTreeCache
{
public:
    // About 150 pages of the usual size, or three of 200 columns of 50 bullets.
    static constexpr qsizetype DEFAULT_LIMIT = 32 * 1024 * 1024;

    // Null if none; a page found counts as used now.
    QSharedPointer<Tree> get(int nodeId);
    // Replaces an earlier page of the same node.
    void put(int nodeId, const QSharedPointer<Tree> &tree);
    void clear();

    int size() const { return int(m_pages.size()); }
    qsizetype bytes() const { return m_bytes; }
    qsizetype limit() const { return m_limit; }
    // Pages beyond a smaller budget go at once.
    void setLimit(qsizetype bytes);

private:
    struct Page
    {
        QSharedPointer<Tree> tree;
        qsizetype bytes = 0;
        quint64 used = 0;
    };
    void remove(int nodeId);
    void fit();

    QHash<int, Page> m_pages;
    qsizetype m_bytes = 0;
    qsizetype m_limit = DEFAULT_LIMIT;
    quint64 m_clock = 0;
};
