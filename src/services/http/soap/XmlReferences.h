#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// The references XML allows without a DTD: the five predefined entities and character references
// that name an XML character. The byte scan and the reader both look at every '&' of a document:
// inline.
namespace XmlReferences {

// Whether a code point is a character XML allows.
inline bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Resolves the references of a text or attribute value (the five predefined entities and
// character references), handing runs of UTF-8 to `out`. False on any other reference.
template<typename Out> bool resolveReferences(const char *s, size_t n, Out out)
{
    const char *end = s + n;
    while (s < end) {
        const char *amp = static_cast<const char *>(std::memchr(s, '&', size_t(end - s)));
        if (!amp) {
            out(s, size_t(end - s));
            return true;
        }
        if (amp > s)
            out(s, size_t(amp - s));
        const char *semi = static_cast<const char *>(std::memchr(amp, ';', size_t(std::min<ptrdiff_t>(end - amp, 12))));
        if (!semi)
            return false;
        const std::string_view ref(amp + 1, size_t(semi - amp - 1));
        if (ref == "lt")
            out("<", 1);
        else if (ref == "gt")
            out(">", 1);
        else if (ref == "amp")
            out("&", 1);
        else if (ref == "quot")
            out("\"", 1);
        else if (ref == "apos")
            out("'", 1);
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 8)
                return false;
            char32_t c = 0;
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    return false;
                c = c * (hex ? 16 : 10) + char32_t(v);
            }
            if (!isXmlChar(c))
                return false;
            char utf8[4];
            size_t len;
            if (c < 0x80) {
                utf8[0] = char(c);
                len = 1;
            } else if (c < 0x800) {
                utf8[0] = char(0xC0 | (c >> 6));
                utf8[1] = char(0x80 | (c & 0x3F));
                len = 2;
            } else if (c < 0x10000) {
                utf8[0] = char(0xE0 | (c >> 12));
                utf8[1] = char(0x80 | ((c >> 6) & 0x3F));
                utf8[2] = char(0x80 | (c & 0x3F));
                len = 3;
            } else {
                utf8[0] = char(0xF0 | (c >> 18));
                utf8[1] = char(0x80 | ((c >> 12) & 0x3F));
                utf8[2] = char(0x80 | ((c >> 6) & 0x3F));
                utf8[3] = char(0x80 | (c & 0x3F));
                len = 4;
            }
            out(utf8, len);
        } else {
            return false;
        }
        s = semi + 1;
    }
    return true;
}

// Whether every reference of a text or attribute value resolves.
inline bool referencesOk(const char *s)
{
    return !std::strchr(s, '&') || resolveReferences(s, std::strlen(s), [](const char *, size_t) {});
}

// Whether the '&' at `amp` starts a reference that resolves.
inline bool referenceAt(const unsigned char *amp, const unsigned char *end)
{
    const auto *s = reinterpret_cast<const char *>(amp);
    const char *semi = static_cast<const char *>(std::memchr(s, ';', size_t(std::min<ptrdiff_t>(end - amp, 12))));
    return semi && resolveReferences(s, size_t(semi - s + 1), [](const char *, size_t) {});
}

} // namespace XmlReferences
