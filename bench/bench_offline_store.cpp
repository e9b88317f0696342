// The offline page store: showing a stored page beside decoding the same page from the wire, and
// a store that is handed 5,000 pages (its size on disk, the time to show a stored page, the
// process's resident memory).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "GeneratedReply.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/offline/OfflinePageCodec.h"
#include "services/offline/OfflineStore.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

namespace {

QSharedPointer<Tree> decodeReply(const QByteArray &body, ServiceFault *fault)
{
    const SoapReplyDecoder::ResultType type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
    return qSharedPointerObjectCast<Tree>(SoapReplyDecoder::decode(body, type, fault).value<RecordRef>());
}

const QByteArray &wideReply()
{
    static const QByteArray r = generatedTreeReply(300, 12);
    return r;
}

// kB from /proc/self/status ("VmRSS", "VmHWM"); 0 elsewhere.
double statusMB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').first().toDouble() * 1024 / 1e6;
    }
    return 0;
}

// Gives back the room evictions freed, step by step as the app does between events; the
// longest step in nanoseconds.
qint64 shrink(OfflineStore &store)
{
    qint64 longest = 0;
    QElapsedTimer step;
    for (bool more = true; more;) {
        step.start();
        more = store.shrinkStep();
        longest = qMax(longest, step.nsecsElapsed());
    }
    return longest;
}

OfflineAccount account()
{
    return OfflineAccount::of(
        QStringLiteral("http://127.0.0.1:8640/sk2/"), QStringLiteral("DEMO"), QStringLiteral("bench"));
}

void BM_Show300ColumnsFromWire(benchmark::State &state)
{
    const QByteArray &body = wideReply();
    for (auto _ : state) {
        ServiceFault fault;
        QSharedPointer<Tree> tree = decodeReply(body, &fault);
        if (!tree)
            state.SkipWithError(qPrintable(fault.message()));
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        tree.reset(); // freeing the records is not showing
        Elementstyle::resetCache();
        state.ResumeTiming();
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
}

void BM_Show300ColumnsStored(benchmark::State &state)
{
    QTemporaryDir root;
    OfflineStore store(root.path(), account());
    ServiceFault fault;
    const QSharedPointer<Tree> tree = decodeReply(wideReply(), &fault);
    if (!tree || !store.storePage(tree)) {
        state.SkipWithError("cannot store the page");
        return;
    }
    const int id = tree->node()->id();
    for (auto _ : state) {
        std::optional<OfflineStore::StoredPage> page = store.page(id);
        if (!page)
            state.SkipWithError("the stored page is gone");
        benchmark::DoNotOptimize(page);
        state.PauseTiming();
        page.reset();
        Elementstyle::resetCache();
        state.ResumeTiming();
    }
    state.counters["stored_MB"] = double(OfflinePageCodec::encode(tree).size()) / 1e6;
}

// 5,000 pages of 4 to 40 columns (10 bullet lines each; some 70 MB in all), handed to a store with the default cap one
// after the other as a user would see them; then 200 of the pages still kept are shown again.
void BM_Store5000Pages(benchmark::State &state)
{
    constexpr int PAGES = 5000;
    QList<QSharedPointer<Tree>> shapes;
    for (int columns : { 4, 8, 12, 16, 24, 40 }) {
        ServiceFault fault;
        shapes.append(decodeReply(generatedTreeReply(columns, 10), &fault));
        if (!shapes.last()) {
            state.SkipWithError(qPrintable(fault.message()));
            return;
        }
    }
    for (auto _ : state) {
        QTemporaryDir root;
        OfflineStore store(root.path(), account());
        QElapsedTimer timer;
        timer.start();
        qint64 longestNs = 0;
        for (int i = 1; i <= PAGES; ++i) {
            const QSharedPointer<Tree> &tree = shapes.at(i % shapes.size());
            tree->node()->setId(i);
            const qint64 before = timer.nsecsElapsed();
            if (!store.storePage(tree)) {
                state.SkipWithError(qPrintable(store.lastError()));
                return;
            }
            longestNs = qMax(longestNs, timer.nsecsElapsed() - before);
            shrink(store);
        }
        const double storeMs = double(timer.nsecsElapsed()) / 1e6;
        state.counters["longest_store_ms"] = double(longestNs) / 1e6;
        const QList<OfflineStore::PageInfo> kept = store.pages();
        timer.restart();
        int shown = 0;
        for (int i = 0; i < 200 && i < kept.size(); ++i)
            shown += store.page(kept.at(i * 7 % kept.size()).nodeId).has_value();
        const double showMs = double(timer.nsecsElapsed()) / 1e6 / qMax(1, shown);
        state.counters["pages_kept"] = double(kept.size());
        state.counters["store_ms_per_page"] = storeMs / PAGES;
        state.counters["show_ms_per_page"] = showMs;
        state.counters["counted_MB"] = double(store.usedBytes()) / 1e6;
        state.counters["disk_MB"] = double(store.diskBytes()) / 1e6;
        state.counters["rss_MB"] = statusMB("VmRSS:");
        state.counters["peak_rss_MB"] = statusMB("VmHWM:");
        Elementstyle::resetCache();
    }
}

// What keeping a fetched page costs the thread that shows it: the 300-column page handed to a store
// already at its cap, so that keeping it evicts older pages; the longest of 40 such pages, and the
// longest of the steps that give the freed room back afterwards (each a call of its own from the
// app's event loop).
void BM_Keep300ColumnsInFullStore(benchmark::State &state)
{
    ServiceFault fault;
    const QSharedPointer<Tree> wide = decodeReply(wideReply(), &fault);
    const QSharedPointer<Tree> small = decodeReply(generatedTreeReply(40, 10), &fault);
    if (!wide || !small) {
        state.SkipWithError(qPrintable(fault.message()));
        return;
    }
    for (auto _ : state) {
        QTemporaryDir root;
        OfflineStore store(root.path(), account());
        int id = 1;
        while (store.usedBytes() < store.capBytes() - store.capBytes() / 20) {
            small->node()->setId(id++);
            store.storePage(small);
        }
        shrink(store);
        QElapsedTimer timer;
        timer.start();
        qint64 storingNs = 0;
        qint64 longestNs = 0;
        qint64 longestStepNs = 0;
        for (int i = 0; i < 40; ++i) {
            wide->node()->setId(id++);
            const qint64 before = timer.nsecsElapsed();
            store.storePage(wide);
            const qint64 took = timer.nsecsElapsed() - before;
            storingNs += took;
            longestNs = qMax(longestNs, took);
            longestStepNs = qMax(longestStepNs, shrink(store));
        }
        state.counters["mean_ms"] = double(storingNs) / 1e6 / 40;
        state.counters["longest_ms"] = double(longestNs) / 1e6;
        state.counters["longest_shrink_step_ms"] = double(longestStepNs) / 1e6;
        state.counters["disk_MB"] = double(store.diskBytes()) / 1e6;
    }
}

} // namespace

BENCHMARK(BM_Show300ColumnsFromWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Show300ColumnsStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store5000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Keep300ColumnsInFullStore)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Record::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
