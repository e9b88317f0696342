#include "SoapXmlReader.h"

SoapXmlReader::SoapXmlReader(const QByteArray &data, int maxDepth, int maxElements)
    : m_xml(data)
    , m_maxDepth(maxDepth)
    , m_maxElements(maxElements)
{
    m_xml.setNamespaceProcessing(true);
}

bool SoapXmlReader::checkToken(QXmlStreamReader::TokenType t)
{
    switch (t) {
    case QXmlStreamReader::StartElement:
        if (++m_depth > m_maxDepth) {
            fail(ServiceFault::Kind::Refused,
                QStringLiteral("Document nests elements deeper than %1 levels; refused").arg(m_maxDepth));
            return false;
        }
        if (++m_elements > m_maxElements) {
            fail(ServiceFault::Kind::Refused,
                QStringLiteral("Document has more than %1 elements; refused").arg(m_maxElements));
            return false;
        }
        {
            const QXmlStreamNamespaceDeclarations decls = m_xml.namespaceDeclarations();
            for (const auto &d : decls)
                m_scope.push_back({ m_depth, d.prefix().toString(), d.namespaceUri().toString() });
        }
        return true;
    case QXmlStreamReader::EndElement:
        while (!m_scope.isEmpty() && m_scope.constLast().depth >= m_depth)
            m_scope.removeLast();
        --m_depth;
        return true;
    case QXmlStreamReader::DTD:
        fail(
            ServiceFault::Kind::Refused, QStringLiteral("Document carries a document type declaration (DTD); refused"));
        return false;
    case QXmlStreamReader::EntityReference:
        fail(ServiceFault::Kind::Refused, QStringLiteral("Document uses an undeclared entity; refused"));
        return false;
    case QXmlStreamReader::Invalid:
        return false;
    default:
        return true;
    }
}

QXmlStreamReader::TokenType SoapXmlReader::next()
{
    while (!m_failed) {
        const auto t = m_xml.readNext();
        if (!checkToken(t))
            return QXmlStreamReader::Invalid;
        if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndElement)
            return t;
        if (t == QXmlStreamReader::EndDocument)
            return QXmlStreamReader::Invalid;
    }
    return QXmlStreamReader::Invalid;
}

QXmlStreamReader::TokenType SoapXmlReader::nextToken()
{
    if (m_failed)
        return QXmlStreamReader::Invalid;
    const auto t = m_xml.readNext();
    if (!checkToken(t) || t == QXmlStreamReader::EndDocument)
        return QXmlStreamReader::Invalid;
    return t;
}

template<typename Append> int SoapXmlReader::readContent(Append append)
{
    int children = 0;
    const int base = m_depth;
    while (!m_failed) {
        const auto t = m_xml.readNext();
        if (!checkToken(t))
            break;
        if (t == QXmlStreamReader::Characters) {
            if (m_depth == base)
                append(m_xml.text());
        } else if (t == QXmlStreamReader::StartElement) {
            if (m_depth == base + 1)
                ++children;
        } else if (t == QXmlStreamReader::EndElement) {
            if (m_depth < base)
                break;
        } else if (t == QXmlStreamReader::EndDocument) {
            break;
        }
    }
    return children;
}

QString SoapXmlReader::readText(int *childElements)
{
    QString text;
    const int children = readContent([&text](QStringView run) { text += run; });
    if (childElements)
        *childElements = children;
    // A present but empty element is an empty text, not an absent one.
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

QStringView SoapXmlReader::readShortText(QVarLengthArray<char16_t, 64> &buffer, int *childElements)
{
    buffer.clear();
    *childElements = readContent(
        [&buffer](QStringView run) { buffer.append(reinterpret_cast<const char16_t *>(run.data()), run.size()); });
    return QStringView(buffer.constData(), buffer.size());
}

void SoapXmlReader::skipElement()
{
    const int base = m_depth;
    while (!m_failed) {
        const auto t = m_xml.readNext();
        if (!checkToken(t) || t == QXmlStreamReader::EndDocument)
            return;
        if (t == QXmlStreamReader::EndElement && m_depth < base)
            return;
    }
}

ServiceFault SoapXmlReader::error() const
{
    if (m_failed)
        return m_error;
    if (m_xml.hasError()) {
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return ServiceFault(ServiceFault::Kind::Malformed, QStringLiteral("Malformed"),
                QStringLiteral("Document ends before it is complete (truncated)"));
        return ServiceFault(ServiceFault::Kind::Malformed, QStringLiteral("Malformed"),
            QStringLiteral("Document is not well-formed XML: %1 (line %2, column %3)")
                .arg(m_xml.errorString())
                .arg(m_xml.lineNumber())
                .arg(m_xml.columnNumber()));
    }
    return {};
}

void SoapXmlReader::fail(ServiceFault::Kind kind, const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = ServiceFault(
        kind, kind == ServiceFault::Kind::Refused ? QStringLiteral("Refused") : QStringLiteral("Decode"), message);
}

QStringView SoapXmlReader::attribute(QStringView ns, QStringView name) const
{
    const QXmlStreamAttributes &attrs = m_xml.attributes();
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name() == name && a.namespaceUri() == ns)
            return a.value();
    }
    return {};
}

QString SoapXmlReader::resolvePrefix(QStringView prefix) const
{
    for (auto it = m_scope.crbegin(); it != m_scope.crend(); ++it) {
        if (it->prefix == prefix)
            return it->uri;
    }
    return {};
}

SoapXmlReader::QName SoapXmlReader::resolveQName(QStringView value) const
{
    value = value.trimmed();
    const qsizetype colon = value.indexOf(u':');
    if (colon < 0)
        return { resolvePrefix(u""), value.toString() };
    return { resolvePrefix(value.left(colon)), value.mid(colon + 1).toString() };
}
