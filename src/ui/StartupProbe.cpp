#include "StartupProbe.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcStartup, "skarnel.startup", QtWarningMsg)

void StartupProbe::watch(QQuickWindow *window)
{
    if (window && lcStartup().isInfoEnabled())
        new StartupProbe(window);
}

StartupProbe::StartupProbe(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    // The time is taken where the frame is presented (the render thread with the threaded render
    // loop), not when the GUI thread next gets to it: whatever the GUI thread does after the
    // frame does not hold up what the display shows.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            const qint64 at = QDateTime::currentMSecsSinceEpoch();
            QMetaObject::invokeMethod(
                this, [this, at] { frameSwapped(at); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void StartupProbe::frameSwapped(qint64 at)
{
    // Frames presented before this one's turn came (the GUI thread was busy) are not first.
    if (m_logged || m_window->property("starting").toBool())
        return;
    m_logged = true;
    qCInfo(lcStartup, "first screen drawn at %lld", at);
    // Kept until the window goes (after its render thread): a frame's call may still be on its
    // way from the render thread.
    disconnect(m_window, nullptr, this, nullptr);
}
