#pragma once

#include <pugixml.hpp>

#include <cstdint>

// A node of a parsed pugixml document, read in place. pugixml's own accessors are calls into
// the library, which is built apart (Debian's static library, or the vendored sources compiled on
// their own), and a walk over a reply makes several per node; these read the same fields inline.
//
// The records below are those of pugixml 1.13 in its default configuration (pointers, not the
// compact mode; UTF-8 names). tst_xmlnode compares every accessor with the library's own on a
// document of every node type; another version or configuration does not compile.
#if PUGIXML_VERSION != 1130 || defined(PUGIXML_COMPACT) || defined(PUGIXML_WCHAR_MODE)
#error "XmlNode reads the node records of pugixml 1.13 in its default configuration"
#endif

namespace XmlNodeRecords {
struct Attribute
{
    uintptr_t header;
    char *name;
    char *value;
    Attribute *previous; // circular: the first one's is the last
    Attribute *next;
};
struct Node
{
    uintptr_t header; // the low four bits are the node type
    char *name;
    char *value;
    Node *parent;
    Node *firstChild;
    Node *previous; // circular: the first one's is the last
    Node *next;
    Attribute *firstAttribute;
};
} // namespace XmlNodeRecords

class XmlAttribute
{
public:
    XmlAttribute() = default;
    XmlAttribute(pugi::xml_attribute a)
        : m_a(reinterpret_cast<XmlNodeRecords::Attribute *>(a.internal_object()))
    { }

    explicit operator bool() const { return m_a; }
    // Never null: "" where the document has none.
    const char *name() const { return m_a && m_a->name ? m_a->name : ""; }
    const char *value() const { return m_a && m_a->value ? m_a->value : ""; }
    XmlAttribute nextAttribute() const { return XmlAttribute(m_a ? m_a->next : nullptr); }

private:
    friend class XmlNode;
    explicit XmlAttribute(XmlNodeRecords::Attribute *a)
        : m_a(a)
    { }
    XmlNodeRecords::Attribute *m_a = nullptr;
};

class XmlNode
{
public:
    XmlNode() = default;
    XmlNode(pugi::xml_node n)
        : m_n(reinterpret_cast<XmlNodeRecords::Node *>(n.internal_object()))
    { }
    operator pugi::xml_node() const { return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct *>(m_n)); }

    explicit operator bool() const { return m_n; }
    bool operator==(XmlNode other) const { return m_n == other.m_n; }
    bool operator!=(XmlNode other) const { return m_n != other.m_n; }

    pugi::xml_node_type type() const { return m_n ? pugi::xml_node_type(m_n->header & 15) : pugi::node_null; }
    bool isElement() const { return type() == pugi::node_element; }
    // Never null: "" where the document has none.
    const char *name() const { return m_n && m_n->name ? m_n->name : ""; }
    const char *value() const { return m_n && m_n->value ? m_n->value : ""; }

    XmlNode parent() const { return XmlNode(m_n ? m_n->parent : nullptr); }
    XmlNode firstChild() const { return XmlNode(m_n ? m_n->firstChild : nullptr); }
    XmlNode nextSibling() const { return XmlNode(m_n ? m_n->next : nullptr); }
    XmlAttribute firstAttribute() const { return XmlAttribute(m_n ? m_n->firstAttribute : nullptr); }

    const void *key() const { return m_n; }

private:
    explicit XmlNode(XmlNodeRecords::Node *n)
        : m_n(n)
    { }
    XmlNodeRecords::Node *m_n = nullptr;
};
