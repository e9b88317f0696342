#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include "services/http/soap/XmlTree.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/http/ServiceFault.h"

// A document from the network, parsed (XmlTree) and then checked, so that it is either a
// well-formed, namespace-well-formed XML document within the limits or an error:
// - no DTD (so no entity declarations or expansion); no entity references but the five
//   predefined ones and character references, which must name an XML character (no &#0;);
// - valid UTF-8 without control characters (another declared encoding is converted first);
// - one root element, no text outside it; no '<' in an attribute value; no attribute twice,
//   by name or by namespace and local name;
// - every prefix bound (an element's, an attribute's);
// - nesting, the number of elements and the number of attributes (twice that of elements) bounded.
// The parser checks the markup alone; the rest is checked before anything reads the tree:
// on the bytes before parsing (XmlByteScan: characters, limits), on the tree after it (here).
//
// Names and namespaces are given as UTF-8 bytes that point into the document: valid while the
// reader lives. Text comes with its references resolved.
//
// The document is parsed where it stands: a body handed over alone (moved in, as the connection
// hands its reply) is not copied, and the parser cuts its names and values out of those bytes. An
// element's first run of text is its value, not a node of its own: text() and the walks read both.
class SoapXmlReader
{
public:
    SoapXmlReader(QByteArray data, int maxDepth, int maxElements);
    SoapXmlReader(const SoapXmlReader &) = delete;
    SoapXmlReader &operator=(const SoapXmlReader &) = delete;

    bool hasError() const { return m_failed; }
    ServiceFault error() const { return m_error; }
    // The first failure sticks.
    void fail(ServiceFault::Kind kind, const QString &message);

    // The document element; null after an error.
    XmlNode root() const { return m_failed ? XmlNode() : m_tree.documentElement(); }

    // The root element as far as it was read, also after an error (only its name is of use).
    XmlNode partialRoot() const { return m_tree.documentElement(); }

    // For the short names of XML: compared without a library call.
    static bool sameBytes(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    // Names are short: a plain loop, inline, beats a library call.
    static std::string_view localName(const char *qname)
    {
        const char *p = qname;
        while (*p && *p != ':')
            ++p;
        return *p ? std::string_view(p + 1) : std::string_view(qname, size_t(p - qname));
    }
    static std::string_view prefixOf(const char *qname)
    {
        const char *p = qname;
        while (*p && *p != ':')
            ++p;
        return *p ? std::string_view(qname, size_t(p - qname)) : std::string_view();
    }
    // The namespace of an element, or that of a prefix in scope at an element ("" for none).
    std::string_view namespaceOf(XmlNode element) const;
    // No prefix is bound to two namespaces anywhere: a prefix means the same on every element
    // (the default namespace may still be missing on some: it is not a prefix).
    bool flatNamespaces() const { return m_flat; }
    // Some element carries an attribute "id" (without prefix): a reply that uses references.
    bool hasIds() const { return m_hasIds; }
    std::string_view resolvePrefix(XmlNode element, std::string_view prefix) const;
    // A QName value such as "xsd:int", resolved at an element.
    struct QName
    {
        QString ns;
        QString name;
    };
    QName resolveQName(XmlNode element, const char *value) const;

    // A no-namespace attribute's value, or null.
    static const char *attribute(XmlNode element, std::string_view name);
    // An attribute in namespace `ns` (by its prefix), or null.
    const char *attribute(XmlNode element, std::string_view ns, std::string_view name) const;

    // An element's own text (its value, then its text and CDATA children, not its child
    // elements'), with references resolved; present but empty is "", not null. *childElements
    // counts its children.
    static QString text(XmlNode element, int *childElements = nullptr);
    // Same into a small buffer, for numbers and flags.
    static QStringView shortText(XmlNode element, QVarLengthArray<char16_t, 64> &buffer, int *childElements);
    // A text or attribute value as it reads.
    static QString decoded(const char *value);
    // UTF-8 of a text, a character U+FEFF at its start kept.
    static QString fromUtf8(const char *s, qsizetype n);

private:
    void parse(QByteArray &&data, int maxDepth, int maxElements);
    bool check(int maxDepth);
    bool checkElement(XmlNode element);
    bool bind(std::string_view prefix, std::string_view uri);
    void shadow(uint32_t index);
    void unbindTo(size_t size);
    std::string_view inScope(std::string_view prefix) const;
    // The namespace first bound to a prefix in the document, or null.
    const std::string_view *binding(std::string_view prefix) const;
    void readDeclarations() const;

    QByteArray m_buffer; // parsed in place: names and values point into it
    XmlTree m_tree;
    bool m_failed = false;
    ServiceFault m_error;

    // Up to this many bindings (in scope, or in the document) are looked up by a walk over them;
    // beyond it by a table, so that a document that declares a great many takes time in
    // proportion to its size.
    static constexpr size_t SMALL = 16;
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    // While checking: the bindings in scope, innermost last.
    std::vector<std::pair<std::string_view, std::string_view>> m_scope;
    // Beyond SMALL bindings in scope: for each prefix the index of its innermost binding in
    // m_scope, and for each binding the one of its prefix it hides (NONE: none).
    std::unordered_map<std::string_view, uint32_t> m_innermost;
    std::vector<uint32_t> m_shadowed;
    unsigned m_scopeGeneration = 0; // counts the changes of m_scope
    struct Lookup
    {
        unsigned generation = ~0u;
        std::string_view prefix;
        std::string_view uri;
    };
    mutable Lookup m_lookup; // the last prefix looked up in m_scope
    mutable std::deque<std::string> m_decodedUris; // URIs that carried references, decoded
    // When no prefix is bound to two namespaces anywhere, one table answers for every element.
    bool m_flat = true;
    bool m_flatDefault = true; // and no default namespace is declared below the root
    bool m_hasIds = false;
    bool m_referencesResolve = true; // every '&' of the document starts a reference that resolves
    std::vector<std::pair<std::string_view, std::string_view>> m_bindings; // each prefix with its first namespace
    std::unordered_map<std::string_view, uint32_t> m_bindingIndex; // beyond SMALL prefixes: into m_bindings
    // Where prefixes mean different namespaces: the declarations of each element that has any,
    // read when first asked for.
    struct Declared
    {
        const void *element;
        std::string_view prefix;
        bool operator==(const Declared &o) const { return element == o.element && prefix == o.prefix; }
    };
    struct DeclaredHash
    {
        size_t operator()(const Declared &d) const
        {
            return std::hash<const void *>()(d.element) ^ (std::hash<std::string_view>()(d.prefix) * 31);
        }
    };
    mutable bool m_declarationsRead = false;
    mutable std::unordered_map<Declared, std::string_view, DeclaredHash> m_declared;
};
