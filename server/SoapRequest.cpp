/*
 * Reads one SOAP 1.1 call in a single forward pass, telling elements apart by nesting depth
 * instead of building a tree. The element inside the Body names the operation, its children become
 * arguments, and their children become array items. A failure at any point empties the result, so
 * a lookup after a failed parse finds nothing.
 */
#include "SoapRequest.h"

#include <QXmlStreamReader>

namespace {

const QString ENVELOPE_NS = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString XSI_NS = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
constexpr int MAX_DEPTH = 32;
constexpr int MAX_ELEMENTS = 10000;

} // namespace

bool SoapRequest::parse(const QByteArray &body, QString *error)
{
    // Cleared first, so that one object can parse several requests in turn.
    m_operation.clear();
    m_arguments.clear();
    QXmlStreamReader xml(body);
    // Levels: 1 Envelope, 2 Header/Body, 3 operation, 4 argument, 5 item, 6+ ignored content.
    int depth = 0;
    int elements = 0;
    bool inBody = false;
    bool inHeader = false;
    bool sawEnvelope = false;
    QString failure;

    while (!xml.atEnd() && failure.isEmpty()) {
        const auto token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            failure = QStringLiteral("DTDs are not accepted");
            break;
        case QXmlStreamReader::StartElement: {
            ++depth;
            // Ignored elements count too, those in the Header or below an item included: the
            // 10000th element passes and the 10001st fails, as does a 33rd level.
            if (++elements > MAX_ELEMENTS || depth > MAX_DEPTH) {
                failure = QStringLiteral("request too complex");
                break;
            }
            const auto name = xml.name();
            if (depth == 1) {
                if (name != QLatin1String("Envelope") || xml.namespaceUri() != ENVELOPE_NS)
                    failure = QStringLiteral("not a SOAP 1.1 envelope");
                sawEnvelope = true;
            } else if (depth == 2) {
                inBody = name == QLatin1String("Body");
                inHeader = name == QLatin1String("Header");
                if (!inBody && !inHeader)
                    failure = QStringLiteral("unexpected element %1 in the envelope").arg(name);
            } else if (depth == 3 && inBody) {
                // A filled m_operation doubles as the mark that a call was seen, so a second
                // element directly in the Body fails the request.
                if (!m_operation.isEmpty())
                    failure = QStringLiteral("more than one call in the body");
                else
                    m_operation = name.toString();
            } else if (depth == 4 && inBody) {
                Argument arg;
                arg.name = name.toString();
                const auto nil = xml.attributes().value(XSI_NS, QLatin1String("nil"));
                arg.nil = nil == QLatin1String("true") || nil == QLatin1String("1");
                m_arguments.append(arg);
            } else if (depth == 5 && inBody && !m_arguments.isEmpty()) {
                m_arguments.last().isArray = true;
                // The entry is added before any text arrives, so an item without text still
                // counts, as an empty string.
                m_arguments.last().items.append(QString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // depth still belongs to the closing element here, so it is tested before the
            // decrement.
            if (depth == 2) {
                inBody = false;
                inHeader = false;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text is appended, not assigned, because the reader may deliver one value in several
            // pieces.
            if (inBody && depth == 4 && !m_arguments.isEmpty())
                m_arguments.last().text += xml.text();
            else if (inBody && depth == 5 && !m_arguments.isEmpty() && !m_arguments.last().items.isEmpty())
                m_arguments.last().items.last() += xml.text();
            break;
        default:
            break;
        }
    }
    if (failure.isEmpty() && xml.hasError())
        failure = QStringLiteral("malformed XML: %1").arg(xml.errorString());
    if (failure.isEmpty() && !sawEnvelope)
        failure = QStringLiteral("no SOAP envelope");
    if (failure.isEmpty() && m_operation.isEmpty())
        failure = QStringLiteral("no operation in the SOAP body");
    if (!failure.isEmpty()) {
        m_operation.clear();
        m_arguments.clear();
        if (error)
            *error = failure;
        return false;
    }
    for (auto &arg : m_arguments) {
        if (arg.isArray)
            arg.text.clear(); // whitespace between the items
    }
    return true;
}

const SoapRequest::Argument *SoapRequest::argument(const QString &partName, int position) const
{
    // The first argument of that name wins; position is a zero-based index over all arguments. The
    // pointer leads into m_arguments and lasts until the next parse().
    for (const auto &arg : m_arguments) {
        if (arg.name == partName)
            return &arg;
    }
    if (position >= 0 && position < m_arguments.size())
        return &m_arguments.at(position);
    return nullptr;
}
