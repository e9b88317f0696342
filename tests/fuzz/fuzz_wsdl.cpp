// Arbitrary bytes as the service description a server publishes.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "services/http/soap/WsdlDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the input without copying it, so document must not outlive this call.
    const QByteArray document = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto wsdl = WsdlDefinition::parse(document, &error);
    // Uses the operation count on success and the error's length otherwise; the volatile write
    // cannot be optimised away.
    volatile qsizetype sink = wsdl ? wsdl->operations().size() : error.size();
    (void)sink;
    return 0;
}
