/*
 * Keeps pages in a hash with a running total of their bytes. Storing or finding a page stamps it
 * with the next tick of m_clock, and fit() drops the lowest stamps until the total is within the
 * limit.
 */
#include "PageTreeCache.h"

#include "services/valueObjects/Tree.h"

QSharedPointer<Tree> PageTreeCache::get(int nodeId)
{
    const auto it = m_pages.find(nodeId);
    if (it == m_pages.end())
        return {};
    it->used = ++m_clock;
    return it->tree;
}

void PageTreeCache::put(int nodeId, const QSharedPointer<Tree> &tree)
{
    // Comes before the checks, so a null or oversized tree still removes the node's earlier page.
    remove(nodeId);
    if (!tree)
        return;
    const qsizetype bytes = tree->footprint();
    // Once inserted, such a page would carry the newest stamp, and fit() would drop all others
    // before it.
    if (bytes > m_limit)
        return;
    // The size is stored so that remove() subtracts exactly what was added, even if the tree has
    // changed since.
    m_pages.insert(nodeId, Page { tree, bytes, ++m_clock });
    m_bytes += bytes;
    fit();
}

void PageTreeCache::clear()
{
    // Swapped out first: a page's destructor must not see a half-cleared cache.
    QHash<int, Page> old;
    old.swap(m_pages);
    m_bytes = 0;
}

void PageTreeCache::setLimit(qsizetype bytes)
{
    m_limit = bytes;
    fit();
}

void PageTreeCache::remove(int nodeId)
{
    const auto it = m_pages.constFind(nodeId);
    if (it == m_pages.constEnd())
        return;
    m_bytes -= it->bytes;
    m_pages.erase(it);
}

void PageTreeCache::fit()
{
    // With a limit of 100, pages of 60 and 30 and a new one of 40 make 130; dropping the 60, if
    // oldest, leaves 70.
    while (m_bytes > m_limit && !m_pages.isEmpty()) {
        auto oldest = m_pages.constBegin();
        for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        remove(oldest.key());
    }
}
