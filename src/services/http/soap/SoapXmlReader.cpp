/*
 * Turns the bytes of an XML document into a checked pugixml tree and then answers questions about
 * its names, namespaces and text. The constructor drives it all: parse brings the bytes to UTF-8,
 * scan limits and validates them before a tree exists, pugixml parses a private copy, and check
 * walks the result through checkElement and bind. The first step that fails records its fault
 * through fail and ends the run. Values stay in the tree with their references unresolved, so
 * readers go through decoded, text or shortText. m_scope serves only the walk, while m_bindings
 * and m_flat outlast it for resolvePrefix.
 */
#include "SoapXmlReader.h"

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace {

using Kind = ServiceFault::Kind;

// The prefix xml stands for this namespace without being declared, so check seeds the scope with
// it and resolvePrefix answers it directly.
constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";
// No document may bind a prefix to this one. checkElement gives it to the declarations themselves,
// which keeps xmlns:a apart from an ordinary attribute named a.
constexpr std::string_view XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";

// Exactly the four white space characters of XML; other control characters or a no-break space
// don't count.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The gaps are deliberate: surrogates (0xD800 to 0xDFFF), 0xFFFE, 0xFFFF and control characters
// other than tab and line ends are not XML characters, whether written as bytes or as a reference.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Resolves the references of a text or attribute value (the five predefined entities and
// character references), handing runs of UTF-8 to `out`. False on any other reference.
template<typename Out> bool resolveReferences(const char *s, size_t n, Out out)
{
    // `out` may be called several times for one value, and on failure it has already received
    // everything before the bad reference. A caller that needs all or nothing has to look at the
    // result.
    const char *end = s + n;
    while (s < end) {
        const char *amp = static_cast<const char *>(std::memchr(s, '&', size_t(end - s)));
        if (!amp) {
            out(s, size_t(end - s));
            return true;
        }
        if (amp > s)
            out(s, size_t(amp - s));
        // The longest reference accepted, such as &#x0010FFFF;, takes 12 bytes from '&' to ';'.
        // The window also keeps a stray '&' from searching the whole rest of a long text.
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
            // Only a lower-case x marks hexadecimal. In &#X41; the X is then taken for a decimal
            // digit and the reference fails.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            // Eight digits are the most that can't overflow 32 bits: FFFFFFFF just fits. With
            // more, the value could wrap round to a valid character. The empty case is &#x; with
            // no digits.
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
            // Stops references such as &#0; or &#xD800;, which would bring in characters that scan
            // refuses as plain bytes.
            if (!isXmlChar(c))
                return false;
            char utf8[4];
            size_t len;
            if (c < 0x80) {
                utf8[0] = char(c);
                len = 1;
            } else if (c < 0x800) {
                // For &#233; c is 0xE9: the upper bits give 0xC0 | 3 = 0xC3, the lower six 0x80 |
                // 0x29 = 0xA9.
                utf8[0] = char(0xC0 | (c >> 6));
                utf8[1] = char(0x80 | (c & 0x3F));
                len = 2;
            } else if (c < 0x10000) {
                // For &#x20AC; this gives 0xE2, 0x82, 0xAC: the top four bits, then two groups of
                // six.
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

// Runs the same resolver as decoded with the output thrown away, so a value that passes here can't
// fail there later.
bool referencesOk(const char *s)
{
    return !std::strchr(s, '&') || resolveReferences(s, std::strlen(s), [](const char *, size_t) {});
}

// Whether the '&' at `amp` starts a reference that resolves.
bool referenceAt(const unsigned char *amp, const unsigned char *end)
{
    // Hands over only the bytes from '&' to ';', so the answer concerns this one reference and not
    // those that follow it.
    const auto *s = reinterpret_cast<const char *>(amp);
    const char *semi = static_cast<const char *>(std::memchr(s, ';', size_t(std::min<ptrdiff_t>(end - amp, 12))));
    return semi && resolveReferences(s, size_t(semi - s + 1), [](const char *, size_t) {});
}

// The declared encoding of the XML declaration, if any.
QByteArray declaredEncoding(const QByteArray &data)
{
    // Works on raw bytes before any decoding, so it finds only declarations written in
    // ASCII-compatible bytes. A UTF-16 document gives nothing here; parse recognizes it by its
    // byte order mark.
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = data.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // Steps over the eight letters of "encoding", then over '=' and the white space around it, to
    // the opening quote. The value ends at the same kind of quote and is lowered for the
    // comparison in parse.
    qsizetype q = at + 8;
    while (q < decl.size() && (isSpace(decl[q]) || decl[q] == '='))
        ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[q], q + 1);
    return close < 0 ? QByteArray() : decl.mid(q + 1, close - q - 1).toLower();
}

QString lineAndColumn(const QByteArray &data, ptrdiff_t offset)
{
    offset = std::clamp<ptrdiff_t>(offset, 0, data.size());
    const auto begin = data.cbegin();
    const qsizetype line = std::count(begin, begin + offset, '\n') + 1;
    // The search starts one byte before the offset, so a line break at the offset itself still
    // belongs to the line it ends. Without an earlier break, -1 stands in for it and offset 0
    // becomes column 1.
    const qsizetype lastBreak = data.lastIndexOf('\n', offset > 0 ? offset - 1 : 0);
    const qsizetype column = offset - (lastBreak < 0 || lastBreak >= offset ? -1 : lastBreak);
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

SoapXmlReader::SoapXmlReader(const QByteArray &data, int maxDepth, int maxElements)
{
    parse(data, maxDepth, maxElements);
    // Open bindings matter only while check walks the tree. Later lookups use resolvePrefix, which
    // reads m_bindings or the tree instead.
    m_scope.clear();
    m_scope.shrink_to_fit();
}

void SoapXmlReader::fail(ServiceFault::Kind kind, const QString &message)
{
    // The first failure is the one reported; a later one must not replace the cause with a
    // consequence.
    if (m_failed)
        return;
    m_failed = true;
    const QString code = kind == Kind::Refused ? QStringLiteral("Refused")
        : kind == Kind::Malformed              ? QStringLiteral("Malformed")
                                               : QStringLiteral("Decode");
    m_error = ServiceFault(kind, code, message);
}

void SoapXmlReader::parse(QByteArray data, int maxDepth, int maxElements)
{
    // `data` is this function's own handle, so cutting the mark or converting the text leaves the
    // caller's bytes alone. Positions in messages count from the text as it stands after these
    // steps.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.mid(3);
    QByteArray encoding = declaredEncoding(data);
    // A UTF-16 byte order mark outranks whatever encoding was found.
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE"))
        encoding = "utf-16";
    // Everything after this block works on UTF-8. Documents that already declare it, or declare
    // nothing, skip the conversion; scan still verifies their bytes.
    if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8") {
        QStringDecoder decoder(encoding.constData());
        if (!decoder.isValid()) {
            fail(Kind::Malformed,
                QStringLiteral("Document is in an encoding that is not supported: %1")
                    .arg(QString::fromLatin1(encoding)));
            return;
        }
        // Storing into a QString runs the conversion, so hasError has something to report only
        // after this line.
        const QString text = decoder.decode(data);
        if (decoder.hasError()) {
            fail(Kind::Malformed,
                QStringLiteral("Document is not well-formed XML: it is not valid %1")
                    .arg(QString::fromLatin1(encoding)));
            return;
        }
        data = text.toUtf8();
    }
    // Must come before pugixml: the limits are there to stop a huge tree from being built at all.
    if (!scan(data, maxElements))
        return;
    m_buffer = data;
    // pugixml writes into the buffer it parses, and the tree's names and values point into it. The
    // copy therefore stays in m_buffer, and `data` stays unchanged for the error position and the
    // check of the last byte.
    m_buffer.detach();
    // Without parse_escapes, references stay raw, so checkElement can tell a literal '<' from &lt;
    // and an undeclared entity is still visible. parse_doctype keeps a DTD in the tree for check
    // to refuse, and parse_fragment lets text or several roots at the top level through so that
    // check can name the problem.
    constexpr unsigned FLAGS = pugi::parse_cdata | pugi::parse_doctype | pugi::parse_eol | pugi::parse_wconv_attribute
        | pugi::parse_ws_pcdata_single | pugi::parse_fragment;
    // The encoding is stated because a converted document may still carry its old encoding
    // declaration.
    const pugi::xml_parse_result result
        = m_document.load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), FLAGS, pugi::encoding_utf8);
    if (!result) {
        // Cut short: the construct where parsing stopped runs to the end, inside the one root.
        int roots = 0;
        // pugixml leaves what it had built in the document when it fails, so the roots seen so far
        // can be counted.
        for (XmlNode n = XmlNode(m_document).firstChild(); n; n = n.nextSibling())
            roots += n.type() == pugi::node_element;
        if (roots <= 1 && data.indexOf('>', qsizetype(result.offset)) < 0) {
            fail(Kind::Malformed, QStringLiteral("Document ends before it is complete (truncated)"));
        } else {
            fail(Kind::Malformed,
                QStringLiteral("Document is not well-formed XML: %1 (%2)")
                    .arg(QString::fromLatin1(result.description()), lineAndColumn(data, result.offset)));
        }
        return;
    }
    // pugixml takes the buffer's last byte for its end mark, so one character after the root goes
    // unseen; a well-formed document ends with a '>' and perhaps white space.
    qsizetype last = data.size() - 1;
    while (last >= 0 && isSpace(data.at(last)))
        --last;
    if (last >= 0 && data.at(last) != '>') {
        fail(Kind::Malformed, QStringLiteral("Document is not well-formed XML: text outside the root element"));
        return;
    }
    check(maxDepth);
}

// Before parsing: valid UTF-8 without control characters, and an upper bound of the number of
// elements and attributes, so that the tree is never built for a document beyond the limits.
// Every element starts with '<' and no '/', every attribute has its '=': with comments, text and
// the like these are upper bounds. Attributes may be twice as many as elements (real replies have
// fewer). One pass does both, sixteen bytes at a time where the processor allows. It also notes
// whether every '&' in the document starts a reference that resolves: then the texts and
// attribute values of the tree, which are cut from these bytes, need no look for references.
bool SoapXmlReader::scan(const QByteArray &data, int maxElements)
{
    // Bytes are read as unsigned: as plain char, those from 0x80 could be negative and the
    // comparisons below would go wrong.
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
        // The lead byte gives the length and the top bits. A continuation byte in this place, or a
        // byte from 0xF8, matches none of the patterns and leaves the length 0, which means not
        // allowed.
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
        // The smallest code point for each length, to refuse overlong forms: 0xC0 0xAF would
        // decode to 0x2F, which is below 0x80 and belongs in one byte.
        static constexpr char32_t MIN[] = { 0, 0, 0x80, 0x800, 0x10000 };
        return ok && cp >= MIN[len] && isXmlChar(cp) ? len : 0;
    };
    // Checks the characters from p to at least stop; returns where it ended (past a character
    // that runs over stop), or null at the first one not allowed.
    auto validate = [&](const unsigned char *p, const unsigned char *stop) -> const unsigned char * {
        while (p < stop) {
            const int len = character(p, &control);
            if (len == 0) {
                // Nothing is validated after this, so `control` goes on describing this very
                // character when the message is chosen.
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
        // Adds the eight byte lanes of each half into one sum. A half holds at most 8 * 255 =
        // 2040, so reading its low 32 bits is enough.
        const __m128i sums = _mm_sad_epu8(counts, zero);
        return qint64(_mm_cvtsi128_si32(sums)) + qint64(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    // A block takes 16 bytes, but `next` is loaded one byte further on, so 17 have to be there.
    while (end - p >= 17) {
        __m128i opens = zero;
        __m128i assigns = zero;
        // A byte lane can grow by one per block, so it has to be emptied into the totals after 255
        // blocks, before it would wrap to 0.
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
            // Visits the set bits from the lowest up: `at & (at - 1)` clears the one just handled.
            // A mask of binary 1010 gives the offsets 1 and 3.
            for (int at = _mm_movemask_epi8(amps); at; at &= at - 1) {
                if (!referenceAt(p + __builtin_ctz(unsigned(at)), end))
                    m_referencesResolve = false;
            }
            // A block of plain ASCII has nothing to validate, and after the first bad character no
            // other matters. Counting still goes on, because the limits are reported first.
            if (invalid || checked >= p + 16 || !_mm_movemask_epi8(closer))
                continue;
            // Starting at `checked` skips the tail of a character that ran over from the block
            // before. A three-byte character at offset 15 ends at p + 18, so the next block is
            // validated from its offset 2.
            if (const unsigned char *q = validate(std::max(checked, p), p + 16))
                checked = q;
        }
        elements += total(opens);
        equals += total(assigns);
    }
#endif
    // Takes the last 16 bytes or fewer that the blocks left, or the whole document without SSE2.
    // The inner test keeps q[1] inside the data; a '<' as the very last byte can't open an element
    // anyway.
    for (const unsigned char *q = p; q < end; ++q) {
        if (q + 1 < end) {
            elements += (q[0] == '<') & (q[1] != '/');
            equals += q[0] == '=';
        }
        if (q[0] == '&' && !referenceAt(q, end))
            m_referencesResolve = false;
    }
    // Exactly maxElements is still accepted. The counters are 64 bits wide, as is the doubled
    // limit below, so neither can overflow on a large document.
    if (elements > maxElements) {
        fail(Kind::Refused, QStringLiteral("Document has more than %1 elements; refused").arg(maxElements));
        return false;
    }
    if (equals > 2 * qint64(maxElements)) {
        fail(Kind::Refused,
            QStringLiteral("Document has more than %1 attributes; refused").arg(2 * qint64(maxElements)));
        return false;
    }
    // `p` lies ahead when the last blocks were plain ASCII, `checked` when a character ran over
    // the end of a block; the later of the two is where unchecked bytes begin.
    if (!invalid)
        validate(std::max(checked, p), end);
    if (invalid && control) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: it holds the control character %1 at byte %2")
                .arg(int(*invalid))
                .arg(invalid - start));
        return false;
    }
    if (invalid) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: invalid UTF-8 at byte %1").arg(invalid - start));
        return false;
    }
    return true;
}

