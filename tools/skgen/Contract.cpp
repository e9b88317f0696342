#include "Contract.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

namespace skgen {

namespace {

const QString WSDL_NS = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString XSD_NS = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString SOAP_ENC_NS = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString SK_NS = QStringLiteral("urn:skarnel:contract");

struct QName
{
    QString ns;
    QString local;
    // Only the local part decides: a name without a namespace is still a name.
    bool isNull() const { return local.isEmpty(); }
};

// A field or part as written, before its type names are resolved.
struct RawField
{
    QString name;
    QName type;
    // The element type given by the items attribute of a list, null when the attribute is missing.
    QName items;
    qint64 line = 0;
};

struct RawMessage
{
    QList<RawField> parts;
};

struct RawOperation
{
    QString name;
    QName input;
    QName output;
    qint64 line = 0;
};

class Reader
{
public:
    bool read(const QString &path, Contract &contract, QString &error);

private:
    QName qname(const QString &value) const;
    QName attributeQName(const QString &ns, const QString &name) const;
    bool fail(qint64 line, const QString &message);
    bool resolve(const RawField &raw, bool itemsRequired, Type &type);

    QXmlStreamReader m_xml;
    // Prefix to namespace, one entry per open element with the innermost last. Elements that
    // declare nothing still get an empty entry, so that the pops match.
    QList<QHash<QString, QString>> m_scopes;
    QString m_error;
    QString m_targetNamespace;
    // A list and not a hash, because the order of declaration becomes the order of the records.
    // Array types are in it too and are skipped later by way of m_arrayTypes.
    QList<QPair<QString, QList<RawField>>> m_complexTypes;
    QSet<QString> m_arrayTypes;
    QHash<QString, RawMessage> m_messages;
    QList<RawOperation> m_operations;
};

QName Reader::qname(const QString &value) const
{
    const int colon = value.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : value.left(colon);
    const QString local = colon < 0 ? value : value.mid(colon + 1);
    for (auto it = m_scopes.crbegin(); it != m_scopes.crend(); ++it) {
        const auto found = it->constFind(prefix);
        if (found != it->constEnd())
            return { *found, local };
    }
    return { QString(), local };
}

QName Reader::attributeQName(const QString &ns, const QString &name) const
{
    const QStringView v = ns.isEmpty() ? m_xml.attributes().value(name) : m_xml.attributes().value(ns, name);
    return v.isEmpty() ? QName() : qname(v.toString());
}

// Returns false so that a check can record its message and leave in one statement.
bool Reader::fail(qint64 line, const QString &message)
{
    m_error = QStringLiteral("line %1: %2").arg(line).arg(message);
    return false;
}

bool Reader::read(const QString &path, Contract &contract, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    m_xml.setDevice(&file);

    QStringList stack; // "ns|local" of the open elements
    QString complexType, message;
    RawOperation operation;
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            m_scopes.removeLast();
            const QString closed = stack.takeLast();
            if (closed == XSD_NS + QLatin1String("|complexType"))
                complexType.clear();
            else if (closed == WSDL_NS + QLatin1String("|message"))
                message.clear();
            else if (closed == WSDL_NS + QLatin1String("|operation") && !operation.name.isEmpty()) {
                m_operations.append(operation);
                operation = RawOperation();
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;

        QHash<QString, QString> scope;
        for (const auto &d : m_xml.namespaceDeclarations())
            scope.insert(d.prefix().toString(), d.namespaceUri().toString());
        m_scopes.append(scope);
        const QString ns = m_xml.namespaceUri().toString();
        const QString name = m_xml.name().toString();
        const QString parent = stack.isEmpty() ? QString() : stack.last();
        const bool inPortType = stack.contains(WSDL_NS + QLatin1String("|portType"));
        stack.append(ns + QLatin1Char('|') + name);
        const qint64 line = m_xml.lineNumber();
        const auto attr = [this](const char *n) { return m_xml.attributes().value(QLatin1String(n)).toString(); };

        if (ns == WSDL_NS && name == QLatin1String("definitions")) {
            m_targetNamespace = attr("targetNamespace");
        } else if (ns == XSD_NS && name == QLatin1String("complexType")) {
            complexType = attr("name");
            if (complexType.isEmpty())
                return fail(line, QStringLiteral("a complexType without a name"));
            m_complexTypes.append({ complexType, {} });
        } else if (ns == XSD_NS && name == QLatin1String("restriction") && !complexType.isEmpty()) {
            const QName base = attributeQName(QString(), QStringLiteral("base"));
            if (base.ns == SOAP_ENC_NS && base.local == QLatin1String("Array"))
                m_arrayTypes.insert(complexType);
        } else if (ns == XSD_NS && name == QLatin1String("element") && !complexType.isEmpty()
            && parent == XSD_NS + QLatin1String("|sequence")) {
            RawField f { attr("name"), attributeQName(QString(), QStringLiteral("type")),
                attributeQName(SK_NS, QStringLiteral("items")), line };
            if (f.name.isEmpty() || f.type.isNull())
                return fail(line, QStringLiteral("an element of %1 without name or type").arg(complexType));
            m_complexTypes.last().second.append(f);
        } else if (ns == WSDL_NS && name == QLatin1String("message")) {
            message = attr("name");
            m_messages.insert(message, RawMessage());
        } else if (ns == WSDL_NS && name == QLatin1String("part") && !message.isEmpty()) {
            RawField f { attr("name"), attributeQName(QString(), QStringLiteral("type")),
                attributeQName(SK_NS, QStringLiteral("items")), line };
            if (f.name.isEmpty() || f.type.isNull())
                return fail(line, QStringLiteral("a part of %1 without name or type").arg(message));
            m_messages[message].parts.append(f);
        } else if (ns == WSDL_NS && name == QLatin1String("operation") && inPortType) {
            operation.name = attr("name");
            operation.line = line;
        } else if (ns == WSDL_NS && (name == QLatin1String("input") || name == QLatin1String("output")) && inPortType
            && !operation.name.isEmpty()) {
            (name == QLatin1String("input") ? operation.input : operation.output)
                = attributeQName(QString(), QStringLiteral("message"));
        }
    }
    if (m_xml.hasError()) {
        error = QStringLiteral("%1: line %2: %3").arg(path).arg(m_xml.lineNumber()).arg(m_xml.errorString());
        return false;
    }

    for (const auto &ct : std::as_const(m_complexTypes)) {
        if (m_arrayTypes.contains(ct.first))
            continue;
        contract.records.append(RecordDef { ct.first, {} });
    }
    // Resolved after all types are known: fields refer to types declared further down.
    int next = 0;
    for (const auto &ct : std::as_const(m_complexTypes)) {
        if (m_arrayTypes.contains(ct.first))
            continue;
        RecordDef &def = contract.records[next++];
        for (const RawField &raw : ct.second) {
            Field f { raw.name, {} };
            if (!resolve(raw, true, f.type)) {
                error = path + QStringLiteral(": ") + m_error;
                return false;
            }
            def.fields.append(f);
        }
    }
    for (const RawOperation &raw : std::as_const(m_operations)) {
        Operation op;
        op.name = raw.name;
        const auto in = m_messages.constFind(raw.input.local);
        const auto out = m_messages.constFind(raw.output.local);
        if (in == m_messages.constEnd() || out == m_messages.constEnd()) {
            error = path + QStringLiteral(": ")
                + QStringLiteral("line %1: operation %2 names an undeclared message").arg(raw.line).arg(raw.name);
            return false;
        }
        for (const RawField &part : in->parts) {
            Field f { part.name, {} };
            if (!resolve(part, false, f.type)) {
                error = path + QStringLiteral(": ") + m_error;
                return false;
            }
            op.arguments.append(f);
        }
        if (!out->parts.isEmpty()) {
            op.hasResult = true;
            if (!resolve(out->parts.first(), false, op.result)) {
                error = path + QStringLiteral(": ") + m_error;
                return false;
            }
        }
        contract.operations.append(op);
    }
    return true;
}

bool Reader::resolve(const RawField &raw, bool itemsRequired, Type &type)
{
    type.xsdName = raw.type.local;
    if (raw.type.ns == XSD_NS) {
        static const QHash<QString, Kind> builtins = { { QStringLiteral("string"), Kind::String },
            { QStringLiteral("int"), Kind::Int }, { QStringLiteral("boolean"), Kind::Bool },
            { QStringLiteral("double"), Kind::Double }, { QStringLiteral("anyType"), Kind::Untyped } };
        const auto it = builtins.constFind(raw.type.local);
        if (it == builtins.constEnd())
            return fail(raw.line, QStringLiteral("%1: unsupported type xsd:%2").arg(raw.name, raw.type.local));
        type.kind = *it;
        return true;
    }
    if (raw.type.ns != m_targetNamespace)
        return fail(
            raw.line, QStringLiteral("%1: type %2 is not of the target namespace").arg(raw.name, raw.type.local));
    const auto isRecord = [this](const QString &n) {
        for (const auto &ct : std::as_const(m_complexTypes))
            if (ct.first == n && !m_arrayTypes.contains(n))
                return true;
        return false;
    };
    if (m_arrayTypes.contains(raw.type.local)) {
        type.kind = Kind::List;
        if (raw.items.isNull()) {
            if (itemsRequired)
                return fail(raw.line, QStringLiteral("list field %1 without sk:items").arg(raw.name));
            type.elementKind = Kind::Untyped;
        } else if (raw.items.ns == XSD_NS && raw.items.local == QLatin1String("int")) {
            type.elementKind = Kind::Int;
        } else if (raw.items.ns == XSD_NS && raw.items.local == QLatin1String("string")) {
            type.elementKind = Kind::String;
        } else if (raw.items.ns == m_targetNamespace && isRecord(raw.items.local)) {
            type.elementKind = Kind::Record;
            type.elementRecord = raw.items.local;
        } else {
            return fail(raw.line, QStringLiteral("%1: unsupported element type %2").arg(raw.name, raw.items.local));
        }
        return true;
    }
    if (isRecord(raw.type.local)) {
        type.kind = Kind::Record;
        type.record = raw.type.local;
        return true;
    }
    return fail(raw.line, QStringLiteral("%1: undeclared type %2").arg(raw.name, raw.type.local));
}

} // namespace

// Returns a pointer into records, or null for an unknown name. It is valid only as long as the
// list is not changed and the contract lives.
const RecordDef *Contract::record(const QString &name) const
{
    for (const RecordDef &r : records)
        if (r.name == name)
            return &r;
    return nullptr;
}

// The contract must come in empty: records are appended but then filled by index from 0. After a
// failure it may hold a part of the result.
bool readContract(const QString &path, Contract &contract, QString &error)
{
    Reader reader;
    return reader.read(path, contract, error);
}

} // namespace skgen
