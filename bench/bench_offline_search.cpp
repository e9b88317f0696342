// Offline search and find on a page: a search over 5,000 stored pages (each query's time, by
// kind of query and search type; what the index adds to the store's size; the default cap kept),
// and find on the 200 x 50 page keystroke by keystroke.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>

#include "SearchBenchPages.h"
#include "services/offline/OfflineSearchIndex.h"
#include "services/offline/OfflineStore.h"
#include "services/valueObjects/Record.h"
#include "views/PageFinder.h"

namespace {

using Type = OfflineSearchIndex::Type;

OfflineAccount account()
{
    return OfflineAccount::of(
        QStringLiteral("http://127.0.0.1:8640/sk2/"), QStringLiteral("DEMO"), QStringLiteral("bench"));
}

struct Times
{
    QList<double> ms;
    void add(qint64 ns) { ms.append(double(ns) / 1e6); }
    double at(double quantile)
    {
        if (ms.isEmpty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms.at(qMin<qsizetype>(ms.size() - 1, qsizetype(quantile * double(ms.size()))));
    }
};

// What users type: words of the pages in any case, parts of words, two words, phrases of a
// sentence, texts the pages do not hold, and two letters.
QStringList queries(SearchBench::Generator &g)
{
    QStringList q;
    for (int i = 0; i < 24; ++i) {
        const QString w = i % 2 ? g.anyWord() : g.word();
        q.append(i % 3 == 0 ? w.toUpper() : w);
    }
    for (int i = 0; i < 8; ++i)
        q.append(g.anyWord().left(4));
    for (int i = 0; i < 8; ++i)
        q.append(g.sentence(3, 3).toLower());
    q << QStringLiteral("zyxw") << QStringLiteral("flux capacitor") << QStringLiteral("Qualitätsprüfung")
      << QStringLiteral("the") << QStringLiteral("qa") << QStringLiteral("ø") << QStringLiteral("xq");
    return q;
}

// The bytes the store's file gives its tables: the search index's and the rest.
std::pair<qint64, qint64> tableBytes(const QString &file)
{
    qint64 index = 0;
    qint64 rest = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-dbstat"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name LIKE 'search%', sum(pgsize) FROM dbstat GROUP BY 1"));
            while (q.next())
                (q.value(0).toBool() ? index : rest) = q.value(1).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-dbstat"));
    return { index, rest };
}

// Runs the store's work between events to its end; the longest step in nanoseconds.
qint64 settle(OfflineStore &store)
{
    qint64 longest = 0;
    QElapsedTimer step;
    for (bool more = true; more;) {
        step.start();
        more = store.idleStep();
        longest = qMax(longest, step.nsecsElapsed());
    }
    return longest;
}

// Each query by text, info and both, three rounds; the pages looked through on all cores, on four
// and on one.
void searchFigures(benchmark::State &state, OfflineStore &store, SearchBench::Generator &g, const std::string &prefix)
{
    const QStringList texts = queries(g);
    // The pages are looked through on all cores; a phone has four to eight, and one is the
    // slowest case.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int cores = pool->maxThreadCount();
    QElapsedTimer timer;
    for (int threads : { cores, 4, 1 }) {
        pool->setMaxThreadCount(threads);
        const std::string suffix = threads == cores ? std::string() : "_" + std::to_string(threads) + "_threads";
        Times all;
        Times shortOnes;
        int found = 0;
        for (int round = 0; round < 3; ++round) {
            for (const QString &text : texts) {
                for (Type type : { Type::Text, Type::Info, Type::Both }) {
                    timer.start();
                    const QList<OfflineSearchIndex::Hit> hits = store.search(text, type);
                    const qint64 ns = timer.nsecsElapsed();
                    found += int(hits.size());
                    (text.size() < 3 ? shortOnes : all).add(ns);
                }
            }
        }
        state.counters[prefix + "search_ms_p95" + suffix] = all.at(0.95);
        state.counters[prefix + "search_ms_max" + suffix] = all.at(1.0);
        state.counters[prefix + "short_search_ms_p95" + suffix] = shortOnes.at(0.95);
        if (threads == cores) {
            state.counters["threads"] = cores;
            state.counters[prefix + "queries"] = double(all.ms.size());
            state.counters[prefix + "search_ms_p50"] = all.at(0.5);
            state.counters[prefix + "hits_per_query"] = double(found) / double(all.ms.size() + shortOnes.ms.size());
        }
    }
    pool->setMaxThreadCount(cores);
}