// Enforces what pugixml lets pass: one root, no DTD, a depth limit, bound prefixes, unique
// attributes and resolvable references. The tree itself isn't changed.
bool SoapXmlReader::check(int maxDepth)
{
    int roots = 0;
    for (XmlNode n = XmlNode(m_document).firstChild(); n; n = n.nextSibling()) {
        switch (n.type()) {
        case pugi::node_element:
            ++roots;
            break;
        case pugi::node_doctype:
            fail(Kind::Refused, QStringLiteral("Document carries a document type declaration (DTD); refused"));
            return false;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            for (const char *s = n.value(); *s; ++s) {
                if (!isSpace(*s)) {
                    fail(Kind::Malformed,
                        QStringLiteral("Document is not well-formed XML: text outside the root element"));
                    return false;
                }
            }
            break;
        default:
            break;
        }
    }
    // An empty document also arrives here, with no root, and is reported as truncated.
    if (roots != 1) {
        fail(Kind::Malformed,
            roots == 0 ? QStringLiteral("Document ends before it is complete (truncated)")
                       : QStringLiteral("Document is not well-formed XML: it has more than one root element"));
        return false;
    }

    // Depth first without recursion: the tree may be as deep as the limit allows.
    struct Open
    {
        XmlNode node;
        size_t scope;
    };
    // The path from the root to the current element, each entry with the size of m_scope before
    // that element's own declarations.
    std::vector<Open> open;
    m_scope = { { "xml", XML_NAMESPACE } };
    // Each change of m_scope takes a new generation number, which makes the answer cached by
    // inScope stale.
    ++m_scopeGeneration;
    const XmlNode root = XmlNode(m_document.document_element());
    XmlNode n = root;
    for (;;) {
        if (n.type() == pugi::node_element) {
            // `open` holds the ancestors only, so with maxDepth 128 the 128th level is accepted
            // and the 129th refused.
            if (int(open.size()) >= maxDepth) {
                fail(Kind::Refused,
                    QStringLiteral("Document nests elements deeper than %1 levels; refused").arg(maxDepth));
                return false;
            }
            // The size has to be noted before checkElement, which appends the element's
            // declarations; otherwise they would stay in scope for its siblings.
            open.push_back({ n, m_scope.size() });
            if (!checkElement(n))
                return false;
            if (XmlNode child = n.firstChild()) {
                n = child;
                continue;
            }
        } else if (n.type() == pugi::node_pcdata) {
            // Only ordinary text is examined. In CDATA an '&' is just a character, so those nodes
            // need no check.
            if (!m_referencesResolve && !referencesOk(n.value())) {
                fail(Kind::Refused,
                    QStringLiteral("Document uses an undeclared entity or an invalid character "
                                   "reference; refused"));
                return false;
            }
        }
        // Leave n, and every element that this ends, up to the next sibling.
        for (;;) {
            // Closes an element once its children are done, dropping its declarations. Text and
            // comments opened nothing, so they pop nothing.
            if (n.type() == pugi::node_element) {
                if (m_scope.size() != open.back().scope) {
                    m_scope.resize(open.back().scope);
                    ++m_scopeGeneration;
                }
                open.pop_back();
            }
            // Has to come before the step to the sibling: comments may follow the root, and they
            // are not part of this walk.
            if (n == root)
                return true;
            if (XmlNode next = n.nextSibling()) {
                n = next;
                break;
            }
            n = n.parent();
        }
    }
}

