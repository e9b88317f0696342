/*
 * Turns the bytes of an XML document into a checked tree and then answers queries for namespaces,
 * attributes and text. The constructor drives the work: parse brings the bytes to UTF-8, scans
 * them and parses them in place, then check walks the tree once for depth, references, namespace
 * bindings and repeated attributes. The first failure is recorded and ends the work. During the
 * walk m_scope holds the bindings in force, while m_bindings keeps the first binding of each
 * prefix for later queries; a table by element is built only when that is not enough. Names,
 * values and URIs are views into m_buffer or m_decodedUris, so neither may change while they are
 * in use.
 */
#include "SoapXmlReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include "services/http/soap/XmlByteScan.h"
#include "services/http/soap/XmlReferences.h"

namespace {

using Kind = ServiceFault::Kind;
using XmlReferences::referencesOk;
using XmlReferences::resolveReferences;

// Both namespaces are reserved: bind lets only the prefix xml have the first and no prefix have
// the second.
constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";

// XML counts just these four as white space; the library's isspace would also let a form feed or
// vertical tab pass.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The declared encoding of the XML declaration, if any.
QByteArray declaredEncoding(const QByteArray &data)
{
    // An XML declaration counts only as the very first bytes, so the caller has to step over a
    // byte order mark before asking.
    if (!data.startsWith("<?xml"))
        return {};
    // The search stays inside the declaration, so the word "encoding" further down in the document
    // is not taken for it.
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = data.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // Skips the 8 letters of "encoding", then spaces and the equals sign, to reach the opening
    // quote. From encoding = 'ISO-8859-1' the result is iso-8859-1, in lower case because parse
    // compares it with lower-case names.
    qsizetype q = at + 8;
    while (q < decl.size() && (isSpace(decl[q]) || decl[q] == '='))
        ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[q], q + 1);
    return close < 0 ? QByteArray() : decl.mid(q + 1, close - q - 1).toLower();
}

} // namespace

// The scope tables serve only the walk in check, so their contents are dropped once parse returns.
// Later queries must go through resolvePrefix, not inScope, which would find no bindings here.
SoapXmlReader::SoapXmlReader(QByteArray data, int maxDepth, int maxElements)
{
    parse(std::move(data), maxDepth, maxElements);
    m_scope.clear();
    m_scope.shrink_to_fit();
    m_shadowed.clear();
    m_shadowed.shrink_to_fit();
    m_innermost.clear();
}

void SoapXmlReader::fail(ServiceFault::Kind kind, const QString &message)
{
    // The first failure is the cause; what a later step reports may only follow from it, so it
    // must not replace the message.
    if (m_failed)
        return;
    m_failed = true;
    const QString code = kind == Kind::Refused ? QStringLiteral("Refused")
        : kind == Kind::Malformed              ? QStringLiteral("Malformed")
                                               : QStringLiteral("Decode");
    m_error = ServiceFault(kind, code, message);
}

