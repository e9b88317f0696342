#pragma once

#include "services/valueObjects/_Super_Treenode.h"

#include <QWeakPointer>

// A node of the documentation tree. Besides its fields it knows its place in the page it came
// with (parent, index), set by configure(); these are not fields and decoding never sets them.
class Treenode : public _Super_Treenode
{
    Q_OBJECT
    // The parent is held weakly: the parent holds its children, and a page must not keep itself.
    Q_PROPERTY(Treenode *parent READ parentNode WRITE setParentNode NOTIFY parentChanged)
    Q_PROPERTY(double index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool showChildren READ showChildren WRITE setShowChildren NOTIFY showChildrenChanged)
    Q_PROPERTY(QString rawLabel READ rawLabel NOTIFY labelChanged)

public:
    static QSharedPointer<Treenode> create() { return QSharedPointer<Treenode>::create(); }

    // The label as plain text (absent reads as ""); rawLabel() is the text as the server sent it.
    QString label() const override;
    QString rawLabel() const { return _Super_Treenode::label(); }

    Treenode *parentNode() const;
    QSharedPointer<Treenode> parentRef() const { return m_parent.toStrongRef(); }
    void setParentNode(const QSharedPointer<Treenode> &parent);
    void setParentNode(Treenode *parent);

    // NaN before configure().
    double index() const { return m_index; }
    void setIndex(double index);

    bool showChildren() const { return m_showChildren; }
    void setShowChildren(bool showChildren);

    // Sets parent and index of this node, and of every node below it in list order, depth first,
    // parents before their children. A node met a second time (a reply that nests a node inside
    // itself) is not visited again.
    void configure(const QSharedPointer<Treenode> &parent, int index);

    // True without a parent, or when this is the parent's last child.
    Q_INVOKABLE bool isLastChild() const;

signals:
    void parentChanged();
    void indexChanged();
    void showChildrenChanged();

private:
    QWeakPointer<Treenode> m_parent;
    double m_index = qQNaN();
    bool m_showChildren = false;
};
