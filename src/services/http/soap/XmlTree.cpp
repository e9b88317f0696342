#include "XmlTree.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// Character classes of the markup. Names start with an ASCII letter, '_' or a byte from 0x80 and
// go on with digits, '-' and '.' too; a name with bytes from 0x80 has its characters checked
// against XML's name characters on the side (the byte scan has checked that they are UTF-8). A
// colon is no name character here: a name is a prefix and a local name at most (scanName).
constexpr uint8_t NAME_START = 1;
constexpr uint8_t NAME = 2;
constexpr uint8_t SPACE = 4;
constexpr uint8_t ASCII_NAME = 8; // NAME but below 0x80
constexpr uint8_t ASCII_NAME_START = 16;
constexpr uint8_t NAME_END_TO_LOOK_AT = 32; // ':' or from 0x80: a name may not end there

struct Classes
{
    uint8_t of[256] = {};
    constexpr Classes()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
            const bool digit = (c >= '0' && c <= '9') || c == '-' || c == '.';
            of[c] = uint8_t((letter ? NAME_START | NAME : 0) | (digit ? NAME : 0)
                | (c == ' ' || c == '\t' || c == '\n' || c == '\r' ? SPACE : 0)
                | ((letter || digit) && c < 0x80 ? ASCII_NAME : 0) | (letter && c < 0x80 ? ASCII_NAME_START : 0)
                | (c == ':' || c >= 0x80 ? NAME_END_TO_LOOK_AT : 0));
        }
    }
};
constexpr Classes CLASSES;

inline bool is(char c, uint8_t cls)
{
    return CLASSES.of[static_cast<unsigned char>(c)] & cls;
}

inline char *skipSpace(char *p)
{
    while (is(*p, SPACE))
        ++p;
    return p;
}

// XML's name characters beyond ASCII.
bool isNameStart(char32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whether the bytes from `from` to `to`, one part of a name that holds bytes from 0x80, are XML
// name characters (a first character that may start a name). Bytes that are not UTF-8 are not.
bool nonAsciiNameOk(const char *from, const char *to)
{
    bool first = true;
    for (const auto *p = reinterpret_cast<const unsigned char *>(from); p < reinterpret_cast<const unsigned char *>(to);
         first = false) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (first && !is(char(c), NAME_START))
                return false;
            ++p;
            continue;
        }
        const int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || to - reinterpret_cast<const char *>(p) < len)
            return false;
        char32_t cp = c & (0x7F >> len);
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!(first ? isNameStart(cp) : isNameChar(cp)))
            return false;
        p += len;
    }
    return true;
}

// A name as XML with namespaces has it: a name without colon, or a prefix and a local name apart
// by one colon. At its first character (a NAME_START); returns its end, or null when it is no such
// name (*bad: where). A name of ASCII is the usual one: it is read with one look per character.
char *scanNameInFull(char *p, char **bad);

inline char *scanName(char *p, char **bad)
{
    char *start = p;
    while (is(*p, ASCII_NAME))
        ++p;
    if (!is(*p, NAME_END_TO_LOOK_AT))
        return p;
    if (*p == ':' && is(p[1], ASCII_NAME_START)) {
        p += 2;
        while (is(*p, ASCII_NAME))
            ++p;
        if (!is(*p, NAME_END_TO_LOOK_AT))
            return p;
    }
    return scanNameInFull(start, bad);
}

char *scanNameInFull(char *p, char **bad)
{
    char *part = p;
    unsigned high = 0;
    while (is(*p, NAME))
        high |= static_cast<unsigned char>(*p++);
    if (*p == ':') {
        if ((high & 0x80) && !nonAsciiNameOk(part, p)) {
            *bad = part;
            return nullptr;
        }
        part = ++p;
        high = 0;
        if (!is(*p, NAME_START)) {
            *bad = p;
            return nullptr;
        }
        while (is(*p, NAME))
            high |= static_cast<unsigned char>(*p++);
        if (*p == ':') {
            *bad = p;
            return nullptr;
        }
    }
    if ((high & 0x80) && !nonAsciiNameOk(part, p)) {
        *bad = part;
        return nullptr;
    }
    return p;
}

