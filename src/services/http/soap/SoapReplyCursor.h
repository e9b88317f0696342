#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <cstring>
#include <string_view>
#include <vector>

#include "services/http/ServiceFault.h"
#include "services/http/soap/SoapNames.h"
#include "services/http/soap/SoapXmlReader.h"

// What the decoder needs of an element's attributes, whatever their prefixes. The views point
// into the document.
struct SoapElementInfo
{
    std::string_view type; // local part of xsi:type
    std::string_view href; // without the leading '#'
    bool nil = false;
    bool arrayType = false; // carries SOAP-ENC:arrayType
};

// A walk over a reply's checked document, one element at a time, with what references need: the
// index of the elements that carry an id, and one string for each text that repeats.
//
// Protocol: enterRoot()/enterNextChild() step into an element; reading it (readText, skip, or
// enterNextChild until false) leaves it again. follow() continues at the element that carries
// an id, in place of the referring one.
//
// Every element of a reply passes through here several times: what runs per element is inline.
class SoapReplyCursor
{
public:
    // The body is parsed in place: hand it over (moved) so that it is not copied.
    SoapReplyCursor(QByteArray body, int maxDepth, int maxElements);
    SoapReplyCursor(const SoapReplyCursor &) = delete;
    SoapReplyCursor &operator=(const SoapReplyCursor &) = delete;

    bool enterRoot();
    // Into the next child element; with `text`, the element's own text passed over is collected.
    bool enterNextChild(QString *text = nullptr)
    {
        if (m_stack.empty())
            return false;
        Frame &f = m_stack.back();
        if (text && !f.ownTextRead) {
            f.ownTextRead = true;
            if (const char *own = f.node.value(); *own)
                *text += SoapXmlReader::decoded(own);
        }
        for (XmlNode n = f.next; n; n = n.nextSibling()) {
            if (n.isElement()) {
                f.next = n.nextSibling();
                m_stack.push_back({ n, n.firstChild(), false });
                return true;
            }
            if (!text)
                continue;
            if (n.type() == XmlType::Text)
                *text += SoapXmlReader::decoded(n.value());
            else if (n.type() == XmlType::CData)
                *text += SoapXmlReader::fromUtf8(n.value(), qsizetype(std::strlen(n.value())));
        }
        m_stack.pop_back();
        return false;
    }
    std::string_view name() const { return SoapXmlReader::localName(node().name()); }
    std::string_view ns() const { return m_r.namespaceOf(node()); }
    // With `types` false, the xsi:type hint is left out (type stays empty): for a field whose kind
    // the record type declares, only a nil or a reference changes how it is read.
    SoapElementInfo info(bool types = true) const;
    // The element's own text; *children counts its child elements.
    QString readText(int *children)
    {
        std::string_view plain;
        if (plainText(&plain)) {
            *children = 0;
            m_stack.pop_back();
            return plain.size() <= MAX_SHARED_TEXT ? sharedText(plain) : SoapNames::toQString(plain);
        }
        const QString text = SoapXmlReader::text(node(), children);
        m_stack.pop_back();
        return text;
    }
    // The element's text as it stands in the document, when it has no child elements and its
    // text needs no decoding (one run, no references): the usual number, flag or short word.
    bool plainText(std::string_view *out) const
    {
        // The usual text is the element's value; one CDATA section is a child of its own.
        const XmlNode element = node();
        const char *v = element.value();
        XmlType t = XmlType::Text;
        if (const XmlNode n = element.firstChild()) {
            t = n.type();
            if (*v || n.nextSibling() || (t != XmlType::Text && t != XmlType::CData))
                return false;
            v = n.value();
        }
        // Texts are short: one loop finds the end and any reference, without two library calls.
        const char *end = v;
        if (t == XmlType::Text) {
            while (*end && *end != '&')
                ++end;
            if (*end)
                return false;
        } else {
            end += std::strlen(v);
        }
        *out = std::string_view(v, size_t(end - v));
        return true;
    }
    QStringView readShortText(QVarLengthArray<char16_t, 64> &buffer, int *children)
    {
        const QStringView text = SoapXmlReader::shortText(node(), buffer, children);
        m_stack.pop_back();
        return text;
    }
    // Whether the element has a child element that names a field of `type`.
    bool holdsFieldOf(const RecordType *type) const
    {
        for (XmlNode n = node().firstChild(); n; n = n.nextSibling()) {
            if (n.isElement() && SoapNames::fieldIndex(type, SoapXmlReader::localName(n.name())) >= 0)
                return true;
        }
        return false;
    }
    // Finding an element decoded before whose bytes decode alike wherever they stand: a hash of
    // the element's attributes and of its children's names, attributes and texts, and the
    // comparison with another element of the document. False where the element holds more than one
    // level of elements, or a prefix means different namespaces in places.
    bool contentHash(size_t *hash) const;
    bool sameContent(XmlNode other) const;
    XmlNode element() const { return node(); }
    void skip() { m_stack.pop_back(); }
    void drain() { m_stack.clear(); }
    bool follow(std::string_view id);
    // Texts that repeat (types, states, addresses of owners) share one string within a reply: a
    // small table that the latest text of each slot holds, so that it stays the same size and
    // costs a few byte comparisons.
    QString sharedText(std::string_view text)
    {
        if (text.empty())
            return QString(QLatin1String(""));
        size_t hash = text.size();
        for (char ch : text)
            hash = hash * 31 + static_cast<unsigned char>(ch);
        SharedText &slot = m_texts[hash % SHARED_TEXT_SLOTS];
        if (!SoapNames::sameBytes(slot.key, text)) {
            slot.key = text;
            slot.text = SoapXmlReader::fromUtf8(text.data(), qsizetype(text.size()));
        }
        return slot.text;
    }
    // The element's identity, the same whichever reference led to it.
    quintptr nodeKey() const { return m_stack.empty() ? 0 : quintptr(node().key()); }
    bool hasId() const { return m_r.hasIds() && SoapXmlReader::attribute(node(), "id") != nullptr; }
    bool failed() const { return m_r.hasError(); }
    ServiceFault error() const { return m_r.error(); }
    // The first failure sticks.
    void fail(ServiceFault::Kind kind, const QString &message) { m_r.fail(kind, message); }

private:
    struct Frame
    {
        XmlNode node;
        XmlNode next; // the next child to look at
        bool ownTextRead = false; // the element's value, its first run of text
    };

