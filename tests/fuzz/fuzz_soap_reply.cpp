// Arbitrary bytes as the reply of four operations of different result shapes (a record tree, a
// record with nested records, a list of records, multi-referenced records).
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"

namespace {

SoapReplyDecoder::ResultType resultOf(const char *name)
{
    return SoapReplyDecoder::ResultType::of(_Super_Sk::operation(QString::fromLatin1(name)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = [] {
        Record::registerMetaTypes();
        return true;
    }();
    (void)init;
    static const SoapReplyDecoder::ResultType types[]
        = { resultOf("getTree"), resultOf("logon"), resultOf("searchNodes"), resultOf("getPages") };
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    volatile int sink = 0;
    for (const auto &type : types) {
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, type, &fault, 64);
        sink += v.isValid() + int(fault.kind());
    }
    Elementstyle::resetCache();
    (void)sink;
    return 0;
}