// Adds one declaration to the scope of the element being checked, and to the table that outlives
// the walk. An empty prefix means the default namespace.
bool SoapXmlReader::bind(std::string_view prefix, std::string_view uri)
{
    if (uri.find('&') != std::string_view::npos) {
        std::string decoded;
        if (!resolveReferences(uri.data(), uri.size(), [&](const char *s, size_t n) { decoded.append(s, n); })) {
            fail(Kind::Refused, QStringLiteral("Document uses an undeclared entity; refused"));
            return false;
        }
        // The scope keeps views, not copies, so the decoded text needs a home in the reader. An
        // address without references is viewed where it lies in the buffer.
        m_decodedUris.push_back(std::move(decoded));
        uri = m_decodedUris.back();
    }
    // Only the default namespace may be undeclared, with xmlns="". This also lets callers of
    // inScope take an empty answer for a prefix as "not bound".
    if (!prefix.empty() && uri.empty()) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: prefix %1 is bound to no namespace")
                .arg(QString::fromUtf8(prefix.data(), qsizetype(prefix.size()))));
        return false;
    }
    // The two sides of the middle test must agree: xml may be declared again with its own
    // namespace, but not with another one, nor may another prefix take that namespace.
    if (prefix == "xmlns" || (prefix == "xml") != (uri == XML_NAMESPACE) || uri == XMLNS_NAMESPACE) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: a reserved prefix or namespace is rebound"));
        return false;
    }
    m_scope.emplace_back(prefix, uri);
    ++m_scopeGeneration;
    bool known = false;
    // m_bindings keeps the first address seen for each prefix. A second, different one clears
    // m_flat, and resolvePrefix then walks up the tree instead of reading this table.
    for (const auto &b : m_bindings) {
        if (b.first == prefix) {
            known = true;
            if (b.second != uri)
                m_flat = false;
        }
    }
    if (!known)
        m_bindings.emplace_back(prefix, uri);
    return true;
}