// Room for at least `count` items of an array of plain records.
template<class T> bool grow(T *&items, size_t &room, size_t count)
{
    if (count <= room)
        return true;
    const size_t wanted = count > room * 2 ? count : room * 2;
    void *moved = std::realloc(items, wanted * sizeof(T));
    if (!moved)
        return false;
    items = static_cast<T *>(moved);
    room = wanted;
    return true;
}

// An attribute value's white space as XML normalises it: a space for each tab, line end or CR LF.
// Returns the new end.
char *normaliseSpaces(char *from, char *to)
{
    char *out = from;
    for (char *p = from; p < to; ++p) {
        if (*p == '\r') {
            *out++ = ' ';
            if (p + 1 < to && p[1] == '\n')
                ++p;
        } else {
            *out++ = *p == '\t' || *p == '\n' ? ' ' : *p;
        }
    }
    return out;
}

// Line ends as XML reads them: CR LF and a lone CR become LF. Returns the new end.
char *normaliseLineEnds(char *from, char *to)
{
    char *cr = static_cast<char *>(std::memchr(from, '\r', size_t(to - from)));
    if (!cr)
        return to;
    char *out = cr;
    for (char *p = cr; p < to; ++p) {
        if (*p == '\r') {
            *out++ = '\n';
            if (p + 1 < to && p[1] == '\n')
                ++p;
        } else {
            *out++ = *p;
        }
    }
    return out;
}

} // namespace

// One pass over the bytes, without recursion. What is open is the current element and, up its
// parents, the elements around it; the node appended last at the current level is the one a new
// node follows as its next sibling.
class XmlParser
{
public:
    XmlParser(XmlTree &tree, char *data, size_t size)
        : m_tree(tree)
        , m_begin(data)
        , m_end(data + size)
    { }

    XmlTree::Result run()
    {
        // The document node, open below everything.
        if (!append(XmlType::Document, XmlTree::NONE, XmlTree::NONE))
            return m_result;
        m_previous = XmlTree::NONE;
        char *s = m_begin;
        for (;;) {
            char *text = s;
            // Most text between tags is short, or none: a plain loop first, the library for the rest.
            // A short text is looked at for ']' on the way (a "]]>" needs one), a long one later.
            char *lt = s;
            bool bracket = false;
            for (int i = 0; i < 16 && *lt != '<' && *lt; ++i)
                bracket |= *lt++ == ']';
            if (*lt != '<') {
                bracket = true;
                lt = *lt ? static_cast<char *>(std::memchr(lt, '<', size_t(m_end - lt))) : nullptr;
            }
            if (!lt) {
                if (m_current != 0) {
                    endOfInput("Unexpected end of data: an element is not closed");
                    return m_result;
                }
                if (text < m_end)
                    addText(text, m_end, 0, true);
                return m_result;
            }
            s = lt + 1; // the '<' may be overwritten by the text's end mark
            if (text < lt && !addText(text, lt, *s, bracket))
                return m_result;
            switch (*s) {
            case '/':
                s = endTag(s);
                break;
            case '!':
                s = exclamation(s);
                break;
            case '?':
                s = processingInstruction(s);
                break;
            default:
                if (is(*s, NAME_START))
                    s = startTag(s);
                else if (*s == 0)
                    s = endOfInput("Unexpected end of data: '<' ends the document");
                else
                    s = fail("Error parsing start element tag", s);
                break;
            }
            if (!s || m_result.doctype)
                return m_result;
        }
    }

private:
    uint32_t offset(const char *p) const { return uint32_t(p - m_begin); }

    char *fail(const char *description, const char *at)
    {
        m_result.ok = false;
        m_result.description = description;
        m_result.offset = size_t(at - m_begin);
        return nullptr;
    }
    char *endOfInput(const char *description)
    {
        fail(description, m_end);
        m_result.endOfInput = true;
        return nullptr;
    }

    // A new node in the current element, after the node appended there last.
    bool append(XmlType type, uint32_t name, uint32_t value)
    {
        XmlTree &t = m_tree;
        if (!grow(t.m_nodes, t.m_nodeRoom, size_t(t.m_nodeCount) + 1)) {
            fail("Out of memory", m_begin);
            return false;
        }
        const uint32_t index = t.m_nodeCount++;
        XmlTree::Node &n = t.m_nodes[index];
        n.name = name;
        n.value = value;
        n.parent = index == 0 ? XmlTree::NONE : m_current;
        n.next = 0;
        n.attributes = t.m_attributeCount;
        n.meta = uint32_t(type);
        if (m_previous != XmlTree::NONE)
            t.m_nodes[m_previous].next = index;
        m_previous = index;
        return true;
    }