// 5,000 pages of 3 to 12 columns of 2 to 8 bullet lines, kept in a store with room for all of
// them (the time to keep each, the index's share of the file), then searched.
void BM_OfflineSearch5000Pages(benchmark::State &state)
{
    constexpr int PAGES = 5000;
    for (auto _ : state) {
        QTemporaryDir root;
        SearchBench::Generator g;
        OfflineStore store(root.path(), account(), 1000LL * 1000 * 1000);
        Times keeping;
        QElapsedTimer timer;
        for (int id = 1; id <= PAGES; ++id) {
            const QSharedPointer<Tree> tree = g.page(id, g.between(3, 12), g.between(2, 8));
            timer.start();
            if (!store.storePage(tree)) {
                state.SkipWithError(qPrintable(store.lastError()));
                return;
            }
            keeping.add(timer.nsecsElapsed());
        }
        settle(store);
        const auto [index, rest] = tableBytes(store.databasePath());
        state.counters["store_MB"] = double(rest) / 1e6;
        state.counters["index_MB"] = double(index) / 1e6;
        state.counters["index_share"] = double(index) / double(rest);
        state.counters["keep_page_ms_p50"] = keeping.at(0.5);
        state.counters["keep_page_ms_p99"] = keeping.at(0.99);
        state.counters["keep_page_ms_max"] = keeping.at(1.0);
        searchFigures(state, store, g, "");
    }
}

// The same 5,000 pages handed to a store with the default cap: what it keeps stays within the cap,
// index included, and what it keeps is what is found.
void BM_SearchStoreWithinItsCap(benchmark::State &state)
{
    constexpr int PAGES = 5000;
    for (auto _ : state) {
        QTemporaryDir root;
        SearchBench::Generator g;
        OfflineStore store(root.path(), account());
        qint64 over = 0;
        qint64 longestStep = 0;
        Times keeping;
        QElapsedTimer timer;
        for (int id = 1; id <= PAGES; ++id) {
            const QSharedPointer<Tree> tree = g.page(id, g.between(3, 12), g.between(2, 8));
            timer.start();
            if (!store.storePage(tree)) {
                state.SkipWithError(qPrintable(store.lastError()));
                return;
            }
            keeping.add(timer.nsecsElapsed());
            over = qMax(over, qMax(store.usedBytes(), store.diskBytes()) - store.capBytes());
            // As the app runs them between events.
            longestStep = qMax(longestStep, settle(store));
        }
        const auto [index, rest] = tableBytes(store.databasePath());
        state.counters["cap_MB"] = double(store.capBytes()) / 1e6;
        state.counters["pages_kept"] = store.pageCount();
        state.counters["counted_MB"] = double(store.usedBytes()) / 1e6;
        state.counters["disk_MB"] = double(store.diskBytes()) / 1e6;
        state.counters["most_over_cap_bytes"] = double(qMax<qint64>(0, over));
        state.counters["keep_page_ms_p50"] = keeping.at(0.5);
        state.counters["keep_page_ms_p99"] = keeping.at(0.99);
        state.counters["keep_page_ms_max"] = keeping.at(1.0);
        state.counters["longest_idle_step_ms"] = double(longestStep) / 1e6;
        state.counters["index_share"] = double(index) / double(rest);
        searchFigures(state, store, g, "kept_");
    }
}

// The 200 x 50 page: reading its texts once, then each keystroke of typing words and taking them
// back letter by letter.
void BM_FindOn200x50Page(benchmark::State &state)
{
    SearchBench::Generator g;
    const QSharedPointer<Tree> tree = g.page(1, 200, 50);
    QStringList typed;
    for (int i = 0; i < 12; ++i)
        typed.append(g.anyWord());
    typed << g.sentence(3, 3) << QStringLiteral("zyxw");
    for (auto _ : state) {
        PageFinder finder;
        QElapsedTimer timer;
        timer.start();
        finder.setPage(tree->node());
        state.counters["read_page_ms"] = double(timer.nsecsElapsed()) / 1e6;
        Times keys;
        int matches = 0;
        for (const QString &word : std::as_const(typed)) {
            for (qsizetype n = 1; n <= word.size(); ++n) {
                timer.start();
                finder.setText(word.left(n));
                keys.add(timer.nsecsElapsed());
                matches += finder.count();
            }
            for (qsizetype n = word.size() - 1; n >= 0; --n) {
                timer.start();
                finder.setText(word.left(n));
                keys.add(timer.nsecsElapsed());
            }
        }
        state.counters["keystrokes"] = double(keys.ms.size());
        state.counters["key_ms_p50"] = keys.at(0.5);
        state.counters["key_ms_p95"] = keys.at(0.95);
        state.counters["key_ms_max"] = keys.at(1.0);
        benchmark::DoNotOptimize(matches);
    }
}

} // namespace

BENCHMARK(BM_OfflineSearch5000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchStoreWithinItsCap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindOn200x50Page)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Record::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
