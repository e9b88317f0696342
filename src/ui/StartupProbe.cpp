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
    // Queued: frameSwapped comes from the render thread with the threaded render loop.
    connect(window, &QQuickWindow::frameSwapped, this, &StartupProbe::frameSwapped, Qt::QueuedConnection);
}

void StartupProbe::frameSwapped()
{
    if (m_window->property("starting").toBool())
        return;
    qCInfo(lcStartup, "first screen drawn at %lld", QDateTime::currentMSecsSinceEpoch());
    deleteLater();
    disconnect(m_window, nullptr, this, nullptr);
}
