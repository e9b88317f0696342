/*
 * Turns one call's arguments into the bytes of its request envelope. write() checks the argument
 * count, declares the namespaces, opens Envelope, Body and the wrapper element, then passes each
 * argument to one Writer, whose value() writes it as an element and calls itself for the items of
 * a list. The first argument that does not fit its part stops the work: a message goes to the
 * caller's error string and the half-written envelope is dropped for a null QByteArray.
 * xsdTypeOf() names the type wherever the WSDL gives none.
 */
#include "SoapEnvelopeWriter.h"

#include <QLocale>
#include <QXmlStreamWriter>

#include <cmath>

#include "services/http/soap/SoapNamespaces.h"

namespace {

const QString ENV_NS = SoapNs::Envelope.toString();
const QString ENC_NS = SoapNs::Encoding.toString();
const QString XSD_NS = SoapNs::Xsd.toString();
const QString XSI_NS = SoapNs::Xsi.toString();

// Compares exact type ids, because asking whether the value converts to a list would also say yes
// to a plain string.
bool isList(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Carries the form (encoded or literal) and the error target through the recursion of value().
// After a false return the elements opened so far stay open in the stream, so the caller must
// discard the output.
class Writer
{
public:
    Writer(bool encoded, QString *error)
        : m_encoded(encoded)
        , m_error(error)
    { }

    // Writes <name> holding value as the given part type; false on a type mismatch.
    bool value(QXmlStreamWriter &w, const QString &ns, const QString &name, const WsdlDefinition::QName &type,
        const QVariant &v, const QString &what)
    {
        // A part type without a namespace counts as an xsd type; a type from another namespace is
        // taken to be a list type below.
        const bool xsd = type.ns == XSD_NS || type.ns.isEmpty();
        const QString t = type.name;
        w.writeStartElement(ns, name);
        // Only a value the caller left out (or a null from QML) goes out nil. A string is a string
        // even when it is null: an empty field typed in QML can arrive as one, and a server that
        // reads nil hands the service NULL instead of "".
        const bool isString = v.metaType().id() == QMetaType::QString;
        if (!v.isValid() || (v.isNull() && !isString)) {
            // The literal form declares no xsi prefix up front; QXmlStreamWriter then adds a
            // declaration of its own to this element.
            w.writeAttribute(XSI_NS, QStringLiteral("nil"), QStringLiteral("true"));
            w.writeEndElement();
            return true;
        }
        // The value decides as well as the type: a list given for an xsd part, such as anyType, is
        // also written as a list, while a single value for a non-xsd type is refused.
        if (!xsd || isList(v)) {
            if (!isList(v))
                return fail(QStringLiteral("%1 must be a list").arg(what));
            const QVariantList items = v.toList();
            QString itemType = QStringLiteral("anyType");
            // The array gets a specific item type only if all items agree: [1, 2] gives
            // "xsd:int[2]", [1, "a"] gives "xsd:anyType[2]" and an empty list "xsd:anyType[0]".
            if (!items.isEmpty()) {
                itemType = SoapEnvelopeWriter::xsdTypeOf(items.first());
                for (const QVariant &i : items) {
                    if (SoapEnvelopeWriter::xsdTypeOf(i) != itemType) {
                        itemType = QStringLiteral("anyType");
                        break;
                    }
                }
            }
            if (m_encoded) {
                w.writeAttribute(
                    ENC_NS, QStringLiteral("arrayType"), QStringLiteral("xsd:%1[%2]").arg(itemType).arg(items.size()));
                // A list in an xsd part has no list type name of its own, so it goes out as
                // resargs; otherwise the part's type name is used.
                w.writeAttribute(
                    XSI_NS, QStringLiteral("type"), QStringLiteral("ns1:") + (xsd ? QStringLiteral("resargs") : t));
            }
            for (int i = 0; i < items.size(); ++i) {
                const QVariant &item = items.at(i);
                if (isList(item))
                    return fail(QStringLiteral("%1 holds a nested list").arg(what));
                // Each item is written as the type of its own value, not the common one, so mixed
                // lists keep their types. Lists were refused just above, so the recursion goes one
                // level deep. A null item that is not a string becomes a nil item.
                if (!value(w, QString(), QStringLiteral("item"), { XSD_NS, SoapEnvelopeWriter::xsdTypeOf(item) }, item,
                        what))
                    return false;
            }
            w.writeEndElement();
            return true;
        }
        QString text;
        QString sentType = t;
        if (t == u"string") {
            text = v.toString();
        } else if (t == u"int" || t == u"long" || t == u"short" || t == u"integer") {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            // QVariant converts true to 1 and reports success, so booleans have to be turned away
            // explicitly. For an int part the 64-bit result is also held to the int range:
            // 2147483648 fails here but passes for a long part.
            if (!ok || v.metaType().id() == QMetaType::Bool
                || (t == u"int" && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())))
                return fail(QStringLiteral("%1 must be an integer").arg(what));
            text = QString::number(n);
        } else if (t == u"boolean") {
            if (v.metaType().id() == QMetaType::Bool) {
                text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                // Numbers and text are judged by their text form: 1, "1" and " TRUE " become true,
                // while 2, "yes" and an empty string are errors.
                const QString s = v.toString().trimmed().toLower();
                if (s == u"true" || s == u"1")
                    text = QStringLiteral("true");
                else if (s == u"false" || s == u"0")
                    text = QStringLiteral("false");
                else
                    return fail(QStringLiteral("%1 must be true or false").arg(what));
            }
        } else if (t == u"double" || t == u"float" || t == u"decimal") {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("%1 must be a number").arg(what));
            text = doubleText(d);
        } else {
            // anyType and anything unknown: sent as what the value is.
            sentType = SoapEnvelopeWriter::xsdTypeOf(v);
            text = sentType == u"boolean" ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                : sentType == u"double"   ? doubleText(v.toDouble())
                                          : v.toString();
        }
        if (m_encoded)
            w.writeAttribute(XSI_NS, QStringLiteral("type"), QStringLiteral("xsd:") + sentType);
        // writeCharacters() escapes markup characters, so an argument holding "<" or "&" stays
        // text.
        w.writeCharacters(text);
        w.writeEndElement();
        return true;
    }

