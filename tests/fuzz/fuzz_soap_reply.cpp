// Feeds arbitrary bytes to the reply decoder (as the replies of three operations) and to the
// WSDL reader. Run: fuzz_soap_reply -max_len=65536 tests/fuzz/corpus tests/data/soap/php
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/http/soap/WsdlDefinition.h"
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
    static const SoapReplyDecoder::ResultType types[] = { resultOf("getTree"), resultOf("logon"),
                                                          resultOf("searchNodes"), resultOf("getPages") };
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    volatile int sink = 0;
    for (const auto &type : types) {
        ServiceFault fault;
        const QVariant v = SoapReplyDecoder::decode(body, type, &fault, 64);
        sink += v.isValid() + int(fault.kind());
    }
    Elementstyle::resetCache();
    QString error;
    sink += WsdlDefinition::parse(body, &error).has_value();
    (void)sink;
    return 0;
}
