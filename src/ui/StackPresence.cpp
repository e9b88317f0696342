#include "StackPresence.h"

StackPresence::StackPresence(QObject *parent)
    : QObject(parent)
{ }

void StackPresence::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    m_item = item;
    emit inputsChanged();
    update();
}

void StackPresence::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit inputsChanged();
    update();
}

void StackPresence::setDepth(int depth)
{
    if (depth == m_depth)
        return;
    // The stack announces its depth before its current item: in between the two disagree.
    m_depth = depth;
    emit inputsChanged();
}

void StackPresence::setCurrentItem(QQuickItem *item)
{
    if (item == m_currentItem)
        return;
    m_currentItem = item;
    emit inputsChanged();
    update();
}

void StackPresence::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (active)
        emit activated();
}

void StackPresence::update()
{
    // Below the top it is on the stack while it has an index; at the top, while it is the current item.
    const bool onStack
        = m_item && m_index >= 0 && (m_index < m_depth - 1 || (m_index == m_depth - 1 && m_currentItem == m_item));
    if (onStack == m_onStack)
        return;
    m_onStack = onStack;
    emit onStackChanged();
    if (!onStack && !m_left) {
        m_left = true;
        emit left();
    }
}
