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
    });
}

void GraphicsPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
