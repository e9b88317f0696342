#include "SoapReplyCursor.h"

#include "core/PrintableText.h"

SoapReplyCursor::SoapReplyCursor(QByteArray body, int maxDepth, int maxElements)
    : m_r(std::move(body), maxDepth, maxElements)
{ }

bool SoapReplyCursor::enterRoot()
{
    const XmlNode root = m_r.root();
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
        while (n && n != root && !n.nextSibling())
            n = n.parent();
        if (!n || n == root)
            break;
        n = n.nextSibling();
    }
}
