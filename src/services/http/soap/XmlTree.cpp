#include "XmlTree.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Character classes of the markup. Names are ASCII letters, '_', ':' and every byte from 0x80
// (the byte scan has checked that they form valid UTF-8) to start with, digits, '-' and '.' after
// that: pugixml's rule, looser than XML's, as the readers never relied on more.
constexpr uint8_t NAME_START = 1;
constexpr uint8_t NAME = 2;
constexpr uint8_t SPACE = 4;

struct Classes
{
    uint8_t of[256] = {};
    constexpr Classes()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
            const bool digit = (c >= '0' && c <= '9') || c == '-' || c == '.';
            of[c] = uint8_t((letter ? NAME_START | NAME : 0) | (digit ? NAME : 0)
                | (c == ' ' || c == '\t' || c == '\n' || c == '\r' ? SPACE : 0));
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

inline char *skipName(char *p)
{
    while (is(*p, NAME))
        ++p;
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
            char *lt = s;
            for (int i = 0; i < 16 && *lt != '<' && *lt; ++i)
                ++lt;
            if (*lt != '<')
                lt = *lt ? static_cast<char *>(std::memchr(lt, '<', size_t(m_end - lt))) : nullptr;
            if (!lt) {
                if (m_current != 0) {
                    endOfInput("Unexpected end of data: an element is not closed");
                    return m_result;
                }
                if (text < m_end)
                    addText(text, m_end, false);
                return m_result;
            }
            s = lt + 1; // the '<' may be overwritten by the text's end mark
            if (text < lt && !addText(text, lt, *s == '/'))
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

    // Text from `from` to `to` (the '<' of what follows, or the end; from < to). White space alone counts only
    // right before an element's end tag with no child before it (pugixml's parse_ws_pcdata_single).
    bool addText(char *from, char *to, bool beforeEndTag)
    {
        bool blank = is(*from, SPACE);
        for (const char *p = from + 1; blank && p < to; ++p)
            blank = is(*p, SPACE);
        const bool childless = m_previous == XmlTree::NONE;
        if (blank && (m_current == 0 || !beforeEndTag || !childless))
            return true;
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
        s = skipName(s);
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
        return fail(is(c, NAME_START) || c == '"' || c == '\'' || c == '=' ? "Error parsing attribute"
                                                                           : "Error parsing start element tag",
            s);
    }

    // name = "value", at the name; returns the place after the closing quote, or null.
    char *attribute(char *s)
    {
        char *name = s;
        char *afterName = skipName(s);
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
        if (*open || is(*s, NAME))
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
            char *close = std::strstr(s + 3, "-->");
            return close ? close + 3 : endOfInput("Unexpected end of data: a comment is not closed");
        }
        if (std::strncmp(s, "![CDATA[", 8) == 0) {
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
        return size_t(m_end - s) < 9 ? endOfInput("Unexpected end of data in markup")
                                     : fail("Error parsing document declaration or comment", s - 1);
    }

    // At the '?' of "<?": passed over, the XML declaration with the rest.
    char *processingInstruction(char *s)
    {
        if (!is(s[1], NAME_START))
            return s[1] == 0 ? endOfInput("Unexpected end of data in a processing instruction")
                             : fail("Error parsing processing instruction", s + 1);
        char *close = std::strstr(s + 1, "?>");
        return close ? close + 2 : endOfInput("Unexpected end of data: a processing instruction is not closed");
    }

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
