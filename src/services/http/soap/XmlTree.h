#pragma once

#include <cstddef>
#include <cstdint>

// A parsed XML document in two flat arrays: its nodes (24 bytes each) and its attributes (8
// bytes), with names and values cut out of the document's own bytes, which the parser changes in
// place (each name and value ends with a '\0' written over the character after it, text has its
// line ends normalised, attribute values their white space). The tree of a SOAP reply takes some
// two thirds of the reply's size; pugixml's took three and a half times it (a 64-byte record per
// element and per text, 40 per attribute), every page of it fresh from the kernel in a first
// decode, and it was the largest part of skarnel-cli's peak.
//
// What the parser takes is what SOAP and WSDL readers need and no more: elements, attributes,
// text, CDATA sections; comments and processing instructions are passed over, the XML
// declaration is checked (first in the document or nowhere); a document type declaration ends
// the parse (parsed() says so: the readers refuse it), nothing of it is read. Well-formedness of
// the markup is checked here: tag syntax, names (XML's name characters; a prefix and a local name
// at most, as namespaces have them), quoted attribute values, matching end tags, comments without
// "--", no "]]>" in text, constructs that end. Characters, references, namespaces, duplicate
// attributes and the number of roots are the readers' to check (XmlByteScan, SoapXmlReader).
//
// An element's first run of text, when it comes before any child, is the element's value; text
// after a child is a node of its own. White space alone is left out outside the root and next to
// child elements (indentation); in an element without child elements it is text as any other
// (<a> </a>, <a> <![CDATA[x]]></a>). Nodes are in document order: an element's first child is
// the node after it.
//
// Widths: offsets into the document and node indexes are 32 bits, so that a document of up to
// 4 GiB - 2 bytes fits (each node takes one byte of it at least); an element holds up to 2^29 - 1
// attributes. The readers keep far below that (the connection's reply cap, the byte scan's element
// limit).
// XmlNode and XmlAttribute are handles into it, valid while the tree and its bytes live.
enum class XmlType : uint8_t { Null, Document, Element, Text, CData };

class XmlNode;

class XmlTree
{
public:
    XmlTree() = default;
    ~XmlTree();
    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    struct Result
    {
        bool ok = true;
        bool doctype = false; // stopped at a document type declaration
        bool endOfInput = false; // the document ended inside a construct
        size_t offset = 0; // where it went wrong
        const char *description = "";
    };

    // Parses `size` bytes at `data` in place; data[size] must be '\0' (a QByteArray's is), and no
    // other '\0' may come before it (XmlByteScan refuses them). The hints are the element and
    // attribute counts to make room for (upper bounds are fine: room not written is not touched).
    Result parse(char *data, size_t size, size_t elementHint = 0, size_t attributeHint = 0);

    XmlNode document() const;
    // The first element of the document.
    XmlNode documentElement() const;
    // The bytes the arrays take.
    size_t footprint() const { return m_nodeRoom * sizeof(Node) + m_attributeRoom * sizeof(Attribute); }

private:
    friend class XmlNode;
    friend class XmlAttribute;
    friend class XmlParser;

    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    struct Node
    {
        uint32_t name = NONE; // offsets into the document; NONE: ""
        uint32_t value = NONE;
        uint32_t parent = NONE; // indexes into m_nodes
        uint32_t next = 0; // the next sibling; 0 (the document): none
        uint32_t attributes = 0; // the first, in m_attributes
        uint32_t meta = 0; // XmlType in the low three bits, the number of attributes above
    };
    struct Attribute
    {
        uint32_t name = NONE;
        uint32_t value = NONE;
    };

    const char *text(uint32_t offset) const { return offset == NONE ? "" : m_base + offset; }

    // Plain arrays, grown by the parser: room that is never written is never touched.
    const char *m_base = "";
    Node *m_nodes = nullptr;
    uint32_t m_nodeCount = 0;
    size_t m_nodeRoom = 0;
    Attribute *m_attributes = nullptr;
    uint32_t m_attributeCount = 0;
    size_t m_attributeRoom = 0;
};

class XmlAttribute
{
public:
    XmlAttribute() = default;

    explicit operator bool() const { return m_tree; }
    // Never null: "" where there is none.
    const char *name() const { return m_tree ? m_tree->text(m_tree->m_attributes[m_index].name) : ""; }
    const char *value() const { return m_tree ? m_tree->text(m_tree->m_attributes[m_index].value) : ""; }
    XmlAttribute nextAttribute() const
    {
        return m_tree && m_index + 1 < m_end ? XmlAttribute(m_tree, m_index + 1, m_end) : XmlAttribute();
    }

private:
    friend class XmlNode;
    XmlAttribute(const XmlTree *tree, uint32_t index, uint32_t end)
        : m_tree(tree)
        , m_index(index)
        , m_end(end)
    { }

    const XmlTree *m_tree = nullptr;
    uint32_t m_index = 0;
    uint32_t m_end = 0;
};

class XmlNode
{
public:
    XmlNode() = default;

    explicit operator bool() const { return m_tree; }
    bool operator==(XmlNode other) const { return m_tree == other.m_tree && m_index == other.m_index; }
    bool operator!=(XmlNode other) const { return !(*this == other); }

    XmlType type() const { return m_tree ? XmlType(node().meta & 7) : XmlType::Null; }
    bool isElement() const { return type() == XmlType::Element; }
    // Never null: "" where there is none. An element's value is its first text (see XmlTree).
    const char *name() const { return m_tree ? m_tree->text(node().name) : ""; }
    const char *value() const { return m_tree ? m_tree->text(node().value) : ""; }

    XmlNode parent() const
    {
        return m_tree && node().parent != XmlTree::NONE ? XmlNode(m_tree, node().parent) : XmlNode();
    }
    XmlNode firstChild() const
    {
        if (!m_tree)
            return {};
        const uint32_t next = m_index + 1;
        return next < m_tree->m_nodeCount && m_tree->m_nodes[next].parent == m_index ? XmlNode(m_tree, next)
                                                                                     : XmlNode();
    }
    XmlNode nextSibling() const { return m_tree && node().next ? XmlNode(m_tree, node().next) : XmlNode(); }
    XmlAttribute firstAttribute() const
    {
        if (!m_tree || node().meta < 8)
            return {};
        const uint32_t first = node().attributes;
        return XmlAttribute(m_tree, first, first + (node().meta >> 3));
    }

    // The node's identity within its tree.
    const void *key() const { return m_tree ? &node() : nullptr; }

private:
    friend class XmlTree;
    XmlNode(const XmlTree *tree, uint32_t index)
        : m_tree(tree)
        , m_index(index)
    { }
    const XmlTree::Node &node() const { return m_tree->m_nodes[m_index]; }

    const XmlTree *m_tree = nullptr;
    uint32_t m_index = 0;
};

inline XmlNode XmlTree::document() const
{
    return m_nodeCount == 0 ? XmlNode() : XmlNode(this, 0);
}
