// Decoding a large getTree reply into records, beside the bare parse of the same bytes by the
// parser under the reader (the ceiling for any decoder built on it) and the reader's own checks.
// The reply is a generated page (PHP SoapServer style; SKARNEL_BENCH_COLUMNS columns of 20 bullet
// lines, 300 unless set), or the file named by SKARNEL_BENCH_REPLY.
// "MB/s" is 10^6 bytes per second (Google Benchmark's bytes_per_second is 2^20).
//
// Like with like: every benchmark here hands the parser a buffer of its own, made outside the
// timing (the connection hands over the reply it received), and runs in a process whose heap keeps
// its pages (main() tells glibc so), so that none of them pays for fresh pages from the kernel
// after its first round; the counter "faults" says how many each round took. What a decode costs
// as the first one in a process (the CLI's, or the app's on a page of a size not seen before) is
// BM_DecodeOneShot: fresh processes of this program that decode once.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>

#include "GeneratedReply.h"
#include "services/http/RecordJson.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/http/soap/SoapXmlReader.h"
#include "services/http/soap/WsdlDefinition.h"
#include "services/http/soap/XmlTree.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

namespace {

const QByteArray &reply()
{
    static const QByteArray r = [] {
        const QString file = qEnvironmentVariable("SKARNEL_BENCH_REPLY");
        if (file.isEmpty()) {
            // Some 5.7 MB: 300 columns of 20 bullets; SKARNEL_BENCH_COLUMNS=1280 makes 24 MB.
            const int columns = qEnvironmentVariableIntValue("SKARNEL_BENCH_COLUMNS");
            return generatedTreeReply(columns > 0 ? columns : 300, 20);
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file));
        return f.readAll();
    }();
    return r;
}

void rate(benchmark::State &state, qsizetype bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB/s"]
        = benchmark::Counter(double(state.iterations()) * double(bytes) / 1e6, benchmark::Counter::kIsRate);
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per round of the timed part (pages the kernel handed out while it ran).
class FaultCount
{
public:
    void start() { m_start = minorFaults(); }
    void stop() { m_total += minorFaults() - m_start; }
    void report(benchmark::State &state) const
    {
        state.counters["faults"] = double(m_total) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    }

private:
    long m_start = 0;
    long m_total = 0;
};

// The reply in a buffer of its own, as the connection hands it over: made outside the timing.
QByteArray handedOver(benchmark::State &state, FaultCount &faults)
{
    faults.stop();
    state.PauseTiming();
    QByteArray copy(reply().constData(), reply().size());
    state.ResumeTiming();
    faults.start();
    return copy;
}

// The parser alone (XmlTree), in place on the buffer handed over, with room for the nodes as the
// reader makes it.
void BM_RawParse(benchmark::State &state)
{
    FaultCount faults;
    faults.start();
    const qsizetype elements = reply().count('<');
    const qsizetype attributes = reply().count('=');
    for (auto _ : state) {
        QByteArray body = handedOver(state, faults);
        XmlTree tree;
        const XmlTree::Result result
            = tree.parse(body.data(), size_t(body.size()), size_t(elements), size_t(attributes));
        if (!result.ok)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.documentElement());
    }
    faults.stop();
    faults.report(state);
    rate(state, reply().size());
}

// The reader: the byte scan, the parse and the checks of the tree.
void BM_ReadAndCheck(benchmark::State &state)
{
    FaultCount faults;
    faults.start();
    for (auto _ : state) {
        SoapXmlReader r(handedOver(state, faults), 128, SoapReplyDecoder::MAX_ELEMENTS);
        if (r.hasError())
            state.SkipWithError(qPrintable(r.error().message()));
        benchmark::DoNotOptimize(r.root());
    }
    faults.stop();
    faults.report(state);
    rate(state, reply().size());
}

// The decode, its tree freed as it ends, as the app's; freeing the records is not decoding.
void BM_DecodeTree(benchmark::State &state)
{
    const auto type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
    FaultCount faults;
    faults.start();
    for (auto _ : state) {
        ServiceFault fault;
        QVariant tree = SoapReplyDecoder::decode(handedOver(state, faults), type, &fault);
        if (fault.isFault() || !tree.value<RecordRef>())
            state.SkipWithError(qPrintable(fault.message()));
        benchmark::DoNotOptimize(tree);
        faults.stop();
        state.PauseTiming();
        tree = QVariant();
        Elementstyle::resetCache();
        state.ResumeTiming();
        faults.start();
    }
    faults.stop();
    faults.report(state);
    rate(state, reply().size());
}

