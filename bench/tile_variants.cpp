// The ways of drawing a tile's background (TileVariants.qml) in a real window: resident memory per
// tile and the time from asking for 60 more tiles to the frame that shows them, and the frames while
// a grid of 600 scrolls for 5 s. Run it under Xvfb like bench/page-flick:
//
//   QSG_RENDER_LOOP=threaded QSG_RHI_BACKEND=opengl xvfb-run -a -s "-screen 0 1920x1440x24"
//       build/bench/bench_tile_variants [layer shape rectangle bitmap none]

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <malloc.h>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "ui/AppSetup.h"

Q_IMPORT_QML_PLUGIN(SkarnelPlugin)

namespace {

QElapsedTimer g_clock;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 residentBytes()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    QGuiApplication app(argc, argv);
    AppSetup::prepareApplication();
    QStringList variants = app.arguments().mid(1);
    if (variants.isEmpty())
        variants = { QStringLiteral("none"), QStringLiteral("layer"), QStringLiteral("shape"),
            QStringLiteral("rectangle"), QStringLiteral("bitmap") };
    QQmlEngine engine;
    AppSetup::prepareEngine(&engine);
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(SKARNEL_BENCH_DIR "/TileVariants.qml")));
    printf("%-10s %14s %16s %8s %12s\n", "variant", "MB per tile", "60 more shown", "fps", "p95 interval");
    for (const QString &variant : variants) {
        auto *window = qobject_cast<QQuickWindow *>(component.createWithInitialProperties({ { "variant", variant } }));
        if (!window) {
            qCritical("%s", qPrintable(component.errorString()));
            return 1;
        }
        std::mutex mutex;
        std::vector<qint64> frames;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                frames.push_back(g_clock.nsecsElapsed());
            },
            Qt::DirectConnection);
        // A few tiles first, so that what the first one of a kind sets up is not counted per tile.
        window->setProperty("count", 6);
        spin(1000);
        const qint64 before = residentBytes();
        const qint64 asked = g_clock.nsecsElapsed();
        window->setProperty("count", 66);
        spin(1500);
        qint64 shown = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (qint64 f : frames)
                if (f > asked) {
                    shown = f;
                    break;
                }
        }
        const double perTile = (residentBytes() - before) / 1e6 / 60;

        window->setProperty("count", 600);
        spin(500);
        auto *grid = window->property("grid").value<QQuickItem *>();
        const qint64 start = g_clock.nsecsElapsed();
        while (g_clock.nsecsElapsed() - start < 5000000000LL) {
            const double t = (g_clock.nsecsElapsed() - start) / 5e9;
            grid->setProperty("contentY", (t < 0.5 ? t : 1 - t) * 2 * 12000);
            spin(4);
        }
        std::vector<double> intervals;
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            qint64 previous = 0;
            for (qint64 f : frames) {
                if (f < start)
                    continue;
                if (previous)
                    intervals.push_back((f - previous) / 1e6);
                previous = f;
                ++count;
            }
        }
        std::sort(intervals.begin(), intervals.end());
        const double p95
            = intervals.empty() ? 0 : intervals[std::min(intervals.size() - 1, intervals.size() * 95 / 100)];
        printf("%-10s %14.3f %13.1f ms %8.1f %9.1f ms\n", qPrintable(variant), perTile, (shown - asked) / 1e6,
            count / 5.0, p95);
        fflush(stdout);
        delete window;
        spin(500);
    }
    return 0;
}
