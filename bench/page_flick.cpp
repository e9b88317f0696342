// Flicks the app's pages in a real window with real X input (xdotool) and measures what a user
// sees: frames per second, frame intervals, the time from a tap on a tile to the drawn page, and
// resident memory; then flicks a bare Qt Quick ListView (BareList.qml) of the same geometry the
// same way, as the baseline. (Mouse events sent straight to the window would skip the pointing
// device's bookkeeping: flicked that way, the app grew by 20 MB every 20 s, which real input does
// not do.) Run it through bench/page-flick, which starts the demo server with the benchmark
// content (make-page-content.py) and a virtual X server. With --find it stops after the taps and
// types into the big page's find bar instead, timing each key until it is drawn.
//
//   bench_page_flick --url BASE --size 1280x800 --out DIR [--baseline FILE] [--long-seconds 60]
//                    [--cache-buffer WIDTHS] [--taps N] [--tap-only] [--find]
//
// Prints one "key value" line per figure. The content's node 1 is a main page of 30 tiles whose
// first tile opens the big process page (node 2); node 3 is a small process page; node 4 a main
// page of one tile.

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/Sk.h"
#include "ui/AppSetup.h"
#include "ui/Navigator.h"
#include "utils/BlockerHandler.h"

Q_IMPORT_QML_PLUGIN(SkarnelPlugin)

namespace {

constexpr int BIG_PAGE = 2;
constexpr int SMALL_PAGE = 3;
constexpr int START_PAGE = 1;
constexpr int ONE_TILE_PAGE = 4;
constexpr int START_PAGE_TILES = 30;
constexpr int DRAGS_PER_PASS = 100;
constexpr int PASS_MS = 20000;

QElapsedTimer g_clock;
qint64 g_start = 0; // g_clock's start on CLOCK_MONOTONIC

qint64 monotonicNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
QTextStream g_out(stdout);

qint64 nowNs()
{
    return g_clock.nsecsElapsed();
}

// Frame swaps, stamped on the render thread.
class FrameLog
{
public:
    void attach(QQuickWindow *window)
    {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { add(nowNs()); }, Qt::DirectConnection);
    }
    void add(qint64 t)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(t);
    }
    std::vector<qint64> between(qint64 from, qint64 to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<qint64> out;
        for (qint64 t : m_frames)
            if (t >= from && t <= to)
                out.push_back(t);
        return out;
    }
    qint64 last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.empty() ? 0 : m_frames.back();
    }
    qint64 firstAfter(qint64 t)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (qint64 f : m_frames)
            if (f > t)
                return f;
        return 0;
    }

private:
    std::mutex m_mutex;
    std::vector<qint64> m_frames;
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void spinUntilNs(qint64 t)
{
    const qint64 left = (t - nowNs()) / 1000000;
    if (left > 0)
        spin(int(left));
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Resident memory after the allocator has handed its free pages back: what is alive, not what
// the allocator keeps from earlier pages.
qint64 residentBytes()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The heap's bytes in use (glibc's count, allocation overhead included): what of the resident
// memory the program's own allocations hold, beside code, textures and the allocator's spare room.
qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

double mb(qint64 bytes)
{
    return bytes / 1e6;
}

// Waits until no frame has been drawn for quietMs (nothing moves any more).
void settle(FrameLog &log, int quietMs = 400, int timeoutMs = 8000)
{
    waitFor([&] { return nowNs() - log.last() > qint64(quietMs) * 1000000; }, timeoutMs);
}

// The pointer of the X server, moved by xdotool: real input events with the server's timestamps,
// read by the app's event loop as a user's would be.
class Pointer
{
public:
    explicit Pointer(QQuickWindow *window)
        : m_window(window)
    { }
    void tap(QPointF p) { run(move(p) << QStringLiteral("click") << QStringLiteral("1")); }
    // A key of the X server's keyboard (xdotool's key names), to the window under the pointer.
    void key(const QString &name) { run({ QStringLiteral("key"), name }); }
    // A finger's flick: pressed, moved over about 100 ms, lifted.
    void drag(QPointF from, QPointF to)
    {
        constexpr int steps = 6;
        QStringList args = move(from);
        args << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int i = 1; i <= steps; ++i)
            args << QStringLiteral("sleep") << QStringLiteral("0.016")
                 << move(from + (to - from) * (double(i) / steps));
        args << QStringLiteral("mouseup") << QStringLiteral("1");
        run(args);
    }