    bool fail(const QString &message)
    {
        if (m_error)
            *m_error = message;
        return false;
    }

private:
    bool m_encoded;
    QString *m_error;
};

} // namespace

// Goes by the stored type, not the content: the string "12" is a string. Types not listed,
// including an invalid value, count as string.
QString SoapEnvelopeWriter::xsdTypeOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QStringLiteral("int");
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QStringLiteral("long");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("double");
    default:
        return QStringLiteral("string");
    }
}

QByteArray SoapEnvelopeWriter::write(
    const WsdlDefinition &wsdl, const WsdlDefinition::Operation &op, const QVariantList &arguments, QString *error)
{
    // Checked before anything is written; the loop below relies on it when it indexes arguments by
    // the position of the part.
    if (arguments.size() != op.inputs.size()) {
        if (error)
            *error = QStringLiteral("%1 takes %2 argument(s), %3 given")
                         .arg(op.name)
                         .arg(op.inputs.size())
                         .arg(arguments.size());
        return {};
    }
    const bool encoded = op.use == WsdlDefinition::Use::Encoded;
    const bool rpc = op.style == WsdlDefinition::Style::Rpc;

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declarations written before the first start element land on Envelope. The ns1, xsd and xsi
    // prefixes matter beyond element names: the type attributes hold them as plain text, which the
    // stream writer does not check, so a prefix changed here must change in Writer::value() too.
    w.writeNamespace(ENV_NS, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(op.bodyNamespace, QStringLiteral("ns1"));
    if (encoded) {
        w.writeNamespace(XSD_NS, QStringLiteral("xsd"));
        w.writeNamespace(XSI_NS, QStringLiteral("xsi"));
        w.writeNamespace(ENC_NS, QStringLiteral("SOAP-ENC"));
    }
    w.writeStartElement(ENV_NS, QStringLiteral("Envelope"));
    if (encoded)
        w.writeAttribute(ENV_NS, QStringLiteral("encodingStyle"), ENC_NS);
    w.writeStartElement(ENV_NS, QStringLiteral("Body"));

    QString wrapperNs = op.bodyNamespace;
    QString wrapperName = op.name;
    // An rpc wrapper is named after the operation; a document one takes the element the WSDL
    // names, and falls back to the operation name when there is none.
    if (!rpc && !op.inputWrapper.isNull()) {
        wrapperNs = op.inputWrapper.ns;
        wrapperName = op.inputWrapper.name;
    }
    w.writeStartElement(wrapperNs, wrapperName);
    // rpc parts are unqualified; document children follow the schema's elementFormDefault.
    const QString childNs = !rpc && wsdl.qualifiedElements() ? wrapperNs : QString();
    Writer writer(encoded, error);
    for (int i = 0; i < op.inputs.size(); ++i) {
        const WsdlDefinition::Part &part = op.inputs.at(i);
        // Counts from 1 for the reader of the message, as in "Argument 2 (name) of login".
        const QString what = QStringLiteral("Argument %1 (%2) of %3").arg(i + 1).arg(part.name, op.name);
        // value() has already set the error, so only the partial output is left to drop.
        if (!writer.value(w, childNs, part.name, part.type, arguments.at(i), what))
            return {};
    }
    // Closes the wrapper, Body and Envelope, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}