void SoapXmlReader::parse(QByteArray &&data, int maxDepth, int maxElements)
{
    // A byte order mark is stepped over where it stands: cutting it off would copy the document.
    qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // fromRawData wraps the bytes after the mark without copying them, so this view is good only
    // while data is unchanged.
    QByteArray encoding
        = declaredEncoding(start ? QByteArray::fromRawData(data.constData() + 3, data.size() - 3) : data);
    // A UTF-16 mark decides the encoding by itself: in two-byte units the declaration does not
    // begin with the plain bytes <?xml, so declaredEncoding finds nothing.
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE"))
        encoding = "utf-16";
    // No declared encoding means UTF-8, which needs no conversion here; any other encoding is
    // decoded and written back as UTF-8, the one form the later steps read.
    if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8") {
        QStringDecoder decoder(encoding.constData());
        if (!decoder.isValid()) {
            fail(Kind::Malformed,
                QStringLiteral("Document is in an encoding that is not supported: %1")
                    .arg(QString::fromLatin1(encoding)));
            return;
        }
        const QString text = decoder.decode(QByteArrayView(data).sliced(start));
        if (decoder.hasError()) {
            fail(Kind::Malformed,
                QStringLiteral("Document is not well-formed XML: it is not valid %1")
                    .arg(QString::fromLatin1(encoding)));
            return;
        }
        // The converted text replaces the document, mark included, so start goes back to 0 and a
        // byte position in a later message counts in this UTF-8 copy. The declaration may still
        // name the old encoding, but it is not consulted again.
        data = text.toUtf8();
        start = 0;
    }
    const QByteArrayView document = QByteArrayView(data).sliced(start);
    const XmlByteScan scan(document, maxElements);
    if (!scan.ok()) {
        fail(scan.failureKind(), scan.failure());
        return;
    }
    // When the scan has settled that the references resolve, check and checkElement skip their own
    // referencesOk tests on every text and attribute value.
    m_referencesResolve = scan.referencesResolve();
    // The parser writes into the bytes: what is read after it comes from before it.
    const qsizetype lastTagEnd = document.lastIndexOf('>');
    // The view `document` must not be used from here on: data has been moved from, and detach may
    // put the bytes at another address.
    m_buffer = std::move(data);
    m_buffer.detach(); // a no-op for a body handed over alone; the bytes of another holder stay as they are
    const XmlTree::Result result = m_tree.parse(
        m_buffer.data() + start, size_t(m_buffer.size() - start), size_t(scan.elements()), size_t(scan.attributes()));
    if (result.doctype) {
        fail(Kind::Refused, QStringLiteral("Document carries a document type declaration (DTD); refused"));
        return;
    }
    if (!result.ok) {
        // Cut short: the construct where parsing stopped runs to the end, inside the one root.
        int roots = 0;
        for (XmlNode n = m_tree.document().firstChild(); n; n = n.nextSibling())
            roots += n.isElement();
        // An error counts as truncation if the parser ran out of input or if no '>' stands at or
        // after the place where it stopped. For <a><b the last '>' is at 2, so a stop at offset 3
        // is truncation. With a second root the document is wrong in itself, however it ends.
        if (roots <= 1 && (result.endOfInput || lastTagEnd < qsizetype(result.offset))) {
            fail(Kind::Malformed, QStringLiteral("Document ends before it is complete (truncated)"));
        } else {
            // The position as a byte offset: the parser has changed the bytes before it, so that
            // line ends can no longer be counted.
            fail(Kind::Malformed,
                QStringLiteral("Document is not well-formed XML: %1 (at byte %2)")
                    .arg(QString::fromLatin1(result.description))
                    .arg(qint64(result.offset) + start));
        }
        return;
    }
    // The result can be ignored because check records its failure through fail, as the steps above
    // do.
    check(maxDepth);
}

