#pragma once

#include <QObject>
#include <QStringList>

// The busy blocker's state as the UI sees it. Core has no QML, so the indicator is driven through
// these signals; BlockerHandler owns the one instance.
class BlockerNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    // The indicator's size in layout units.
    Q_PROPERTY(int size READ size CONSTANT)
    // The servers the waits that can be cancelled are for ("127.0.0.1:8640"), each once; empty
    // while there are none.
    Q_PROPERTY(QString waitingFor READ waitingFor NOTIFY waitsChanged)
    Q_PROPERTY(bool cancellable READ cancellable NOTIFY waitsChanged)
    // After this long the indicator says what it waits for and offers Cancel.
    Q_PROPERTY(int longWaitMs READ longWaitMs CONSTANT)

public:
    static constexpr int INDICATOR_SIZE = 60;
    static constexpr int LONG_WAIT_MS = 3000;

    int count() const { return m_count; }
    bool isVisible() const { return m_count > 0; }
    int size() const { return INDICATOR_SIZE; }
    QString waitingFor() const;
    bool cancellable() const { return !m_waits.isEmpty(); }
    int longWaitMs() const { return LONG_WAIT_MS; }

    // For callers in QML; the same as BlockerHandler's static operations.
    Q_INVOKABLE void addBlocker();
    Q_INVOKABLE void removeBlocker();
    Q_INVOKABLE void reset();
    // Cancel: every wait that can be cancelled is asked to end (cancelRequested); waits that
    // cannot keep the indicator up.
    Q_INVOKABLE void cancel();

signals:
    void countChanged();
    void visibleChanged();
    // On every addBlocker: the indicator is taken down and put up again, so it comes in front.
    void raised();
    // The count reached 0: the indicator is taken down.
    void lowered();
    void waitsChanged();
    // The user cancelled the waits: each waiter that can ends its wait now, as failed.
    void cancelRequested();

private:
    friend class BlockerHandler;
    explicit BlockerNotifier(QObject *parent = nullptr)
        : QObject(parent)
    { }

    int m_count = 0;
    // One entry per outstanding wait that can be cancelled: the server it waits for.
    QStringList m_waits;
};