    // Text from `from` to `to` (the '<' of what follows, or the end; from < to); `next` is the
    // character after that '<'; without `bracket` the text holds no ']'. White space alone is kept
    // where it is part of an element's text: not outside the root, not before a child element or
    // after one (the indentation of the markup), but around comments, processing instructions and
    // CDATA in an element without child elements, as XML reads it: " x" for
    // <a> <![CDATA[x]]></a>.
    bool addText(char *from, char *to, char next, bool bracket)
    {
        bool blank = is(*from, SPACE);
        for (const char *p = from + 1; blank && p < to; ++p)
            blank = is(*p, SPACE);
        const bool childless = m_previous == XmlTree::NONE;
        if (blank
            && (m_current == 0 || is(next, NAME_START)
                || (!childless && XmlType(m_tree.m_nodes[m_previous].meta & 7) == XmlType::Element)))
            return true;
        // "]]>" ends CDATA sections only: in text it is an error.
        if (bracket && !blank) {
            for (const char *gt = from; (gt = static_cast<const char *>(std::memchr(gt, '>', size_t(to - gt)))); ++gt) {
                if (gt - from >= 2 && gt[-1] == ']' && gt[-2] == ']') {
                    fail("']]>' in text", gt - 2);
                    return false;
                }
            }
        }
        char *end = normaliseLineEnds(from, to);
        *end = 0;
        XmlTree::Node &element = m_tree.m_nodes[m_current];
        if (m_current != 0 && childless && element.value == XmlTree::NONE) {
            element.value = offset(from);
            return true;
        }
        return append(XmlType::Text, XmlTree::NONE, offset(from));
    }

    // At the first character of the name, after '<'; returns where parsing goes on, or null.
    char *startTag(char *s)
    {
        char *name = s;
        char *bad = nullptr;
        s = scanName(s, &bad);
        if (!s)
            return badName(bad);
        if (!append(XmlType::Element, offset(name), XmlTree::NONE))
            return nullptr;
        const uint32_t index = m_tree.m_nodeCount - 1;
        uint32_t attributes = 0;
        char c = *s;
        if (is(c, SPACE)) {
            *s++ = 0;
            for (;;) {
                s = skipSpace(s);
                if (!is(*s, NAME_START))
                    break;
                s = attribute(s);
                if (!s)
                    return nullptr;
                ++attributes;
                // Attributes stand apart: the next one after white space only.
                if (!is(*s, SPACE))
                    break;
            }
            c = *s;
        } else if (c == '>' || c == '/') {
            *s = 0;
        }
        if (attributes > MAX_ATTRIBUTES)
            return fail("Too many attributes on one element", name);
        m_tree.m_nodes[index].meta |= attributes << 3;
        if (c == '>') {
            // Open: what comes is inside it.
            m_current = index;
            m_previous = XmlTree::NONE;
            return s + 1;
        }
        if (c == '/') {
            if (s[1] == '>')
                return s + 2;
            return s[1] == 0 ? endOfInput("Unexpected end of data in a start tag")
                             : fail("Error parsing start element tag", s + 1);
        }
        if (c == 0 && s == m_end)
            return endOfInput("Unexpected end of data in a start tag");
        // The element's name ends here, for whoever reads the tree as far as it got.
        *s = 0;
        return fail(is(c, NAME_START) || c == '"' || c == '\'' || c == '=' || c == ':'
                ? "Error parsing attribute"
                : "Error parsing start element tag",
            s);
    }

    // A name that is not one; at its end, the document may just have been cut short.
    char *badName(const char *at)
    {
        return *at == 0 && at == m_end ? endOfInput("Unexpected end of data in a name") : fail("Invalid name", at);
    }

