/*
 * Steps through a parsed XML reply on a stack of frames, reads the attributes that steer decoding,
 * compares elements by content and resolves references by id. enterRoot() pushes the first frame
 * and has to succeed before elements are read, since node() takes the top of the stack.
 * contentHash() and sameContent() work as a pair: the hash finds a candidate, the comparison
 * confirms it. follow() indexes the ids once and then moves the walk to the element referred to.
 */
#include "SoapReplyCursor.h"

#include "core/PrintableText.h"

#include <cstdint>
#include <cstring>

SoapReplyCursor::SoapReplyCursor(QByteArray body, int maxDepth, int maxElements)
    : m_r(std::move(body), maxDepth, maxElements)
{ }

bool SoapReplyCursor::enterRoot()
{
    const XmlNode root = m_r.root();
    // No root can mean an empty document or a parse failure; the caller asks failed() to tell them
    // apart.
    if (!root)
        return false;
    m_stack.push_back({ root, root.firstChild(), false });
    return true;
}

SoapElementInfo SoapReplyCursor::info(bool types) const
{
    using namespace SoapNames;
    SoapElementInfo i;
    const XmlNode n = node();
    for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute()) {
        const Split name = split(a.name());
        if (is(name.local, "type")) {
            // The value is a qualified name: xsd:int gives int, whatever prefix the reply uses for
            // the schema.
            if (types && isXsi(n, name.prefix))
                i.type = trimmed(split(a.value()).local);
        } else if (is(name.local, "nil")) {
            if (isXsi(n, name.prefix)) {
                const std::string_view v = trimmed(a.value());
                i.nil = is(v, "true") || is(v, "1");
            }
        } else if (is(name.local, "arrayType")) {
            i.arrayType = true;
        } else if (is(name.local, "href") && name.prefix.empty()) {
            const std::string_view v = a.value();
            i.href = startsWith(v, "#") ? v.substr(1) : v;
        }
    }
    return i;
}

namespace {

// A hash over the texts of an element and its children, each text with its end, taken eight bytes
// at a time (the texts repeat in full when records are alike, so the hash is only a first sieve:
// sameContent decides).
struct ContentHash
{
    uint64_t h = 14695981039346656037ull;
    void mix(uint64_t word)
    {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        // Multiplying carries a change only upwards; the shift brings high bits back down before
        // the next word is mixed in.
        h ^= h >> 29;
    }
    void add(char ch) { mix(0x100u | static_cast<unsigned char>(ch)); }
    void add(const char *text)
    {
        size_t n = std::strlen(text);
        for (; n >= 8; n -= 8, text += 8) {
            uint64_t word;
            std::memcpy(&word, text, 8);
            mix(word);
        }
        uint64_t tail = 0; // gathered in a register: a short copy through memory stalls the load
        for (size_t i = 0; i < n; ++i)
            tail |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
        // The top byte holds the count of remaining bytes plus one, 1 to 8, out of reach of the at
        // most seven text bytes. For abc the letters fill bits 0 to 23 and the top byte is 4; a
        // text of exactly eight bytes adds a further word with just the 1.
        mix(tail ^ (uint64_t(n + 1) << 56));
    }
    void attributes(XmlNode n)
    {
        for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute()) {
            add(a.name());
            add(a.value());
        }
        add('>');
    }
};

// Order counts: the same attributes written in another order compare as different, which only
// costs a chance to share a record.
bool sameAttributes(XmlNode a, XmlNode b)
{
    XmlAttribute x = a.firstAttribute(), y = b.firstAttribute();
    for (; x && y; x = x.nextAttribute(), y = y.nextAttribute()) {
        if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
            return false;
    }
    return !x && !y;
}

// The same type, name, attributes and text.
bool sameNode(XmlNode a, XmlNode b)
{
    return a.type() == b.type() && std::strcmp(a.name(), b.name()) == 0 && sameAttributes(a, b)
        && std::strcmp(a.value(), b.value()) == 0;
}

} // namespace

bool SoapReplyCursor::contentHash(size_t *hash) const
{
    if (!m_r.flatNamespaces())
        return false;
    const XmlNode element = node();
    ContentHash h;
    h.attributes(element);
    h.add(element.value());
    for (XmlNode n = element.firstChild(); n; n = n.nextSibling()) {
        h.add(char('0' + int(n.type())));
        h.add(n.name());
        h.attributes(n);
        h.add(n.value());
        for (XmlNode inner = n.firstChild(); inner; inner = inner.nextSibling()) {
            // sameContent() compares no deeper than this level, so an element here ends the
            // attempt. *hash is written only on success.
            if (inner.isElement())
                return false;
            h.add(char('0' + int(inner.type())));
            h.add(inner.value());
        }
        h.add('<');
    }
    *hash = h.h;
    return true;
}

bool SoapReplyCursor::sameContent(XmlNode other) const
{
    const XmlNode element = node();
    if (!sameAttributes(element, other) || std::strcmp(element.value(), other.value()) != 0)
        return false;
    XmlNode x = element.firstChild(), y = other.firstChild();
    for (; x && y; x = x.nextSibling(), y = y.nextSibling()) {
        if (!sameNode(x, y))
            return false;
        XmlNode xi = x.firstChild(), yi = y.firstChild();
        for (; xi && yi; xi = xi.nextSibling(), yi = yi.nextSibling()) {
            if (!sameNode(xi, yi))
                return false;
        }
        if (xi || yi)
            return false;
    }
    return !x && !y;
}

// Replaces the top frame instead of pushing one, so leaving the target goes on after the referring
// element. On false the frame is unchanged and the caller still has to leave that element.
bool SoapReplyCursor::follow(std::string_view id)
{
    if (!m_idsIndexed)
        indexIds();
    if (failed())
        return false;
    const auto it = m_ids.constFind(QByteArray::fromRawData(id.data(), qsizetype(id.size())));
    if (it == m_ids.cend())
        return false;
    m_stack.back() = { *it, it->firstChild(), false };
    return true;
}

// Only replies that use references pay for the index. An id on two elements makes every
// reference to it ambiguous (which one a stack takes differs): the reply is refused.
void SoapReplyCursor::indexIds()
{
    m_idsIndexed = true;
    XmlNode root = m_r.root();
    for (XmlNode n = root; n;) {
        if (n.isElement()) {
            if (const char *id = SoapXmlReader::attribute(n, "id")) {
                const QByteArray key = QByteArray::fromRawData(id, qsizetype(std::strlen(id)));
                if (m_ids.contains(key)) {
                    fail(ServiceFault::Kind::Malformed,
                        QStringLiteral("Reply is malformed: two elements carry the id \"%1\"")
                            .arg(PrintableText::line(QString::fromUtf8(key), 40)));
                    return;
                }
                m_ids.insert(key, n);
            }
            if (XmlNode child = n.firstChild()) {
                n = child;
                continue;
            }
        }
        // Climbs to the nearest ancestor with a next sibling, but not past the root. In a root
        // holding B(C) and D, C has no sibling, so the climb stops at B and the walk goes on at D.
        while (n && n != root && !n.nextSibling())
            n = n.parent();
        if (!n || n == root)
            break;
        n = n.nextSibling();
    }
}
