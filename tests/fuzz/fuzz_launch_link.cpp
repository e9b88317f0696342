// Arbitrary text as the launch link a program start or a second start hands over.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "preferences/LaunchLink.h"
#include "preferences/ServerAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const LaunchLink link = LaunchLink::parse(text);
    volatile quint64 sink = quint64(link.kind()) + quint64(link.start()) + quint64(link.hasStart());
    sink += quint64(link.base().size() + link.host().size() + link.domain().size() + link.login().size());
    sink += quint64(ServerAddress::isUsable(text)) + quint64(ServerAddress::host(text).size());
    (void)sink;
    return 0;
}