    // name = "value", at the name; returns the place after the closing quote, or null.
    char *attribute(char *s)
    {
        char *name = s;
        char *bad = nullptr;
        char *afterName = scanName(s, &bad);
        if (!afterName)
            return badName(bad);
        s = skipSpace(afterName);
        if (*s != '=')
            return *s == 0 ? endOfInput("Unexpected end of data in an attribute") : fail("Error parsing attribute", s);
        *afterName = 0; // the '=' or a space before it
        s = skipSpace(s + 1);
        const char quote = *s;
        if (quote != '"' && quote != '\'')
            return quote == 0 ? endOfInput("Unexpected end of data in an attribute")
                              : fail("Error parsing attribute", s);
        char *value = s + 1;
        char *p = value;
        bool spaces = false; // tabs or line ends to normalise
        for (;;) {
            const char c = *p;
            if (c == quote)
                break;
            if (c == 0)
                return endOfInput("Unexpected end of data in an attribute value");
            spaces |= c == '\t' || c == '\n' || c == '\r';
            ++p;
        }
        char *end = spaces ? normaliseSpaces(value, p) : p;
        *end = 0; // over the closing quote, or within what the normalisation freed
        XmlTree &t = m_tree;
        if (!grow(t.m_attributes, t.m_attributeRoom, size_t(t.m_attributeCount) + 1))
            return fail("Out of memory", s);
        t.m_attributes[t.m_attributeCount++] = { offset(name), offset(value) };
        return p + 1;
    }

    // At the '/' of "</".
    char *endTag(char *s)
    {
        if (m_current == 0)
            return fail("Start-end tags mismatch: an end tag without a start tag", s - 1);
        ++s;
        const char *open = m_tree.text(m_tree.m_nodes[m_current].name);
        const char *at = s;
        while (*open && *open == *s) {
            ++open;
            ++s;
        }
        if (*open || is(*s, NAME) || *s == ':')
            return *s == 0 && s == m_end ? endOfInput("Unexpected end of data in an end tag")
                                         : fail("Start-end tags mismatch", at);
        s = skipSpace(s);
        if (*s != '>')
            return *s == 0 ? endOfInput("Unexpected end of data in an end tag")
                           : fail("Error parsing end element tag", s);
        // Closed: what comes follows it.
        m_previous = m_current;
        m_current = m_tree.m_nodes[m_current].parent;
        return s + 1;
    }

    // At the '!' of "<!": a comment, a CDATA section or a document type declaration.
    char *exclamation(char *s)
    {
        if (std::strncmp(s, "!--", 3) == 0) {
            // "--" ends a comment, and must be followed by '>'.
            char *dashes = std::strstr(s + 3, "--");
            if (!dashes)
                return endOfInput("Unexpected end of data: a comment is not closed");
            if (dashes[2] != '>')
                return dashes[2] == 0 ? endOfInput("Unexpected end of data: a comment is not closed")
                                      : fail("'--' in a comment", dashes);
            return dashes + 3;
        }
        if (std::strncmp(s, "![CDATA[", 8) == 0) {
            // Character data belongs in an element: not before or after the root, not even blank.
            if (m_current == 0)
                return fail("A CDATA section outside the root element", s - 1);
            char *value = s + 8;
            char *close = std::strstr(value, "]]>");
            if (!close)
                return endOfInput("Unexpected end of data: a CDATA section is not closed");
            char *end = normaliseLineEnds(value, close);
            *end = 0;
            return append(XmlType::CData, XmlTree::NONE, offset(value)) ? close + 3 : nullptr;
        }
        if (std::strncmp(s, "!DOCTYPE", 8) == 0) {
            m_result.doctype = true;
            return s;
        }
        // Cut short within one of those openings, or something else.
        const size_t rest = size_t(m_end - s);
        for (const char *opening : { "!--", "![CDATA[", "!DOCTYPE" }) {
            if (rest < std::strlen(opening) && std::strncmp(s, opening, rest) == 0)
                return endOfInput("Unexpected end of data in markup");
        }
        return fail("Error parsing document declaration or comment", s - 1);
    }