std::string_view SoapXmlReader::inScope(std::string_view prefix) const
{
    // Nearly every element asks about the same prefix (xsi's) in the same bindings.
    if (m_lookup.generation == m_scopeGeneration && sameBytes(m_lookup.prefix, prefix))
        return m_lookup.uri;
    std::string_view uri;
    // Searched from the end, because the innermost declaration hides the outer ones for the same
    // prefix.
    for (auto it = m_scope.crbegin(); it != m_scope.crend(); ++it) {
        if (sameBytes(it->first, prefix)) {
            uri = it->second;
            break;
        }
    }
    m_lookup = { m_scopeGeneration, prefix, uri };
    return uri;
}

bool SoapXmlReader::checkElement(XmlNode element)
{
    // Declarations first: they hold for the element's own name and attributes.
    size_t count = 0;
    for (XmlAttribute a = element.firstAttribute(); a; a = a.nextAttribute()) {
        ++count;
        const char *name = a.name();
        const char *value = a.value();
        // One pass finds both: a '<' is refused, a '&' starts references to check. Values are
        // short: a plain loop beats a library call.
        const char *special = value;
        while (*special && *special != '<' && *special != '&')
            ++special;
        if (!*special)
            special = nullptr;
        // Only the first special character is known here, so after an '&' the rest must still be
        // searched for a '<'. A written &lt; is no match, as the tree keeps it unresolved.
        if (special && std::strchr(special, '<')) {
            fail(Kind::Malformed,
                QStringLiteral("Document is not well-formed XML: '<' in the value of attribute %1")
                    .arg(QString::fromUtf8(name)));
            return false;
        }
        if (special && !m_referencesResolve && !referencesOk(special)) {
            fail(Kind::Refused,
                QStringLiteral("Document uses an undeclared entity or an invalid character "
                               "reference; refused"));
            return false;
        }
        if (name[0] == 'i' && name[1] == 'd' && name[2] == 0)
            m_hasIds = true;
        // Compared letter by letter, each test stopping at the end of a short name. The sixth
        // position separates xmlns and xmlns:a from a name such as xmlnsfoo.
        if (name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's'
            && (name[5] == 0 || name[5] == ':')) {
            if (!bind(name[5] ? std::string_view(name + 6) : std::string_view(), value))
                return false;
        }
    }
    auto unbound = [this](const char *qname) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: the prefix of %1 is not bound to a namespace")
                .arg(QString::fromUtf8(qname)));
        return false;
    };
    const std::string_view prefix = prefixOf(element.name());
    if (!prefix.empty() && inScope(prefix).empty())
        return unbound(element.name());
    // A single attribute can't occur twice, so it needs only its prefix checked and no list. The
    // prefix xmlns is let through because it is never in scope.
    if (count == 1) {
        const char *name = element.firstAttribute().name();
        const std::string_view p = prefixOf(name);
        return p.empty() || sameBytes(p, "xmlns") || !inScope(p).empty() || unbound(name);
    }
    if (count == 0)
        return true;

    // No attribute twice: by name, and by namespace and local name.
    QVarLengthArray<std::pair<std::string_view, std::string_view>, 16> expanded;
    for (XmlAttribute a = element.firstAttribute(); a; a = a.nextAttribute()) {
        const std::string_view p = prefixOf(a.name());
        std::string_view ns;
        // An attribute without a prefix is in no namespace, whatever the default is, so its
        // namespace stays empty. With a and b bound to the same address, a:x and b:x become equal
        // pairs here.
        if (!p.empty() && p != "xmlns") {
            ns = inScope(p);
            if (ns.empty())
                return unbound(a.name());
        } else if (sameBytes(p, "xmlns") || sameBytes(a.name(), "xmlns")) {
            ns = XMLNS_NAMESPACE;
        }
        expanded.append({ ns, localName(a.name()) });
    }
    // Up to 32 attributes are compared pair by pair, at most 496 comparisons. Beyond that, sorting
    // puts equal pairs side by side, so each needs comparing only with the one before it and the
    // cost doesn't grow with the square.
    if (expanded.size() > 32)
        std::sort(expanded.begin(), expanded.end());
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        const qsizetype from = expanded.size() > 32 ? std::max<qsizetype>(i - 1, 0) : 0;
        for (qsizetype j = from; j < i; ++j) {
            if (expanded[j] == expanded[i]) {
                fail(Kind::Malformed,
                    QStringLiteral("Document is not well-formed XML: an element carries attribute %1 twice")
                        .arg(QString::fromUtf8(expanded[i].second.data(), qsizetype(expanded[i].second.size()))));
                return false;
            }
        }
    }
    return true;
}

