/*
 * Gives a tree node its place under its parent, and its label as plain text. configure() walks the
 * subtree and stores each place through setParentNode() and setIndex(), so listeners hear of it as
 * for a single assignment; isLastChild() relies on those results. The setters share one order:
 * return if nothing changes, store, announce to propertyChange listeners if there are some, then
 * emit the NOTIFY signal.
 */
#include "services/valueObjects/Treenode.h"

#include "utils/HyperText.h"

#include <QSet>
#include <QVector>

QString Treenode::label() const
{
    const QString raw = rawLabel();
    return raw.isNull() ? QString::fromLatin1("") : HyperText::stripHTMLWithNewLine(raw);
}

Treenode *Treenode::parentNode() const
{
    return m_parent.toStrongRef().data();
}

void Treenode::setParentNode(const QSharedPointer<Treenode> &parent)
{
    // A parent already destroyed reads as null, so clearing the link then counts as no change and
    // emits nothing.
    const QSharedPointer<Treenode> old = m_parent.toStrongRef();
    if (old == parent)
        return;
    m_parent = parent;
    if (hasChangeListeners())
        announce(QStringLiteral("parent"), RecordRules::toVariant(old), RecordRules::toVariant(parent));
    emit parentChanged();
}

void Treenode::setParentNode(Treenode *parent)
{
    QSharedPointer<Treenode> shared;
    if (takeShared(parent, shared))
        setParentNode(shared);
}

void Treenode::setIndex(double index)
{
    // Identity, as for any member that is not a field: NaN is never identical to NaN.
    if (m_index == index)
        return;
    const double old = std::exchange(m_index, index);
    if (hasChangeListeners())
        announce(QStringLiteral("index"), old, index);
    emit indexChanged();
}

void Treenode::setShowChildren(bool showChildren)
{
    if (m_showChildren == showChildren)
        return;
    m_showChildren = showChildren;
    if (hasChangeListeners())
        announce(QStringLiteral("showChildren"), !showChildren, showChildren);
    emit showChildrenChanged();
}

void Treenode::configure(const QSharedPointer<Treenode> &parent, int index)
{
    struct Step
    {
        Treenode *node;
        QSharedPointer<Treenode> parent;
        int index;
    };
    // An explicit stack: a deep page must not exhaust the call stack.
    QVector<Step> pending { { this, parent, index } };
    QSet<const Treenode *> visited;
    while (!pending.isEmpty()) {
        const Step step = pending.takeLast();
        // The first visit wins: for the list [A, B, A] node A keeps index 0, and its second entry
        // at index 2 is dropped.
        if (visited.contains(step.node))
            continue;
        visited.insert(step.node);
        step.node->setParentNode(step.parent);
        step.node->setIndex(step.index);
        const QSharedPointer<RecordList> children = step.node->nodeRef();
        if (!children || children->isEmpty())
            continue;
        const QSharedPointer<Treenode> self = qSharedPointerCast<Treenode>(step.node->sharedFromThis());
        // Pushed last to first, so that the first child is configured first.
        for (int i = children->size() - 1; i >= 0; --i) {
            // Entries that are no Treenode are skipped, but the index stays the position in the
            // list, so the numbers can have gaps.
            if (const QSharedPointer<Treenode> child = children->recordAt<Treenode>(i))
                pending.append({ child.data(), self, i });
        }
    }
}

bool Treenode::isLastChild() const
{
    const QSharedPointer<Treenode> parent = parentRef();
    if (!parent)
        return true;
    const QSharedPointer<RecordList> siblings = parent->nodeRef();
    // Under a parent with 3 children only index 2 gives true; an index still NaN equals nothing
    // and gives false.
    return m_index == (siblings ? siblings->size() : 0) - 1;
}