private:
    QStringList move(QPointF p) const
    {
        const QPoint g = m_window->mapToGlobal(p.toPoint());
        return { QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y()) };
    }
    // Runs one xdotool chain while the event loop goes on.
    void run(const QStringList &args)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 5000);
        if (xdotool.exitCode() != 0 || xdotool.exitStatus() != QProcess::NormalExit)
            qWarning("xdotool failed: %s", xdotool.readAllStandardError().constData());
    }

    QQuickWindow *m_window;
};

struct PassFigures
{
    double fps = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double longestMs = 0;
    int frames = 0;
    // As a 60 Hz display shows them: Xvfb has no refresh to wait for, so a frame that input asks
    // for between two animation ticks is drawn at once, and more than 60 come in a second; a
    // display shows the last frame of each refresh. The refreshes that showed a new frame, per
    // second, and the p95 interval between them.
    double displayFps = 0;
    double displayP95Ms = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// 100 drags in 20 s over the middle of `area`: half of them forward, then back, so that the list
// never meets its ends.
PassFigures flickPass(QQuickWindow *window, FrameLog &log, QRectF area)
{
    Pointer pointer(window);
    const qint64 start = nowNs();
    const double y = area.center().y();
    const QPointF right(area.left() + area.width() * 0.8, y);
    const QPointF left(area.left() + area.width() * 0.2, y);
    for (int i = 0; i < DRAGS_PER_PASS; ++i) {
        spinUntilNs(start + qint64(i) * PASS_MS / DRAGS_PER_PASS * 1000000);
        if (i < DRAGS_PER_PASS / 2)
            pointer.drag(right, left);
        else
            pointer.drag(left, right);
    }
    spinUntilNs(start + qint64(PASS_MS) * 1000000);
    const qint64 end = nowNs();
    const std::vector<qint64> frames = log.between(start, end);
    if (qEnvironmentVariableIsSet("SKARNEL_BENCH_FRAMES")) {
        QFile dump(qEnvironmentVariable("SKARNEL_BENCH_FRAMES"));
        if (dump.open(QIODevice::Append)) {
            QTextStream t(&dump);
            t << "pass";
            for (qint64 f : frames)
                t << ' ' << (f - start) / 1000;
            t << '\n';
        }
    }
    PassFigures f;
    f.frames = int(frames.size());
    f.fps = frames.size() / ((end - start) / 1e9);
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back((frames[i] - frames[i - 1]) / 1e6);
    f.medianMs = percentile(intervals, 0.5);
    f.p95Ms = percentile(intervals, 0.95);
    f.longestMs = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    constexpr double refreshNs = 1e9 / 60;
    std::vector<qint64> refreshes;
    for (qint64 t : frames) {
        const qint64 r = qint64(double(t - start) / refreshNs);
        if (refreshes.empty() || refreshes.back() != r)
            refreshes.push_back(r);
    }
    f.displayFps = refreshes.size() / ((end - start) / 1e9);
    std::vector<double> shown;
    for (size_t i = 1; i < refreshes.size(); ++i)
        shown.push_back(double(refreshes[i] - refreshes[i - 1]) * refreshNs / 1e6);
    f.displayP95Ms = percentile(shown, 0.95);
    return f;
}

void print(const QString &key, double value, const char *unit = "")
{
    g_out << key << ' ' << QString::number(value, 'f', 2) << unit << Qt::endl;
}

void printPass(const QString &prefix, const PassFigures &f)
{
    print(prefix + QStringLiteral(".fps"), f.fps);
    print(prefix + QStringLiteral(".frames"), f.frames);
    print(prefix + QStringLiteral(".interval_median_ms"), f.medianMs);
    print(prefix + QStringLiteral(".interval_p95_ms"), f.p95Ms);
    print(prefix + QStringLiteral(".longest_frame_ms"), f.longestMs);
    print(prefix + QStringLiteral(".display_fps"), f.displayFps);
    print(prefix + QStringLiteral(".display_interval_p95_ms"), f.displayP95Ms);
}

class App
{
public:
    App(QQuickWindow *window, FrameLog &log)
        : m_window(window)
        , m_log(log)
    {
        m_navigator = window->findChild<QQuickItem *>(QStringLiteral("processNavigator"));
    }

