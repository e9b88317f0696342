#include "GraphicsPreload.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

void GraphicsPreload::start()
{
    if (m_thread.joinable() || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    m_thread = std::thread([] {
        QOpenGLContext context;
        context.create();
        // The window, when made, asks whether it may render on a thread of its own, and the
        // platform answers from a context it makes on the GUI thread: asked here, as soon as the
        // driver is in, the answer is ready by then. Never waited for.
        QMetaObject::invokeMethod(
            qApp, [] { QOpenGLContext::supportsThreadedOpenGL(); }, Qt::QueuedConnection);
    });
}

void GraphicsPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
