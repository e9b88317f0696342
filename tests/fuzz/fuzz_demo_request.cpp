// Arbitrary bytes as what a client sends the demo server: the head of an HTTP request (read before
// the body to refuse oversized requests) and a SOAP call (the body).
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "RequestHead.h"
#include "SoapRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    volatile quint64 sink = 0;
    for (const qint64 limit : { qint64(64), qint64(32 * 1024) }) {
        const RequestHead head = RequestHead::inspect(bytes, limit);
        sink += quint64(head.state()) + quint64(head.headBytes()) + quint64(head.contentLength());
    }
    SoapRequest request;
    QString error;
    if (request.parse(bytes, &error)) {
        sink += request.operation().size() + request.arguments().size();
        for (int i = 0; i < 4; ++i)
            sink += request.argument(QStringLiteral("nodeId"), i) != nullptr;
    }
    sink += error.size();
    (void)sink;
    return 0;
}
