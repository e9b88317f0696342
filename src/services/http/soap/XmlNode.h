#pragma once

#include <pugixml.hpp>

#include <cstdint>

// A node of a parsed pugixml document, as the readers walk it: XmlNode and XmlAttribute.
//
// pugixml's own accessors are calls into the library, which is built apart (Debian's static
// library, or the vendored sources compiled on their own), and a walk over a reply makes several
// per node. Where the library is the one whose node records these were written against (pugixml
// 1.13 in its default configuration: pointers, not the compact mode), the records are read
// inline (XmlNodeAccess::InlineNode). Any other version or configuration, or a build with
// SKARNEL_XMLNODE_PUBLIC_ACCESSORS defined (CMake: SKARNEL_PUGIXML_INLINE=OFF), goes through the
// library's public accessors (XmlNodeAccess::PublicNode): slower, but it builds and reads right.
// tst_xmlnode compares both with the library on a document of every node type.
#if defined(PUGIXML_WCHAR_MODE)
#error "The SOAP and WSDL readers take UTF-8 names and values: pugixml must not be built in wchar_t mode"
#endif

#if PUGIXML_VERSION == 1130 && !defined(PUGIXML_COMPACT) && !defined(SKARNEL_XMLNODE_PUBLIC_ACCESSORS)
#define SKARNEL_XMLNODE_INLINE 1
#else
#define SKARNEL_XMLNODE_INLINE 0
#endif

namespace XmlNodeAccess {

// Through the library's accessors: any version and configuration.
class PublicAttribute
{
public:
    PublicAttribute() = default;
    PublicAttribute(pugi::xml_attribute a)
        : m_a(a)
    { }

    explicit operator bool() const { return bool(m_a); }
    // Never null: "" where the document has none.
    const char *name() const { return m_a.name(); }
    const char *value() const { return m_a.value(); }
    PublicAttribute nextAttribute() const { return PublicAttribute(m_a.next_attribute()); }

private:
    pugi::xml_attribute m_a;
};

class PublicNode
{
public:
    PublicNode() = default;
    PublicNode(pugi::xml_node n)
        : m_n(n)
    { }
    operator pugi::xml_node() const { return m_n; }

    explicit operator bool() const { return bool(m_n); }
    bool operator==(PublicNode other) const { return m_n == other.m_n; }
    bool operator!=(PublicNode other) const { return m_n != other.m_n; }

    pugi::xml_node_type type() const { return m_n.type(); }
    bool isElement() const { return type() == pugi::node_element; }
    // Never null: "" where the document has none.
    const char *name() const { return m_n.name(); }
    const char *value() const { return m_n.value(); }

    PublicNode parent() const { return PublicNode(m_n.parent()); }
    PublicNode firstChild() const { return PublicNode(m_n.first_child()); }
    PublicNode nextSibling() const { return PublicNode(m_n.next_sibling()); }
    PublicAttribute firstAttribute() const { return PublicAttribute(m_n.first_attribute()); }

    const void *key() const { return m_n.internal_object(); }

private:
    pugi::xml_node m_n;
};

#if SKARNEL_XMLNODE_INLINE
// The node records of pugixml 1.13 in its default configuration, read in place.
namespace Records {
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
} // namespace Records

class InlineAttribute
{
public:
    InlineAttribute() = default;
    InlineAttribute(pugi::xml_attribute a)
        : m_a(reinterpret_cast<Records::Attribute *>(a.internal_object()))
    { }

    explicit operator bool() const { return m_a; }
    // Never null: "" where the document has none.
    const char *name() const { return m_a && m_a->name ? m_a->name : ""; }
    const char *value() const { return m_a && m_a->value ? m_a->value : ""; }
    InlineAttribute nextAttribute() const { return InlineAttribute(m_a ? m_a->next : nullptr); }

private:
    friend class InlineNode;
    explicit InlineAttribute(Records::Attribute *a)
        : m_a(a)
    { }
    Records::Attribute *m_a = nullptr;
};

class InlineNode
{
public:
    InlineNode() = default;
    InlineNode(pugi::xml_node n)
        : m_n(reinterpret_cast<Records::Node *>(n.internal_object()))
    { }
    operator pugi::xml_node() const { return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct *>(m_n)); }

    explicit operator bool() const { return m_n; }
    bool operator==(InlineNode other) const { return m_n == other.m_n; }
    bool operator!=(InlineNode other) const { return m_n != other.m_n; }

    pugi::xml_node_type type() const { return m_n ? pugi::xml_node_type(m_n->header & 15) : pugi::node_null; }
    bool isElement() const { return type() == pugi::node_element; }
    // Never null: "" where the document has none.
    const char *name() const { return m_n && m_n->name ? m_n->name : ""; }
    const char *value() const { return m_n && m_n->value ? m_n->value : ""; }

    InlineNode parent() const { return InlineNode(m_n ? m_n->parent : nullptr); }
    InlineNode firstChild() const { return InlineNode(m_n ? m_n->firstChild : nullptr); }
    InlineNode nextSibling() const { return InlineNode(m_n ? m_n->next : nullptr); }
    InlineAttribute firstAttribute() const { return InlineAttribute(m_n ? m_n->firstAttribute : nullptr); }

    const void *key() const { return m_n; }

private:
    explicit InlineNode(Records::Node *n)
        : m_n(n)
    { }
    Records::Node *m_n = nullptr;
};
#endif

} // namespace XmlNodeAccess

#if SKARNEL_XMLNODE_INLINE
using XmlNode = XmlNodeAccess::InlineNode;
using XmlAttribute = XmlNodeAccess::InlineAttribute;
#else
using XmlNode = XmlNodeAccess::PublicNode;
using XmlAttribute = XmlNodeAccess::PublicAttribute;
#endif
