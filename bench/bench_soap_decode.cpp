// Decoding a large getTree reply into records, beside the bare parse of the same bytes by the
// parser under the reader (the ceiling for any decoder built on it) and the reader's own checks.
// The reply is a generated page (PHP SoapServer style), or the file named by SKARNEL_BENCH_REPLY.
// "MB/s" is 10^6 bytes per second (Google Benchmark's bytes_per_second is 2^20).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <pugixml.hpp>

#include <malloc.h>

#include "GeneratedReply.h"
#include "services/http/RecordJson.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/http/soap/SoapXmlReader.h"
#include "services/http/soap/WsdlDefinition.h"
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
        if (file.isEmpty())
            return generatedTreeReply(300, 20); // some 5.7 MB: 300 columns of 20 bullets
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

// pugixml alone, with the reader's flags, on a copy (it parses in place).
void BM_RawParse(benchmark::State &state)
{
    const QByteArray &body = reply();
    for (auto _ : state) {
        QByteArray copy(body.constData(), body.size());
        pugi::xml_document doc;
        const auto result = doc.load_buffer_inplace(copy.data(), size_t(copy.size()),
            pugi::parse_cdata | pugi::parse_doctype | pugi::parse_eol | pugi::parse_wconv_attribute
                | pugi::parse_ws_pcdata_single | pugi::parse_fragment,
            pugi::encoding_utf8);
        if (!result)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    rate(state, reply().size());
}

// The reader: the byte scan, the parse and the checks of the tree.
void BM_ReadAndCheck(benchmark::State &state)
{
    const QByteArray &body = reply();
    for (auto _ : state) {
        SoapXmlReader r(body, 128, SoapReplyDecoder::MAX_ELEMENTS);
        if (r.hasError())
            state.SkipWithError(qPrintable(r.error().message()));
        benchmark::DoNotOptimize(r.root());
    }
    rate(state, reply().size());
}

void BM_DecodeTree(benchmark::State &state)
{
    const QByteArray &body = reply();
    const auto type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree"));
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
    rate(state, reply().size());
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
    ServiceFault fault;
    const QVariant tree
        = SoapReplyDecoder::decode(reply(), SoapReplyDecoder::ResultType::of(_Super_Sk::operation(u"getTree")), &fault);
    const bool pretty = state.range(0) != 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray json = RecordJson::write(tree, pretty ? 2 : 0);
        bytes = json.size();
        benchmark::DoNotOptimize(json.constData());
    }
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
BENCHMARK(BM_MakeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordMemory)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJson)->Arg(0)->Arg(1)->ArgName("pretty")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Record::registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
