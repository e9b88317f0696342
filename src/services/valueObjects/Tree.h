#pragma once

#include "services/valueObjects/_Super_Tree.h"

// One page: the reply of getTree.
class Tree : public _Super_Tree
{
    Q_OBJECT

public:
    static QSharedPointer<Tree> create() { return QSharedPointer<Tree>::create(); }

    // Links the page's nodes into parent and index order; the page's own node gets no parent and
    // index 0.
    Q_INVOKABLE void configure();
};
