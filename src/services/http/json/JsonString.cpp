/*
 * Writes UTF-16 text as JSON literals into a buffer made for the longest case and then cut to
 * length, and escapes DEL and C1 controls in finished JSON, which comes back as it is when it
 * holds none.
 */
#include "JsonString.h"

#include <algorithm>

namespace {
constexpr char HEX[] = "0123456789ABCDEF";
}

QByteArray JsonString::quoted(QStringView s)
{
    QByteArray out(qsizetype(room(s.size())), Qt::Uninitialized);
    out.truncate(write(s, out.data()) - out.data());
    return out;
}

QByteArray JsonString::escapeControls(QByteArray json)
{
    const auto special = [](const char *p, const char *end) {
        return *p == 0x7F || (uchar(*p) == 0xC2 && p + 1 < end && uchar(p[1]) >= 0x80 && uchar(p[1]) <= 0x9F);
    };
    const char *begin = json.constData();
    const char *end = begin + json.size();
    const char *p = std::find_if(begin, end, [&](const char &c) { return special(&c, end); });
    if (p == end)
        return json;
    QByteArray out;
    out.reserve(json.size() + 16);
    out.append(begin, p - begin);
    while (p < end) {
        if (!special(p, end)) {
            out.append(*p++);
            continue;
        }
        const uchar c = *p == 0x7F ? 0x7F : uchar(p[1]);
        p += c == 0x7F ? 1 : 2;
        const char escape[] = { '\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF] };
        out.append(escape, sizeof escape);
    }
    return out;
}
