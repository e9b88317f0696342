#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QQuickWindow;
class StackPresence;

// Runs work that must not hold up a page the user is waiting for, once the page is shown: its view
// is the active view of its stack (a push transition over, as the user sees it settle) and the
// window has then drawn a frame (AfterFrame). A view that is active already waits for the frame
// alone; one that leaves its stack, or goes, before it is active runs the work after the next
// frame all the same.
class AfterPageShown : public QObject
{
    Q_OBJECT

public:
    // Never if `context` goes first.
    static void run(QQuickWindow *window, StackPresence *view, QObject *context, std::function<void()> work);

private:
    AfterPageShown(QQuickWindow *window, StackPresence *view, QObject *context, std::function<void()> work);
    void shown();

    QPointer<QQuickWindow> m_window;
    std::function<void()> m_work;
};
