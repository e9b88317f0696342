#pragma once

#include <QByteArray>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Strings as JSON string literals, written straight from UTF-16 in one pass; and JSON text from
// elsewhere brought to the same escapes.
class JsonString
{
public:
    // Room that write() may need for s: 6 bytes per unit (the longest form of a unit is \u001F)
    // and the quotes.
    static constexpr size_t room(qsizetype units) { return size_t(units) * 6 + 2; }

    // s between quotes: quotes, backslashes and control characters escaped (the short escapes
    // where JSON has them; DEL and C1 as well, which a terminal takes as it takes ESC [), the
    // rest as UTF-8; a lone surrogate becomes U+FFFD, so that no invalid text reaches the output.
    // `o` has room(s.size()) bytes; returns the end of what was written.
    // Inline: it runs for every text of the output.
    static char *write(QStringView s, char *o);
    static QByteArray quoted(QStringView s);

    // JSON text with DEL and the C1 controls written as \u escapes, as write() writes them. In
    // JSON text these characters stand only inside strings, where the escape means the same.
    static QByteArray escapeControls(QByteArray json);
};

inline char *JsonString::write(QStringView s, char *o)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    *o++ = '"';
    const char16_t *p = s.utf16();
    const char16_t *end = p + s.size();
    while (p < end) {
#if defined(__SSE2__)
        // Eight units at a time while they are printable ASCII that needs no escape: most text.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // As signed 16-bit numbers, units from 0x8000 are negative: below 0x20 as well.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E))),
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
            if (_mm_movemask_epi8(special))
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(v, v));
            o += 8;
            p += 8;
        }
        if (p == end)
            break;
#endif
        char32_t c = *p++;
        // DEL and the C1 controls escaped as well: a terminal takes U+009B for the start of a
        // control sequence as it takes ESC [.
        if (c < 0xA0) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                *o++ = char(c);
                continue;
            }
            *o++ = '\\';
            switch (c) {
            case '"':
                *o++ = '"';
                break;
            case '\\':
                *o++ = '\\';
                break;
            case '\b':
                *o++ = 'b';
                break;
            case '\f':
                *o++ = 'f';
                break;
            case '\n':
                *o++ = 'n';
                break;
            case '\r':
                *o++ = 'r';
                break;
            case '\t':
                *o++ = 't';
                break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = HEX[c >> 4];
                *o++ = HEX[c & 0xF];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else
                c = 0xFFFD;
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (c & 0x3F));
    }
    *o++ = '"';
    return o;
}