// The reply as a file, for the one-shot processes.
QString replyFile()
{
    static QTemporaryFile file;
    if (!file.isOpen()) {
        if (!file.open() || file.write(reply()) != reply().size() || !file.flush())
            qFatal("cannot write the reply to a temporary file");
    }
    return file.fileName();
}

// The decode as the first one of a process: this program started anew with --one-shot FILE, which
// reads the reply into one buffer (as the connection receives it) and decodes it once. The time
// is the child's, of the decode alone; "faults" its page faults during it.
void BM_DecodeOneShot(benchmark::State &state)
{
    const QString file = replyFile();
    double faults = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--one-shot"), file });
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the one-shot decode failed");
            break;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the one-shot decode gave no figures");
            break;
        }
        state.SetIterationTime(figures.at(0).toDouble() / 1e3);
        faults += figures.at(1).toDouble();
    }
    state.counters["faults"] = faults / double(std::max<int64_t>(1, int64_t(state.iterations())));
    rate(state, reply().size());
}

int oneShot(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QByteArray body(f.size(), Qt::Uninitialized);
    if (f.read(body.data(), body.size()) != body.size())
        return 1;
    const auto type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
    ServiceFault fault;
    const long before = minorFaults();
    QElapsedTimer clock;
    clock.start();
    const QVariant tree = SoapReplyDecoder::decode(std::move(body), type, &fault);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long faults = minorFaults() - before;
    if (fault.isFault() || !tree.value<RecordRef>())
        return 2;
    std::printf("%.3f %ld\n", ms, faults);
    return 0;
}

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Nodes and bullet lines below (and with) `node`.
qint64 countNodes(const Treenode *node)
{
    qint64 n = 1 + (node->bulletRef() ? node->bulletRef()->size() : 0);
    if (const QSharedPointer<RecordList> children = node->nodeRef()) {
        for (int i = 0; i < children->size(); ++i) {
            if (const auto child = children->recordAt<Treenode>(i))
                n += countNodes(child.data());
        }
    }
    return n;
}

// The heap that the decoded page holds once the reply and the parse are gone, per node and bullet
// line (glibc's count of bytes in use, allocation overhead included).
void BM_RecordMemory(benchmark::State &state)
{
    const auto type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
    double perNode = 0;
    qint64 nodes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        ServiceFault fault;
        QVariant tree = SoapReplyDecoder::decode(reply(), type, &fault);
        const auto page = qSharedPointerObjectCast<Tree>(tree.value<RecordRef>());
        if (fault.isFault() || !page || !page->node()) {
            state.SkipWithError(qPrintable(fault.message()));
            break;
        }
        const double taken = double(heapInUse()) - double(before);
        nodes = countNodes(page->node());
        perNode = taken / double(nodes);
        tree = QVariant();
        Elementstyle::resetCache();
    }
    state.counters["nodes"] = double(nodes);
    state.counters["bytes/node"] = perNode;
}

// A copy of a record tree made through the setters, as the decoder makes it, its texts copied
// too: what making the records alone costs, with no XML in sight. It is the floor of any decoder
// that makes these records.
QVariant copied(const QVariant &v);
RecordRef copied(const Record *r);

// Through the fields' typed setters, as the decoder assigns.
class Copier : public FieldVisitor
{
public:
    explicit Copier(Record *target)
        : m_target(target)
        , m_fields(target->recordType().fields())
    { }
    void string(int i, const QString &v) override
    {
        m_fields[i].set.string(m_target, v.isNull() ? QString() : QString(v.constData(), v.size()));
    }
    void integer(int i, int v) override { m_fields[i].set.integer(m_target, v); }
    void boolean(int i, bool v) override { m_fields[i].set.boolean(m_target, v); }
    void number(int i, double v) override { m_fields[i].set.number(m_target, v); }
    void untyped(int i, const QVariant &v) override { m_fields[i].set.untyped(m_target, copied(v)); }
    void record(int i, const Record *v) override
    {
        if (v)
            m_fields[i].set.record(m_target, copied(v));
    }
    void list(int i, const RecordList *v) override
    {
        if (!v)
            return;
        PlainArray array = PlainArray::create();
        array->reserve(v->size());
        for (int k = 0; k < v->size(); ++k)
            array->append(copied(v->at(k)));
        m_fields[i].set.list(m_target, RecordList::wrap(array));
    }

private:
    Record *m_target;
    const QVector<FieldInfo> &m_fields;
};

