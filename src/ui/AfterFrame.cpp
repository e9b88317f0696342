#include "AfterFrame.h"

#include <QTimer>

void AfterFrame::run(QQuickWindow *window, QObject *context, std::function<void()> work)
{
    if (!window) {
        work();
        return;
    }
    new AfterFrame(window, context, std::move(work));
}

AfterFrame::AfterFrame(QQuickWindow *window, QObject *context, std::function<void()> work)
    : QObject(context)
    , m_work(std::move(work))
{
    // Both come from the render thread under the threaded render loop, queued here in the order
    // they happened. A frame synchronised before now may still be on its way to the screen: only
    // a frame swapped after a synchronisation that began after now shows what was just built.
    connect(
        window, &QQuickWindow::afterSynchronizing, this, [this] { m_synchronized = true; }, Qt::QueuedConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (m_synchronized)
                fire();
        },
        Qt::QueuedConnection);
    connect(window, &QObject::destroyed, this, &AfterFrame::fire);
    QTimer::singleShot(FALLBACK_MS, this, &AfterFrame::fire);
    window->update();
}

void AfterFrame::fire()
{
    if (!m_work)
        return;
    auto work = std::move(m_work);
    m_work = nullptr;
    deleteLater();
    work();
}