    QQuickItem *page() const
    {
        return m_navigator ? m_navigator->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    int currentPage() const
    {
        QQuickItem *p = page();
        return p ? p->property("currentPage").toInt() : -1;
    }
    QQuickItem *pageChild(const char *name) const
    {
        QQuickItem *p = page();
        return p ? p->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    static QQuickItem *itemAt(QQuickItem *view, int index)
    {
        QQuickItem *item = nullptr;
        if (view)
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    // The page is in, nothing blocks, the stack has stopped moving and its first entry is built.
    bool shows(int node) const
    {
        if (currentPage() != node || BlockerHandler::count() != 0 || m_navigator->property("busy").toBool())
            return false;
        const bool process = page()->property("state").toString() == QLatin1String("processView");
        return itemAt(pageChild(process ? "processList" : "mainPageList"), 0) != nullptr;
    }
    bool show(int node)
    {
        if (!Navigator::instance()->showNode(node))
            return false;
        const bool ok = waitFor([&] { return shows(node); }, 30000);
        settle(m_log);
        return ok;
    }

    QQuickWindow *m_window;
    QQuickItem *m_navigator = nullptr;
    FrameLog &m_log;
};

bool save(QQuickWindow *window, const QString &path)
{
    return window->grabWindow().save(path);
}

struct TapFigures
{
    double toDrawnMs = 0;
    double longestGapMs = 0;
    double toDecodedMs = 0;
};

// Taps the start page's first tile, which opens the big page, and waits until that page is drawn.
bool tapBigPage(App &shell, Pointer &pointer, FrameLog &log, std::vector<TapFigures> &taps)
{
    QQuickItem *tile = App::itemAt(shell.pageChild("mainPageList"), 0);
    if (!tile) {
        qCritical("no tile to tap");
        return false;
    }
    const QPointF at = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 3));
    const qint64 tapped = nowNs();
    pointer.tap(at);
    qint64 treeIn = 0;
    if (!waitFor(
            [&] {
                if (!treeIn && shell.currentPage() == BIG_PAGE)
                    treeIn = nowNs();
                return shell.shows(BIG_PAGE);
            },
            60000)) {
        qCritical("the big page did not come up");
        return false;
    }
    const qint64 ready = nowNs();
    waitFor([&] { return log.firstAfter(ready) != 0; }, 5000);
    const qint64 drawn = log.firstAfter(ready);
    qint64 longestGap = 0, previous = tapped;
    for (qint64 f : log.between(tapped, drawn)) {
        longestGap = std::max(longestGap, f - previous);
        previous = f;
    }
    // For cutting a profile to the tap (perf record -k CLOCK_MONOTONIC, perf report --time A,B).
    qInfo("tap on the monotonic clock: %.6f,%.6f s", (g_start + tapped) / 1e9, (g_start + drawn) / 1e9);
    taps.push_back({ (drawn - tapped) / 1e6, longestGap / 1e6, (treeIn - tapped) / 1e6 });
    return true;
}

// The first tap's figures as they were always given, then the median, least and most of all taps.
void printTaps(const std::vector<TapFigures> &taps)
{
    print(QStringLiteral("app.tap_to_drawn_ms"), taps.front().toDrawnMs);
    print(QStringLiteral("app.tap_longest_gap_ms"), taps.front().longestGapMs);
    print(QStringLiteral("app.tap_to_page_decoded_ms"), taps.front().toDecodedMs);
    std::vector<double> drawn;
    for (const TapFigures &t : taps)
        drawn.push_back(t.toDrawnMs);
    print(QStringLiteral("app.taps"), double(taps.size()));
    print(QStringLiteral("app.tap_to_drawn_median_ms"), percentile(drawn, 0.5));
    print(QStringLiteral("app.tap_to_drawn_min_ms"), *std::min_element(drawn.begin(), drawn.end()));
    print(QStringLiteral("app.tap_to_drawn_max_ms"), *std::max_element(drawn.begin(), drawn.end()));
}

// When the last key came into the window, on the GUI thread.
class KeyStamp : public QObject
{
public:
    qint64 last = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            last = nowNs();
        return false;
    }
};

// Find on the big page as a user types: the find bar opened, words typed key by key (real X
// input) and taken back with Backspace; for each key, the time from its arrival in the window to
// the first frame drawn after it has been handled (the count, the mark and the pager moved).
bool findFigures(QQuickWindow *window, App &shell, Pointer &pointer, FrameLog &log)
{
    QQuickItem *bar = shell.pageChild("findBar");
    if (!bar) {
        qCritical("no find bar on the big page");
        return false;
    }
    QMetaObject::invokeMethod(bar, "open");
    settle(log);
    KeyStamp stamp;
    window->installEventFilter(&stamp);
    std::vector<double> keys;
    int matches = 0;
    const QStringList words { QStringLiteral("the"), QStringLiteral("order"), QStringLiteral("warehouse"),
        QStringLiteral("deviations"), QStringLiteral("customer"), QStringLiteral("quality log"),
        QStringLiteral("zyxw") };
    auto press = [&](const QString &key) {
        const qint64 before = stamp.last;
        pointer.key(key);
        if (!waitFor([&] { return stamp.last != before && log.firstAfter(stamp.last) != 0; }, 5000))
            return false;
        keys.push_back((log.firstAfter(stamp.last) - stamp.last) / 1e6);
        matches += bar->property("finder").value<QObject *>()->property("count").toInt();
        settle(log, 150);
        return true;
    };
    for (const QString &word : words) {
        for (const QChar c : word) {
            if (!press(c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c)))
                return false;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (!press(QStringLiteral("BackSpace")))
                return false;
        }
    }
    window->removeEventFilter(&stamp);
    print(QStringLiteral("find.keystrokes"), double(keys.size()));
    print(QStringLiteral("find.matches_per_key"), double(matches) / double(keys.size()));
    print(QStringLiteral("find.key_to_drawn_median_ms"), percentile(keys, 0.5));
    print(QStringLiteral("find.key_to_drawn_p95_ms"), percentile(keys, 0.95));
    print(QStringLiteral("find.key_to_drawn_max_ms"), *std::max_element(keys.begin(), keys.end()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    g_start = monotonicNs();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Skarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Skarnel page benchmark"));

    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("url"), QStringLiteral("Demo server base URL."), QStringLiteral("url") });
    parser.addOption({ QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
        QStringLiteral("1280x800") });
    parser.addOption({ QStringLiteral("out"), QStringLiteral("Folder for screenshots."), QStringLiteral("dir"),
        QStringLiteral(".") });
    parser.addOption({ QStringLiteral("baseline"), QStringLiteral("The bare list's QML file."), QStringLiteral("file"),
        QStringLiteral(SKARNEL_BENCH_DIR "/BareList.qml") });
    parser.addOption({ QStringLiteral("long-seconds"), QStringLiteral("Seconds of flicking for the memory check."),
        QStringLiteral("s"), QStringLiteral("60") });
    parser.addOption({ QStringLiteral("cache-buffer"),
        QStringLiteral("Overrides the process list's cacheBuffer, in list widths (for choosing it)."),
        QStringLiteral("widths") });
    parser.addOption({ QStringLiteral("taps"),
        QStringLiteral("How many times to tap the big page's tile (the page fetched anew each time)."),
        QStringLiteral("n"), QStringLiteral("5") });
    parser.addOption({ QStringLiteral("tap-only"), QStringLiteral("Stop after the taps (for profiling them).") });
    parser.addOption({ QStringLiteral("find"),
        QStringLiteral("After the taps, type words into the big page's find bar and stop.") });
    parser.process(app);
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    const QString out = parser.value(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString tag = parser.value(QStringLiteral("size"));

    // Log on by itself with the benchmark account, keeping the password in memory only.
    QTemporaryDir config;
    const QString provisioning = config.filePath(QStringLiteral("login.xml"));
    QFile login(provisioning);
    if (!login.open(QIODevice::WriteOnly))
        return 1;
    login.write(
        "<LoginInfo start=\"true\"><domain>DEMO</domain><user>demo</user><password>demo</password></LoginInfo>");
    login.close();
    Preferences *prefs = Preferences::createInstance(std::make_unique<MemorySecretStore>(), provisioning);
    prefs->clearStore();
    prefs->setUrl(parser.value(QStringLiteral("url")));

    AppSetup::prepareApplication();
    QQmlApplicationEngine engine;
    AppSetup::prepareEngine(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Skarnel/Skarnel.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    window->setWidth(width);
    window->setHeight(height);
    window->setPosition(0, 0);
    FrameLog log;
    log.attach(window);
    App shell(window, log);

    if (!waitFor([&] { return shell.shows(START_PAGE); }, 30000)) {
        qCritical("the start page did not come up");
        return 2;
    }
    settle(log);
    save(window, out + QStringLiteral("/main-30-tiles-") + tag + QStringLiteral(".png"));

    // Memory per tile: the 30-tile page against the one-tile page, each the only page on the stack.
    qint64 oneTile = 0, thirtyTiles = 0;
    for (int round = 0; round < 2; ++round) {
        shell.show(ONE_TILE_PAGE);
        spin(300);
        oneTile = residentBytes();
        shell.show(START_PAGE);
        spin(300);
        thirtyTiles = residentBytes();
    }
    print(QStringLiteral("app.rss_one_tile_page_mb"), mb(oneTile));
    print(QStringLiteral("app.rss_30_tile_page_mb"), mb(thirtyTiles));
    print(QStringLiteral("app.per_tile_mb"), mb(thirtyTiles - oneTile) / (START_PAGE_TILES - 1));

    // A small process page, then back to the start page: the columns' components are compiled.
    shell.show(SMALL_PAGE);
    spin(300);
    const qint64 smallPage = residentBytes();
    const qint64 smallHeap = heapBytes();
    print(QStringLiteral("app.rss_small_page_mb"), mb(smallPage));
    shell.show(START_PAGE);

    // Tap on the big page's tile until the page is drawn (first fetch: over the loopback).
    Pointer pointer(window);
    std::vector<TapFigures> taps;
    if (!tapBigPage(shell, pointer, log, taps))
        return 2;
    settle(log);
    spin(500);
    const qint64 bigPage = residentBytes();
    print(QStringLiteral("app.rss_big_page_mb"), mb(bigPage));
    print(QStringLiteral("app.big_minus_small_mb"), mb(bigPage - smallPage));
    print(QStringLiteral("app.heap_big_minus_small_mb"), mb(heapBytes() - smallHeap));
    save(window, out + QStringLiteral("/process-200x50-") + tag + QStringLiteral(".png"));

    // The same tap again, each time with the cache emptied so that the page is fetched anew: the
    // median and the spread, as the machine's load moves single figures.
    const int tapCount = std::max(1, parser.value(QStringLiteral("taps")).toInt());
    while (int(taps.size()) < tapCount) {
        shell.show(START_PAGE);
        Preferences::instance()->sk()->resetCache();
        if (!tapBigPage(shell, pointer, log, taps))
            return 2;
        settle(log);
    }
    printTaps(taps);
    if (parser.isSet(QStringLiteral("tap-only")))
        return 0;
    if (parser.isSet(QStringLiteral("find")))
        return findFigures(window, shell, pointer, log) ? 0 : 2;

    QQuickItem *list = shell.pageChild("processList");
    if (parser.isSet(QStringLiteral("cache-buffer")))
        list->setProperty("cacheBuffer", int(parser.value(QStringLiteral("cache-buffer")).toDouble() * list->width()));
    print(QStringLiteral("app.cache_buffer_px"), list->property("cacheBuffer").toInt());
    const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const PassFigures first = flickPass(window, log, area);
    printPass(QStringLiteral("app"), first);
    settle(log);
    const qint64 afterFirst = residentBytes();
    const int longPasses = std::max(1, parser.value(QStringLiteral("long-seconds")).toInt() * 1000 / PASS_MS);
    PassFigures worst = first;
    QStringList perPass;
    for (int i = 0; i < longPasses; ++i) {
        const PassFigures f = flickPass(window, log, area);
        worst.longestMs = std::max(worst.longestMs, f.longestMs);
        perPass << QString::number(mb(residentBytes() - afterFirst), 'f', 1);
    }
    g_out << "app.rss_growth_per_pass_mb " << perPass.join(QLatin1Char(' ')) << Qt::endl;
    settle(log);
    print(QStringLiteral("app.rss_after_first_pass_mb"), mb(afterFirst));
    print(QStringLiteral("app.rss_growth_long_flick_mb"), mb(residentBytes() - afterFirst));
    print(QStringLiteral("app.long_flick_longest_frame_ms"), worst.longestMs);
    const int columnWidth = shell.page()->property("columnWidth").toInt();
    const qreal spacing = list->property("spacing").toReal();
    save(window, out + QStringLiteral("/process-200x50-flicked-") + tag + QStringLiteral(".png"));
    window->hide();

    // The baseline: a bare ListView of 200 Rectangle+Text delegates of the columns' width, in a
    // window of the same size, flicked the same way over the same area.
    QQmlComponent baseline(&engine, QUrl::fromLocalFile(parser.value(QStringLiteral("baseline"))));
    QObject *bare = baseline.createWithInitialProperties({ { QStringLiteral("width"), width },
        { QStringLiteral("height"), height }, { QStringLiteral("delegateWidth"), columnWidth },
        { QStringLiteral("spacing"), spacing }, { QStringLiteral("listRect"), area } });
    auto *bareWindow = qobject_cast<QQuickWindow *>(bare);
    if (!bareWindow) {
        qCritical("%s", qPrintable(baseline.errorString()));
        return 2;
    }
    bareWindow->setPosition(0, 0);
    bareWindow->show();
    FrameLog bareLog;
    bareLog.attach(bareWindow);
    waitFor([&] { return bareLog.last() != 0; }, 10000);
    settle(bareLog);
    printPass(QStringLiteral("bare"), flickPass(bareWindow, bareLog, area));
    return 0;
}
