// Decoding a large getTree reply into records, beside tokenising the same bytes with a bare
// QXmlStreamReader loop (the ceiling for any decoder built on it).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QXmlStreamReader>

#include "GeneratedReply.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Tree.h"

namespace {

const QByteArray &reply()
{
    // some 5 MB: 400 columns of 12 bullets
    static const QByteArray r = generatedTreeReply(400, 12);
    return r;
}

void BM_Tokenise(benchmark::State &state)
{
    const QByteArray &body = reply();
    for (auto _ : state) {
        QXmlStreamReader r(body);
        int tokens = 0;
        while (!r.atEnd()) {
            r.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
        if (r.hasError())
            state.SkipWithError("tokenising failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

void BM_DecodeTree(benchmark::State &state)
{
    const QByteArray &body = reply();
    const OperationInfo *op = _Super_Sk::operation(u"getTree");
    SoapReplyDecoder::ResultType type;
    type.kind = op->resultKind;
    type.recordType = op->resultType;
    for (auto _ : state) {
        ServiceFault fault;
        QVariant tree = SoapReplyDecoder::decode(body, type, &fault);
        if (fault.isFault() || !tree.value<RecordRef>())
            state.SkipWithError(qPrintable(fault.message()));
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        tree = QVariant(); // freeing the records is not decoding
        Elementstyle::resetCache();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.counters["MB"] = double(body.size()) / 1e6;
}

} // namespace

BENCHMARK(BM_Tokenise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTree)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Record::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