std::string_view SoapXmlReader::resolvePrefix(XmlNode element, std::string_view prefix) const
{
    // Answered first, since the implied xml binding is put into m_scope only and not into
    // m_bindings.
    if (sameBytes(prefix, "xml"))
        return XML_NAMESPACE;
    if (m_flat) {
        for (const auto &b : m_bindings) {
            if (sameBytes(b.first, prefix))
                return b.second;
        }
        return {};
    }
    // Used when some prefix has had several addresses: the nearest declaration, from the element
    // itself upwards, decides.
    for (XmlNode n = element; n && n.type() == pugi::node_element; n = n.parent()) {
        for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute()) {
            const char *name = a.name();
            if (std::strncmp(name, "xmlns", 5) != 0)
                continue;
            const std::string_view declared = name[5] == ':' ? std::string_view(name + 6) : std::string_view();
            if ((name[5] == 0 || name[5] == ':') && declared == prefix) {
                const std::string_view uri = a.value();
                if (uri.find('&') == std::string_view::npos)
                    return uri;
                // decoded when it was bound
                for (const auto &b : m_bindings) {
                    if (b.first == prefix)
                        return b.second;
                }
                return uri;
            }
        }
    }
    return {};
}

std::string_view SoapXmlReader::namespaceOf(XmlNode element) const
{
    return resolvePrefix(element, prefixOf(element.name()));
}

