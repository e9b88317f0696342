// The baseline of the start-up benchmark: a bare Qt Quick window, a rectangle and a text, no
// controls, no module of ours. Prints the wall-clock time of its first presented frame in
// milliseconds since the epoch, like the app's skarnel.startup line, and quits.
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 400; height: 720; visible: true
    Rectangle { anchors.fill: parent; color: "#eef1f5"
        Text { anchors.centerIn: parent; text: "Log on"; font.pixelSize: 24 } }
})");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // The time is taken where the frame is presented (the render thread), as the app's probe does.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            const long long at = QDateTime::currentMSecsSinceEpoch();
            QMetaObject::invokeMethod(
                qApp,
                [at] {
                    std::printf("first screen drawn at %lld\n", at);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    return app.exec();
}
