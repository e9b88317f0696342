#include "XmlByteScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

#include "services/http/soap/XmlReferences.h"

using XmlReferences::isXmlChar;
using XmlReferences::referenceAt;
using Kind = ServiceFault::Kind;

namespace {

// Whether the bytes from p to the end are the start of a UTF-8 character that the end cuts off:
// a document cut short, not one in another encoding.
bool cutCharacter(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
    const ptrdiff_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (end - p >= len)
        return false;
    for (++p; p < end; ++p) {
        if ((*p & 0xC0) != 0x80)
            return false;
    }
    return true;
}

// U+FFFE or U+FFFF at p, UTF-8 that XML does not take as a character (0 for anything else).
char32_t nonCharacterAt(const unsigned char *p, const unsigned char *end)
{
    if (end - p < 3 || p[0] != 0xEF || p[1] != 0xBF || (p[2] != 0xBE && p[2] != 0xBF))
        return 0;
    return p[2] == 0xBE ? 0xFFFE : 0xFFFF;
}

} // namespace

XmlByteScan::XmlByteScan(QByteArrayView data, int maxElements)
{
    run(data, maxElements);
}

void XmlByteScan::fail(ServiceFault::Kind kind, const QString &message)
{
    m_ok = false;
    m_kind = kind;
    m_failure = message;
}

bool XmlByteScan::run(QByteArrayView data, int maxElements)
{
    const auto *start = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *end = start + data.size();
    qint64 elements = 0;
    qint64 equals = 0;
    // The first character that is not allowed, if any; the limits are reported before it.
    const unsigned char *invalid = nullptr;
    bool control = false;

    // The character at p: its length, or 0 when it is not allowed.
    auto character = [end](const unsigned char *p, bool *isControl) -> int {
        const unsigned char c = *p;
        if (c < 0x80) {
            *isControl = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
            return *isControl ? 0 : 1;
        }
        int len = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len > 0 && end - p >= len;
        for (int i = 1; ok && i < len; ++i) {
            ok = (p[i] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr char32_t MIN[] = { 0, 0, 0x80, 0x800, 0x10000 };
        return ok && cp >= MIN[len] && isXmlChar(cp) ? len : 0;
    };
    // Checks the characters from p to at least stop; returns where it ended (past a character
    // that runs over stop), or null at the first one not allowed.
    auto validate = [&](const unsigned char *p, const unsigned char *stop) -> const unsigned char * {
        while (p < stop) {
            const int len = character(p, &control);
            if (len == 0) {
                invalid = p;
                return nullptr;
            }
            p += len;
        }
        return p;
    };

    const unsigned char *p = start;
    // Up to here the characters are checked (it may lead p by the tail of a character).
    const unsigned char *checked = start;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i eq = _mm_set1_epi8('=');
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i zero = _mm_setzero_si128();
    // Per byte lane, counts of up to 255 blocks; then added up into the totals.
    auto total = [&zero](__m128i counts) {
        const __m128i sums = _mm_sad_epu8(counts, zero);
        return qint64(_mm_cvtsi128_si32(sums)) + qint64(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    while (end - p >= 17) {
        __m128i opens = zero;
        __m128i assigns = zero;
        for (int blocks = 0; blocks < 255 && end - p >= 17; ++blocks, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
            // A match is -1 in its lane: subtracting counts it.
            opens = _mm_sub_epi8(opens, _mm_andnot_si128(_mm_cmpeq_epi8(next, slash), _mm_cmpeq_epi8(v, lt)));
            assigns = _mm_sub_epi8(assigns, _mm_cmpeq_epi8(v, eq));
            // Bytes below 0x20 but for tab and line ends, and as signed bytes every byte from
            // 0x80: the block needs a closer look; so does a '&'.
            const __m128i breaks
                = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr));
            const __m128i closer = _mm_andnot_si128(breaks, _mm_cmplt_epi8(v, space));
            const __m128i amps = _mm_cmpeq_epi8(v, amp);
            if (!_mm_movemask_epi8(_mm_or_si128(closer, amps)))
                continue;
            for (int at = _mm_movemask_epi8(amps); at; at &= at - 1) {
                if (!referenceAt(p + __builtin_ctz(unsigned(at)), end))
                    m_referencesResolve = false;
            }
            if (invalid || checked >= p + 16 || !_mm_movemask_epi8(closer))
                continue;
            if (const unsigned char *q = validate(std::max(checked, p), p + 16))
                checked = q;
        }
        elements += total(opens);
        equals += total(assigns);
    }
#endif
    for (const unsigned char *q = p; q < end; ++q) {
        if (q + 1 < end) {
            elements += (q[0] == '<') & (q[1] != '/');
            equals += q[0] == '=';
        }
        if (q[0] == '&' && !referenceAt(q, end))
            m_referencesResolve = false;
    }
    m_elements = elements;
    m_attributes = equals;
    if (elements > maxElements) {
        fail(Kind::Refused, QStringLiteral("Document has more than %1 elements; refused").arg(maxElements));
        return false;
    }
    if (equals > 2 * qint64(maxElements)) {
        fail(Kind::Refused,
            QStringLiteral("Document has more than %1 attributes; refused").arg(2 * qint64(maxElements)));
        return false;
    }
    if (!invalid)
        validate(std::max(checked, p), end);
    if (invalid && control) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: it holds the control character %1 at byte %2")
                .arg(int(*invalid))
                .arg(invalid - start));
        return false;
    }
    if (invalid && cutCharacter(invalid, end)) {
        fail(Kind::Malformed, QStringLiteral("Document ends before it is complete (truncated)"));
        return false;
    }
    if (invalid) {
        const char32_t nonCharacter = nonCharacterAt(invalid, end);
        fail(Kind::Malformed,
            nonCharacter
                ? QStringLiteral("Document is not well-formed XML: it holds U+%1, which XML does not allow, at byte %2")
                      .arg(QString::number(uint(nonCharacter), 16).toUpper())
                      .arg(invalid - start)
                : QStringLiteral("Document is not well-formed XML: invalid UTF-8 at byte %1").arg(invalid - start));
        return false;
    }
    return true;
}
