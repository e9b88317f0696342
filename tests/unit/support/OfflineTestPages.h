/*
 * Builds pages in memory from the bottom up, the same arguments giving the same content. page()
 * makes the owner and the styles first, then the columns with their links and bullets, and last
 * the root node and the Tree that holds them. Lists are filled as a PlainArray of RecordRef
 * variants and handed over through RecordList::wrap(). limitAddressSpace() stands apart from the
 * pages and changes the test process itself.
 */
#pragma once

// Pages built through the records' setters, for the offline store's tests: a process page of
// `columns` columns, each with `bullets` bullet lines carrying a document link, one owner shared
// by every column, and two element styles.

#include <QSharedPointer>
#include <QString>

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/Owner.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>
#endif

namespace OfflineTest {

inline QSharedPointer<Link> link(int id, const QString &label, const QString &type = QStringLiteral("file"))
{
    auto l = Link::create();
    l->setId(id);
    l->setLabel(label);
    l->setType(type);
    l->setStatus(type == QLatin1String("http") ? QStringLiteral("https://example.org/") + label : QString());
    return l;
}

// Column ids follow from the page id: page(5) has the columns 5001, 5002 and 5003. Bullet ids do
// not, so two pages repeat them.
inline QSharedPointer<Tree> page(int id, int columns = 3, int bullets = 2, const QString &title = QString())
{
    auto owner = Owner::create();
    owner->setOwner(7);
    owner->setEmail(QStringLiteral("quality@example.org"));

    PlainArray styles = PlainArray::create();
    for (int s : { 1, 2 }) {
        auto style = Elementstyle::create();
        style->setId(s);
        // Style 1 gets 0x1f3a5f, style 2 twice that, 0x3e74be; depth is set on style 2 alone.
        style->setBgColor(0x1f3a5f * s);
        style->setLineColor(0x404040);
        style->setDepth(s == 2);
        style->setShape(QStringLiteral("rectangle"));
        styles->append(QVariant::fromValue(RecordRef(style)));
    }

    PlainArray children = PlainArray::create();
    for (int c = 0; c < columns; ++c) {
        auto column = Treenode::create();
        column->setId(id * 1000 + c + 1);
        column->setLabel(QStringLiteral("<p>Step <b>%1</b></p><p>of %2</p>").arg(c + 1).arg(id));
        // Odd columns get a null text here, so a page of two or more columns has both present and
        // absent info.
        column->setInfo(c % 2 ? QString() : QStringLiteral("Check the <i>drawing</i> & the order, column %1").arg(c));
        // Alternates 1, 2, 1 and so on, which are the ids of the two styles above.
        column->setStyle(1 + c % 2);
        column->setType(QStringLiteral("process"));
        column->setOwner(owner);
        column->setWidthratio(0.25);
        column->setSearchable(true);
        PlainArray links = PlainArray::create();
        links->append(QVariant::fromValue(RecordRef(link(id * 100 + c, QStringLiteral("step-%1.pdf").arg(c)))));
        column->setLink(RecordList::wrap(links));
        PlainArray lines = PlainArray::create();
        for (int b = 0; b < bullets; ++b) {
            auto bullet = Bullet::create();
            // Column 1 has the bullets 100, 101 and so on; from 100 bullets a column the ids would
            // run into the next column's.
            bullet->setId(c * 100 + b);
            bullet->setLabel(QStringLiteral("Bullet %1.%2 — æøå ü &amp; <b>ß</b>").arg(c).arg(b));
            bullet->setLink(link(c * 100 + b, QStringLiteral("doc-%1-%2.txt").arg(c).arg(b),
                b % 2 ? QStringLiteral("http") : QStringLiteral("file")));
            lines->append(QVariant::fromValue(RecordRef(bullet)));
        }
        column->setBullet(RecordList::wrap(lines));
        children->append(QVariant::fromValue(RecordRef(column)));
    }

    auto node = Treenode::create();
    node->setId(id);
    node->setLabel(title.isEmpty() ? QStringLiteral("Page %1").arg(id) : title);
    node->setType(QStringLiteral("process"));
    node->setStyle(2);
    node->setNode(RecordList::wrap(children));

    auto tree = Tree::create();
    tree->setStyle(RecordList::wrap(styles));
    tree->setNode(node);
    // Read back from the node, so its label must be set before this. The three parts match the
    // three ids in pathids.
    tree->setPath(QStringLiteral("Process map|<b>Production</b>|") + node->rawLabel());
    tree->setPathids(QStringLiteral("1|20|%1").arg(id));
    return tree;
}

// Hostile-input tests bound their memory, so that a regression fails instead of exhausting the
// machine (not under AddressSanitizer, which reserves far more address space).
inline void limitAddressSpace(quint64 bytes)
{
#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
    struct rlimit limit;
    // Only the soft limit is lowered, and a limit that is already tighter stays. It then holds for
    // the rest of the process, later tests included.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > rlim_t(bytes))) {
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_AS, &limit);
    }
#else
    Q_UNUSED(bytes);
#endif
}

} // namespace OfflineTest
