/*
 * Starts the linking at the page's own node, if present.
 */
#include "services/valueObjects/Tree.h"

#include "services/valueObjects/Treenode.h"

void Tree::configure()
{
    if (const QSharedPointer<Treenode> node = nodeRef())
        node->configure(QSharedPointer<Treenode>(), 0);
}