// For names inside values, such as the content of xsi:type: "xsd:string" gives the namespace of
// xsd and "string". Without a colon the default namespace applies, unlike for attribute names. A
// prefix declared nowhere gives an empty namespace, not a fault.
SoapXmlReader::QName SoapXmlReader::resolveQName(XmlNode element, const char *value) const
{
    const QString v = decoded(value).trimmed();
    const qsizetype colon = v.indexOf(u':');
    const QByteArray prefix = colon < 0 ? QByteArray() : v.left(colon).toUtf8();
    const std::string_view ns = resolvePrefix(element, std::string_view(prefix.constData(), size_t(prefix.size())));
    return { QString::fromUtf8(ns.data(), qsizetype(ns.size())), colon < 0 ? v : v.mid(colon + 1) };
}

// Compares the name as written, prefix included. Null means the attribute is absent, an empty
// string that it is there without a value. The text still has its references unresolved.
const char *SoapXmlReader::attribute(XmlNode element, std::string_view name)
{
    for (XmlAttribute a = element.firstAttribute(); a; a = a.nextAttribute()) {
        if (name == a.name())
            return a.value();
    }
    return nullptr;
}

const char *SoapXmlReader::attribute(XmlNode element, std::string_view ns, std::string_view name) const
{
    for (XmlAttribute a = element.firstAttribute(); a; a = a.nextAttribute()) {
        const std::string_view p = prefixOf(a.name());
        // Attributes without a prefix never match, as the default namespace doesn't reach them.
        // The local name is compared first because resolving a prefix may walk up the tree.
        if (!p.empty() && localName(a.name()) == name && resolvePrefix(element, p) == ns)
            return a.value();
    }
    return nullptr;
}

