#pragma once

#include <QObject>
#include <QQuickWindow>

#include <functional>

// Runs work that need not hold up what the user is waiting for once the window has shown its next
// frame: the frame that shows a newly built page is drawn first. Without a window, or one that
// draws nothing within a second (hidden, not exposed), the work runs then all the same.
class AfterFrame : public QObject
{
    Q_OBJECT

public:
    static constexpr int FALLBACK_MS = 1000;

    // Runs `work` after the next frame of `window`, at once without a window; never if `context`
    // goes first.
    static void run(QQuickWindow *window, QObject *context, std::function<void()> work);

private:
    AfterFrame(QQuickWindow *window, QObject *context, std::function<void()> work);
    void fire();

    std::function<void()> m_work;
    bool m_synchronized = false;
};
