#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Whether a view is still on its StackView, from what the stack and the view's attached StackView
// say (bound in QML). A popped or replaced view lives on through its exit transition with its old
// index; it has left the moment the operation that removed it is done, which is when the stack
// names its new current item: only then do the stack's depth and current item agree, so only then
// (and when the view's index changes) is the question asked.
class StackPresence : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY inputsChanged)
    // The view's StackView.index; -1 off the stack.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY inputsChanged)
    // The stack's depth and current item.
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY inputsChanged)
    Q_PROPERTY(QQuickItem *currentItem READ currentItem WRITE setCurrentItem NOTIFY inputsChanged)
    // The view's StackView.status is Active.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool onStack READ onStack NOTIFY onStackChanged)

public:
    explicit StackPresence(QObject *parent = nullptr);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    int index() const { return m_index; }
    void setIndex(int index);
    int depth() const { return m_depth; }
    void setDepth(int depth);
    QQuickItem *currentItem() const { return m_currentItem; }
    void setCurrentItem(QQuickItem *item);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool onStack() const { return m_onStack; }

signals:
    void inputsChanged();
    void activeChanged();
    void onStackChanged();
    // Once: the view was on the stack and is not any more.
    void left();
    // The view became the active view of its stack.
    void activated();

private:
    void update();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickItem> m_currentItem;
    int m_index = -1;
    int m_depth = 0;
    bool m_active = false;
    bool m_onStack = false;
    bool m_left = false;
};