QString SoapXmlReader::decoded(const char *value)
{
    const size_t n = std::strlen(value);
    if (!std::memchr(value, '&', n))
        return QString::fromUtf8(value, qsizetype(n));
    QByteArray out;
    out.reserve(qsizetype(n));
    // The result can go unread: check has already refused documents whose text or attribute values
    // hold a reference that doesn't resolve.
    resolveReferences(value, n, [&out](const char *s, size_t len) { out.append(s, qsizetype(len)); });
    return QString::fromUtf8(out);
}

// Joins the element's own text and CDATA runs, which comments or child elements may separate. Text
// inside children is left out; they are only counted, if the caller asks.
QString SoapXmlReader::text(XmlNode element, int *childElements)
{
    int children = 0;
    QString text;
    int runs = 0;
    for (XmlNode n = element.firstChild(); n; n = n.nextSibling()) {
        const pugi::xml_node_type t = n.type();
        if (t == pugi::node_element) {
            ++children;
        } else if (t == pugi::node_pcdata || t == pugi::node_cdata) {
            // the usual case, one run, is converted without a copy in between
            if (runs++ == 0)
                text = t == pugi::node_pcdata ? decoded(n.value()) : QString::fromUtf8(n.value());
            else
                text += t == pugi::node_pcdata ? decoded(n.value()) : QString::fromUtf8(n.value());
        }
    }
    if (childElements)
        *childElements = children;
    // An element without text gives an empty string that is not null, so callers can tell it from
    // a missing value.
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

// Like text, but for short values such as numbers: up to 64 characters stay in the caller's buffer
// without an allocation. The view returned points into that buffer and ends with its next change.
// `childElements` must not be null here.
QStringView SoapXmlReader::shortText(XmlNode element, QVarLengthArray<char16_t, 64> &buffer, int *childElements)
{
    buffer.clear();
    int children = 0;
    bool plain = true;
    for (XmlNode n = element.firstChild(); n; n = n.nextSibling()) {
        const pugi::xml_node_type t = n.type();
        if (t == pugi::node_element) {
            ++children;
        } else if (t == pugi::node_pcdata || t == pugi::node_cdata) {
            for (const char *s = n.value(); *s; ++s) {
                // ASCII can be widened byte by byte. Anything else, or a reference, needs real
                // decoding; the break leaves only this run, so the outer loop still counts all
                // children.
                if (static_cast<unsigned char>(*s) >= 0x80 || (*s == '&' && t == pugi::node_pcdata)) {
                    plain = false;
                    break;
                }
                buffer.append(char16_t(*s));
            }
        }
    }
    *childElements = children;
    // Starts again through text, discarding the characters gathered so far, because the run that
    // broke off is incomplete.
    if (!plain) {
        const QString t = text(element);
        buffer.clear();
        buffer.append(reinterpret_cast<const char16_t *>(t.constData()), t.size());
    }
    return QStringView(buffer.constData(), buffer.size());
}