    // At the '?' of "<?": passed over, but for the XML declaration, which is checked; it stands
    // first in the document or nowhere.
    char *processingInstruction(char *s)
    {
        char *target = s + 1;
        if (!is(*target, NAME_START))
            return *target == 0 ? endOfInput("Unexpected end of data in a processing instruction")
                                : fail("Error parsing processing instruction", target);
        char *afterTarget = target;
        unsigned high = 0;
        while (is(*afterTarget, NAME))
            high |= static_cast<unsigned char>(*afterTarget++);
        if (afterTarget - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm'
            && (target[2] | 0x20) == 'l') {
            if (target != m_begin + 2 || std::strncmp(target, "xml", 3) != 0)
                return fail("XML declaration not at the start of the document", s - 1);
            return xmlDeclaration(afterTarget);
        }
        char *close = std::strstr(afterTarget, "?>");
        if (!close)
            return endOfInput("Unexpected end of data: a processing instruction is not closed");
        if (close != afterTarget && !is(*afterTarget, SPACE)) {
            return *afterTarget == ':' || static_cast<unsigned char>(*afterTarget) >= 0x80
                ? fail("Invalid processing instruction target", afterTarget)
                : fail("Error parsing processing instruction", afterTarget);
        }
        if ((high & 0x80) && !nonAsciiNameOk(target, afterTarget))
            return fail("Invalid processing instruction target", target);
        return close + 2;
    }

    // After "<?xml": version, then encoding and standalone if there, each once and in that order.
    char *xmlDeclaration(char *s)
    {
        char *close = std::strstr(s, "?>");
        if (!close)
            return endOfInput("Unexpected end of data: the XML declaration is not closed");
        const char *p = s;
        // ` name = "value"` at p, its value checked by `valid`.
        auto pseudoAttribute = [&](const char *name, auto valid) {
            const char *q = p;
            if (!is(*q, SPACE))
                return false;
            q = skipSpace(const_cast<char *>(q));
            const size_t length = std::strlen(name);
            if (std::strncmp(q, name, length) != 0)
                return false;
            q = skipSpace(const_cast<char *>(q + length));
            if (*q != '=')
                return false;
            q = skipSpace(const_cast<char *>(q + 1));
            const char quote = *q;
            if (quote != '"' && quote != '\'')
                return false;
            const char *value = q + 1;
            const char *end = value;
            while (end < close && *end != quote)
                ++end;
            if (end == close || !valid(value, end))
                return false;
            p = end + 1;
            return true;
        };
        auto version = [](const char *v, const char *end) {
            if (end - v < 3 || v[0] != '1' || v[1] != '.')
                return false;
            for (v += 2; v < end; ++v) {
                if (*v < '0' || *v > '9')
                    return false;
            }
            return true;
        };
        auto encoding = [](const char *v, const char *end) {
            if (v == end || !((*v >= 'a' && *v <= 'z') || (*v >= 'A' && *v <= 'Z')))
                return false;
            for (; v < end; ++v) {
                const char c = *v;
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
                        || c == '-'))
                    return false;
            }
            return true;
        };
        auto standalone = [](const char *v, const char *end) {
            const std::string_view value(v, size_t(end - v));
            return value == "yes" || value == "no";
        };
        if (!pseudoAttribute("version", version))
            return fail("Error parsing the XML declaration: no version 1.x", s);
        pseudoAttribute("encoding", encoding);
        pseudoAttribute("standalone", standalone);
        p = skipSpace(const_cast<char *>(p));
        if (p != close)
            return fail("Error parsing the XML declaration", p);
        return close + 2;
    }

    static constexpr uint32_t MAX_ATTRIBUTES = 0xFFFFFFFFu >> 3; // their number above a node's type

    XmlTree &m_tree;
    char *m_begin;
    char *m_end;
    uint32_t m_current = 0; // the element open innermost; 0: the document
    uint32_t m_previous = XmlTree::NONE; // the node appended last inside it
    XmlTree::Result m_result;
};

XmlTree::~XmlTree()
{
    std::free(m_nodes);
    std::free(m_attributes);
}

XmlTree::Result XmlTree::parse(char *data, size_t size, size_t elementHint, size_t attributeHint)
{
    m_nodeCount = 0;
    m_attributeCount = 0;
    m_base = data;
    Result r;
    if (size >= NONE) {
        r.ok = false;
        r.description = "Document too large";
        return r;
    }
    // Room for what the hints say, not yet touched: pages come from the kernel as they are written.
    if (!grow(m_nodes, m_nodeRoom, elementHint + 1) || !grow(m_attributes, m_attributeRoom, attributeHint)) {
        r.ok = false;
        r.description = "Out of memory";
        return r;
    }
    return XmlParser(*this, data, size).run();
}

XmlNode XmlTree::documentElement() const
{
    for (XmlNode n = document().firstChild(); n; n = n.nextSibling()) {
        if (n.isElement())
            return n;
    }
    return {};
}
