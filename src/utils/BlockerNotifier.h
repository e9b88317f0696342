#pragma once

#include <QObject>

// The busy blocker's state as the UI sees it. Core has no QML, so the indicator is driven through
// these signals; BlockerHandler owns the one instance.
class BlockerNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    // The indicator's size in layout units.
    Q_PROPERTY(int size READ size CONSTANT)

public:
    static constexpr int INDICATOR_SIZE = 60;

    int count() const { return m_count; }
    bool isVisible() const { return m_count > 0; }
    int size() const { return INDICATOR_SIZE; }

    // For callers in QML; the same as BlockerHandler's static operations.
    Q_INVOKABLE void addBlocker();
    Q_INVOKABLE void removeBlocker();
    Q_INVOKABLE void reset();

signals:
    void countChanged();
    void visibleChanged();
    // On every addBlocker: the indicator is taken down and put up again, so it comes in front.
    void raised();
    // The count reached 0: the indicator is taken down.
    void lowered();

private:
    friend class BlockerHandler;
    explicit BlockerNotifier(QObject *parent = nullptr)
        : QObject(parent)
    { }

    int m_count = 0;
};