// Walks the tree once in document order, keeping in `open` the path from the root to the current
// node. Names are checked while their bindings are in m_scope, so bindings must be added on
// entering an element and removed on leaving it.
bool SoapXmlReader::check(int maxDepth)
{
    int roots = 0;
    for (XmlNode n = m_tree.document().firstChild(); n; n = n.nextSibling()) {
        switch (n.type()) {
        case XmlType::Element:
            ++roots;
            break;
        case XmlType::Text:
        case XmlType::CData:
            // Beside the root only white space may stand, such as the line end after the last tag.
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
    // The parser may accept a document with no element or with several, so the count is made here.
    // Past this point there is exactly one root, which the walk relies on to end.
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
        // The size of m_scope before the element's own declarations: unbindTo returns to it when
        // the element is left.
        size_t scope;
    };
    std::vector<Open> open;
    // The prefix xml is bound without a declaration. It goes into m_scope only, not into
    // m_bindings, which is why resolvePrefix answers for it separately.
    m_scope = { { "xml", XML_NAMESPACE } };
    ++m_scopeGeneration;
    const XmlNode root = m_tree.documentElement();
    XmlNode n = root;
    for (;;) {
        if (n.isElement()) {
            // The size of `open` is the number of ancestors. With maxDepth 2, the root sees 0 and
            // its child 1, and a grandchild sees 2 and is refused.
            if (int(open.size()) >= maxDepth) {
                fail(Kind::Refused,
                    QStringLiteral("Document nests elements deeper than %1 levels; refused").arg(maxDepth));
                return false;
            }
            open.push_back({ n, m_scope.size() });
            if (!checkElement(n))
                return false;
            // An element can hold its first run of text as its own value, so that is checked like
            // a text node. CDATA is left out of these checks, since an '&' there is just a
            // character.
            if (!m_referencesResolve && !referencesOk(n.value())) {
                fail(Kind::Refused,
                    QStringLiteral("Document uses an undeclared entity or an invalid character "
                                   "reference; refused"));
                return false;
            }
            if (XmlNode child = n.firstChild()) {
                n = child;
                continue;
            }
        } else if (n.type() == XmlType::Text) {
            if (!m_referencesResolve && !referencesOk(n.value())) {
                fail(Kind::Refused,
                    QStringLiteral("Document uses an undeclared entity or an invalid character "
                                   "reference; refused"));
                return false;
            }
        }
        // Leave n, and every element that this ends, up to the next sibling.
        for (;;) {
            // Only elements were pushed, so only they are popped; a text node leaves the stack
            // alone. After climbing to a parent the loop comes back here and closes that parent
            // too.
            if (n.isElement()) {
                if (m_scope.size() != open.back().scope)
                    unbindTo(open.back().scope);
                open.pop_back();
            }
            // Stops at the root before its siblings are looked at: comments or white space after
            // it are not part of the walk.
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

// Adds one declaration to the bindings in force and to the document-wide table. An empty prefix
// stands for the default namespace. Both views are kept, so they must point to bytes that outlive
// the call.
bool SoapXmlReader::bind(std::string_view prefix, std::string_view uri)
{
    if (uri.find('&') != std::string_view::npos) {
        std::string decoded;
        if (!resolveReferences(uri.data(), uri.size(), [&](const char *s, size_t n) { decoded.append(s, n); })) {
            fail(Kind::Refused, QStringLiteral("Document uses an undeclared entity; refused"));
            return false;
        }
        // The decoded URI needs a home of its own, since the tree holds only the raw form. Views
        // of it stay in the tables, so m_decodedUris must not move its strings when it grows.
        m_decodedUris.push_back(std::move(decoded));
        uri = m_decodedUris.back();
    }
    // xmlns="" is allowed and takes the default namespace away, but a named prefix cannot be
    // undone like this. Because of this rule an empty answer from inScope means that a named
    // prefix is unbound.
    if (!prefix.empty() && uri.empty()) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: prefix %1 is bound to no namespace")
                .arg(QString::fromUtf8(prefix.data(), qsizetype(prefix.size()))));
        return false;
    }
    // The middle test compares two truths: xml must go with its own namespace, and that namespace
    // with no other prefix. Declaring xml again with its usual URI therefore passes.
    if (prefix == "xmlns" || (prefix == "xml") != (uri == XML_NAMESPACE) || uri == XMLNS_NAMESPACE) {
        fail(Kind::Malformed,
            QStringLiteral("Document is not well-formed XML: a reserved prefix or namespace is rebound"));
        return false;
    }
    m_scope.emplace_back(prefix, uri);
    ++m_scopeGeneration;
    if (m_scope.size() > SMALL) {
        // Many bindings in scope: a table answers in place of a walk over them all.
        if (m_scope.size() == SMALL + 1) {
            m_innermost.clear();
            m_shadowed.clear();
            for (uint32_t i = 0; i + 1 < m_scope.size(); ++i)
                shadow(i);
        }
        shadow(uint32_t(m_scope.size() - 1));
    }
    if (const auto *first = binding(prefix)) {
        // Two URIs for one prefix anywhere in the document make the flat table ambiguous, so
        // resolvePrefix then has to search by element. A repeat of the same URI changes nothing.
        if (*first != uri)
            m_flat = false;
    } else {
        m_bindings.emplace_back(prefix, uri);
        if (m_bindings.size() > SMALL) {
            if (m_bindings.size() == SMALL + 1) {
                for (uint32_t i = 0; i + 1 < m_bindings.size(); ++i)
                    m_bindingIndex.emplace(m_bindings[i].first, i);
            }
            m_bindingIndex.emplace(prefix, uint32_t(m_bindings.size() - 1));
        }
    }
    return true;
}

void SoapXmlReader::shadow(uint32_t index)
{
    // Remembers which binding the new one hides. If prefix a is bound at index 1 and again at
    // index 5, m_shadowed gets 1 and m_innermost points to 5; removing index 5 puts 1 back.
    const auto [it, added] = m_innermost.try_emplace(m_scope[index].first, index);
    m_shadowed.push_back(added ? NONE : it->second);
    it->second = index;
}

void SoapXmlReader::unbindTo(size_t size)
{
    // Bindings go in the reverse of the order they came, which the hidden indices depend on. Each
    // must leave the tables before it leaves m_scope, whose last entry supplies the prefix.
    while (m_scope.size() > size) {
        if (m_scope.size() > SMALL) {
            const uint32_t hidden = m_shadowed.back();
            m_shadowed.pop_back();
            if (hidden == NONE)
                m_innermost.erase(m_scope.back().first);
            else
                m_innermost[m_scope.back().first] = hidden;
        }
        m_scope.pop_back();
    }
    // Back at SMALL or fewer, a plain walk answers again. The tables are emptied because bind does
    // not maintain them at this size.
    if (m_scope.size() <= SMALL && !m_innermost.empty()) {
        m_innermost.clear();
        m_shadowed.clear();
    }
    // A new generation makes inScope drop its remembered answer, which may name a binding that has
    // just ended.
    ++m_scopeGeneration;
}

// Looks up the first binding of a prefix in the whole document, whatever element declared it; null
// if there is none. It is the right answer only while the prefix has a single URI.
const std::string_view *SoapXmlReader::binding(std::string_view prefix) const
{
    if (m_bindings.size() > SMALL) {
        const auto it = m_bindingIndex.find(prefix);
        return it == m_bindingIndex.end() ? nullptr : &m_bindings[it->second].second;
    }
    for (const auto &b : m_bindings) {
        if (sameBytes(b.first, prefix))
            return &b.second;
    }
    return nullptr;
}

std::string_view SoapXmlReader::inScope(std::string_view prefix) const
{
    // Nearly every element asks about the same prefix (xsi's) in the same bindings.
    if (m_lookup.generation == m_scopeGeneration && sameBytes(m_lookup.prefix, prefix))
        return m_lookup.uri;
    std::string_view uri;
    if (m_scope.size() > SMALL) {
        const auto it = m_innermost.find(prefix);
        if (it != m_innermost.end())
            uri = m_scope[it->second].second;
    } else {
        // Runs from the newest binding back, so that an inner declaration wins over an outer one
        // for the same prefix.
        for (auto it = m_scope.crbegin(); it != m_scope.crend(); ++it) {
            if (sameBytes(it->first, prefix)) {
                uri = it->second;
                break;
            }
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
        // The first special character may be an '&' with a '<' after it, so the rest of the value
        // is searched as well.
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
        // Notes that some element has an attribute named exactly id, without a prefix.
        if (name[0] == 'i' && name[1] == 'd' && name[2] == 0)
            m_hasIds = true;
        if (name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's'
            && (name[5] == 0 || name[5] == ':')) {
            // A default namespace declared below the root leaves the elements outside it in none:
            // the one table of prefixes cannot answer for it.
            if (!name[5] && *value && element != m_tree.documentElement())
                m_flatDefault = false;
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
    // An element without a prefix needs no binding: it is in the default namespace or in none.
    const std::string_view prefix = prefixOf(element.name());
    if (!prefix.empty() && inScope(prefix).empty())
        return unbound(element.name());
    // A single attribute cannot be a duplicate, so only its prefix is checked. unbound always
    // returns false, and ending the chain with it both records the failure and gives the result.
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
        // An attribute without a prefix keeps an empty namespace, as the default namespace does
        // not apply to attributes. If a and b are bound to the same URI, a:x and b:x become equal
        // pairs and are refused although their names differ.
        if (!p.empty() && p != "xmlns") {
            ns = inScope(p);
            if (ns.empty())
                return unbound(a.name());
        } else if (sameBytes(p, "xmlns") || sameBytes(a.name(), "xmlns")) {
            ns = XMLNS_NAMESPACE;
        }
        expanded.append({ ns, localName(a.name()) });
    }
    // Up to 32 attributes are compared pair by pair, at most 496 comparisons. Beyond that they are
    // sorted, which puts equal pairs side by side, so each needs comparing only with the one
    // before it.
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

// Gives the URI for a prefix as seen from an element, or an empty view if it finds none. Unlike
// inScope it works after the walk.
std::string_view SoapXmlReader::resolvePrefix(XmlNode element, std::string_view prefix) const
{
    if (sameBytes(prefix, "xml"))
        return XML_NAMESPACE;
    // While each prefix has one URI, the document-wide table is enough. The empty prefix also
    // needs m_flatDefault, because a default namespace declared on an inner element does not reach
    // the elements outside it.
    if (m_flat && (m_flatDefault || !prefix.empty())) {
        const std::string_view *uri = binding(prefix);
        return uri ? *uri : std::string_view();
    }
    // A prefix bound to more than one namespace: the nearest declaration up the parents, from a
    // table of declarations by element and prefix (a walk over an element's attributes is as long
    // as they are many, and an element may carry a great many).
    if (!m_declarationsRead)
        readDeclarations();
    for (XmlNode n = element; n && n.isElement(); n = n.parent()) {
        // An element without attributes declares nothing, which saves a lookup at each such level.
        if (!n.firstAttribute())
            continue;
        const auto at = m_declared.find({ n.key(), prefix });
        if (at != m_declared.end())
            return at->second;
    }
    return {};
}

void SoapXmlReader::readDeclarations() const
{
    // Set first, and the walk is made once. The method is const yet fills members, so two threads
    // must not make the first call on one reader together.
    m_declarationsRead = true;
    const XmlNode root = m_tree.documentElement();
    XmlNode n = root;
    while (n) {
        if (n.isElement()) {
            for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute()) {
                const char *name = a.name();
                // The sixth character is tested too, so that a name such as xmlnsfoo is not taken
                // for a declaration.
                if (std::strncmp(name, "xmlns", 5) != 0 || (name[5] != 0 && name[5] != ':'))
                    continue;
                std::string_view uri = a.value();
                if (uri.find('&') != std::string_view::npos) {
                    std::string decoded;
                    // The result is not looked at: in a document that passed check, bind has
                    // already resolved the same value.
                    resolveReferences(
                        uri.data(), uri.size(), [&](const char *s, size_t len) { decoded.append(s, len); });
                    m_decodedUris.push_back(std::move(decoded));
                    uri = m_decodedUris.back();
                }
                m_declared.insert(
                    { { n.key(), name[5] == ':' ? std::string_view(name + 6) : std::string_view() }, uri });
            }
            if (XmlNode child = n.firstChild()) {
                n = child;
                continue;
            }
        }
        // Up to the next sibling of n or of one of its parents, within the root.
        while (n != root && !n.nextSibling())
            n = n.parent();
        n = n == root ? XmlNode() : n.nextSibling();
    }
}

std::string_view SoapXmlReader::namespaceOf(XmlNode element) const
{
    return resolvePrefix(element, prefixOf(element.name()));
}

// Resolves a name that stands in a value, such as xsd:int: the part before the first colon is
// looked up from the element, and int is the local name. Without a colon the default namespace
// applies. An unbound prefix gives an empty namespace, not a failure.
SoapXmlReader::QName SoapXmlReader::resolveQName(XmlNode element, const char *value) const
{
    const QString v = decoded(value).trimmed();
    const qsizetype colon = v.indexOf(u':');
    const QByteArray prefix = colon < 0 ? QByteArray() : v.left(colon).toUtf8();
    const std::string_view ns = resolvePrefix(element, std::string_view(prefix.constData(), size_t(prefix.size())));
    return { QString::fromUtf8(ns.data(), qsizetype(ns.size())), colon < 0 ? v : v.mid(colon + 1) };
}

// Matches the name as written, prefix included. The value comes back raw, with references
// unresolved; null means absent, while an attribute that is present but empty gives an empty
// string.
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
        // The local name is compared first because it is cheaper than resolving the prefix.
        // Attributes without a prefix are in no namespace and never match here.
        if (!p.empty() && localName(a.name()) == name && resolvePrefix(element, p) == ns)
            return a.value();
    }
    return nullptr;
}

QString SoapXmlReader::fromUtf8(const char *s, qsizetype n)
{
    // QString::fromUtf8 drops a byte order mark at the start; in a text it is a character (U+FEFF).
    if (n >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF') {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(s, n));
    }
    return QString::fromUtf8(s, n);
}

QString SoapXmlReader::decoded(const char *value)
{
    const size_t n = std::strlen(value);
    if (!std::memchr(value, '&', n))
        return fromUtf8(value, qsizetype(n));
    QByteArray out;
    // A reference is longer than the bytes it stands for (&lt; is 4 bytes for 1), so the raw
    // length is room enough.
    out.reserve(qsizetype(n));
    resolveReferences(value, n, [&out](const char *s, size_t len) { out.append(s, qsizetype(len)); });
    return fromUtf8(out.constData(), out.size());
}

// Joins the element's own text and its direct text and CDATA children in document order. Text
// inside child elements is left out; they are only counted, so that the caller can tell a simple
// value from a structure.
QString SoapXmlReader::text(XmlNode element, int *childElements)
{
    int children = 0;
    QString text;
    int runs = 0;
    if (const char *own = element.value(); *own) {
        text = decoded(own);
        runs = 1;
    }
    for (XmlNode n = element.firstChild(); n; n = n.nextSibling()) {
        const XmlType t = n.type();
        if (t == XmlType::Element) {
            ++children;
        } else if (t == XmlType::Text || t == XmlType::CData) {
            // the usual case, one run, is converted without a copy in between
            if (runs++ == 0)
                text = t == XmlType::Text ? decoded(n.value()) : fromUtf8(n.value(), qsizetype(std::strlen(n.value())));
            else
                text
                    += t == XmlType::Text ? decoded(n.value()) : fromUtf8(n.value(), qsizetype(std::strlen(n.value())));
        }
    }
    if (childElements)
        *childElements = children;
    // An element without text gives an empty string, not a null one.
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

// Does the work of text() without building a QString in the plain case. The returned view points
// into `buffer` and holds only until that changes; childElements must not be null here.
QStringView SoapXmlReader::shortText(XmlNode element, QVarLengthArray<char16_t, 64> &buffer, int *childElements)
{
    buffer.clear();
    int children = 0;
    bool plain = true;
    // Plain ASCII without references goes into the buffer as it is; anything else takes text().
    const auto take = [&](const char *s, bool references) {
        for (; *s && plain; ++s) {
            if (static_cast<unsigned char>(*s) >= 0x80 || (*s == '&' && references))
                plain = false;
            else
                buffer.append(char16_t(*s));
        }
    };
    take(element.value(), true);
    // The loop goes on after `plain` turns false, because the child elements must still be
    // counted.
    for (XmlNode n = element.firstChild(); n; n = n.nextSibling()) {
        const XmlType t = n.type();
        if (t == XmlType::Element)
            ++children;
        else if (t == XmlType::Text || t == XmlType::CData)
            take(n.value(), t == XmlType::Text);
    }
    *childElements = children;
    if (!plain) {
        // What the buffer has so far may be half a value, so it is dropped and the whole text is
        // read again.
        const QString t = text(element);
        buffer.clear();
        buffer.append(reinterpret_cast<const char16_t *>(t.constData()), t.size());
    }
    return QStringView(buffer.constData(), buffer.size());
}