RecordRef copied(const Record *r)
{
    RecordRef copy = r->recordType().create();
    Copier copier(copy.data());
    r->visitFields(copier);
    return copy;
}

QVariant copied(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s.isNull() ? QString() : QString(s.constData(), s.size());
    }
    if (v.metaType() == QMetaType::fromType<RecordRef>()) {
        const RecordRef r = v.value<RecordRef>();
        return r ? QVariant::fromValue(copied(r.data())) : v;
    }
    return v;
}

void BM_MakeRecords(benchmark::State &state)
{
    ServiceFault fault;
    QVariant tree
        = SoapReplyDecoder::decode(reply(), SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree")), &fault);
    const RecordRef page = tree.value<RecordRef>();
    if (!page) {
        state.SkipWithError("decode failed");
        return;
    }
    for (auto _ : state) {
        QVariant copy = QVariant::fromValue(copied(page.data()));
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        copy = QVariant();
        state.ResumeTiming();
    }
    rate(state, reply().size());
}

// The JSON writer on the decoded page; the rate is of the JSON it writes.
void BM_WriteJson(benchmark::State &state)
{
    FaultCount faults;
    ServiceFault fault;
    const QVariant tree
        = SoapReplyDecoder::decode(reply(), SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree")), &fault);
    const bool pretty = state.range(0) != 0;
    qsizetype bytes = 0;
    faults.start();
    for (auto _ : state) {
        const QByteArray json = RecordJson::write(tree, pretty ? 2 : 0);
        bytes = json.size();
        benchmark::DoNotOptimize(json.constData());
    }
    faults.stop();
    faults.report(state);
    rate(state, bytes);
}

// The JSON writer from a small page up to the reply cap (32 MiB): generated pages of COLUMNS columns
// of 20 bullet lines (75: 1.4 MB of reply; 1200: 16 times that; 1600: 30.7 MB), in the pieces the
// CLI writes out. Linear when MB/s stays the same.
void BM_WriteJsonScale(benchmark::State &state)
{
    ServiceFault fault;
    const QVariant tree = SoapReplyDecoder::decode(generatedTreeReply(int(state.range(1)), 20),
        SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree")), &fault);
    const bool pretty = state.range(0) != 0;
    qsizetype bytes = 0;
    FaultCount faults;
    faults.start();
    for (auto _ : state) {
        const QList<QByteArray> json = RecordJson::writePieces(tree, pretty ? 2 : 0);
        bytes = 0;
        for (const QByteArray &piece : json)
            bytes += piece.size();
        benchmark::DoNotOptimize(json.constData());
    }
    faults.stop();
    faults.report(state);
    state.counters["json_MB"] = double(bytes) / 1e6;
    rate(state, bytes);
}

// The contract's WSDL, as every logon reads it once.
void BM_ParseWsdl(benchmark::State &state)
{
    QFile f(QStringLiteral(SKARNEL_SOURCE_DIR "/contract/sk.wsdl"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read the contract");
    QByteArray wsdl = f.readAll();
    wsdl.replace("@TARGET_NAMESPACE@", "urn:sk").replace("@ENDPOINT@", "http://127.0.0.1:1/sk2/");
    for (auto _ : state) {
        QString error;
        const auto def = WsdlDefinition::parse(wsdl, &error);
        if (!def)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(def);
    }
    rate(state, wsdl.size());
}

} // namespace

BENCHMARK(BM_ParseWsdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOneShot)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordMemory)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJson)->Arg(0)->Arg(1)->ArgName("pretty")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJsonScale)
    ->ArgsProduct({ { 0, 1 }, { 75, 150, 300, 600, 1200, 1600 } })
    ->ArgNames({ "pretty", "columns" })
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--one-shot") == 0) {
        QCoreApplication app(argc, argv);
        Record::registerMetaTypes();
        return oneShot(QString::fromLocal8Bit(argv[2]));
    }
    // The heap keeps what it was given: glibc otherwise hands large blocks and the top of the heap
    // back to the kernel as they are freed, and a benchmark whose last free happens to empty the
    // top pays for fresh pages in every round, while another does not.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most glibc takes
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    Record::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