    XmlNode node() const { return m_stack.back().node; }
    // Whether a prefix at an element stands for the XML Schema instance namespace; the answer for
    // the last prefix asked about is kept (replies use one, on nearly every element).
    bool isXsi(XmlNode element, std::string_view prefix) const
    {
        if (prefix.empty())
            return false;
        if (m_r.flatNamespaces() && SoapNames::sameBytes(prefix, m_xsiPrefix))
            return m_xsiAnswer;
        const bool answer = SoapNames::isXsiNamespace(m_r.resolvePrefix(element, prefix));
        if (m_r.flatNamespaces()) {
            m_xsiPrefix = prefix;
            m_xsiAnswer = answer;
        }
        return answer;
    }
    void indexIds();

    static constexpr size_t MAX_SHARED_TEXT = 40;
    static constexpr size_t SHARED_TEXT_SLOTS = 509;
    struct SharedText
    {
        std::string_view key; // points into the document
        QString text;
    };

    SoapXmlReader m_r;
    std::vector<Frame> m_stack;
    std::vector<SharedText> m_texts = std::vector<SharedText>(SHARED_TEXT_SLOTS);
    QHash<QByteArray, XmlNode> m_ids;
    bool m_idsIndexed = false;
    mutable std::string_view m_xsiPrefix;
    mutable bool m_xsiAnswer = false;
};
