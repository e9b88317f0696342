/*
 * Turns a WSDL document into lookup tables of record types and operations in one forward pass over
 * the XML tokens. The parse keeps a stack of namespace declarations in step with the open
 * elements, resolves type references through it, and gathers messages in a local table from which
 * the operations copy their parts. A message therefore has to stand before the operation that
 * names it, while record types may come in any order, because they are checked after the pass. The
 * lookups hand out pointers into the tables, which the next parse clears.
 */
#include "WsdlSchema.h"

#include <QXmlStreamReader>

namespace {

const QString XSD_NS = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString WSDL_NS = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString CONTRACT_NS = QStringLiteral("urn:skarnel:contract");

// QName attribute values are resolved against the declarations in scope, so the schema may use any
// prefixes.
class NamespaceScope
{
public:
    // Called for each start element, even one that declares nothing: the empty frame keeps the
    // stack in step with pop(), which runs for each end element.
    void push(const QXmlStreamNamespaceDeclarations &decls)
    {
        QHash<QString, QString> frame;
        for (const auto &d : decls)
            frame.insert(d.prefix().toString(), d.namespaceUri().toString());
        m_frames.append(frame);
    }
    void pop()
    {
        if (!m_frames.isEmpty())
            m_frames.removeLast();
    }
    // Returns the namespace URI and the local name of a QName.
    QPair<QString, QString> resolve(const QString &qname) const
    {
        // "xsd:int" has its colon at 3 and splits into "xsd" and "int". Without a colon the prefix
        // is empty, which is also the key under which push() files a default namespace.
        const int colon = qname.indexOf(u':');
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        const QString local = colon < 0 ? qname : qname.mid(colon + 1);
        // Innermost frame first, so a redeclared prefix hides the outer one. A prefix found in no
        // frame yields an empty namespace with the local name still set, not an error.
        for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
            const auto found = it->constFind(prefix);
            if (found != it->cend())
                return { found.value(), local };
        }
        return { QString(), local };
    }

private:
    QList<QHash<QString, QString>> m_frames;
};

// Writes *kind only for a name in the table; for another, such as "long", it returns false and the
// caller makes that a parse failure.
bool simpleKind(const QString &local, WsdlSchema::Kind *kind)
{
    static const QHash<QString, WsdlSchema::Kind> kinds = {
        { QStringLiteral("string"), WsdlSchema::Kind::String },
        { QStringLiteral("int"), WsdlSchema::Kind::Int },
        { QStringLiteral("double"), WsdlSchema::Kind::Double },
        { QStringLiteral("boolean"), WsdlSchema::Kind::Boolean },
        { QStringLiteral("anyType"), WsdlSchema::Kind::Any },
    };
    const auto it = kinds.constFind(local);
    if (it == kinds.cend())
        return false;
    *kind = it.value();
    return true;
}

} // namespace

bool WsdlSchema::parse(const QByteArray &wsdl, QString *error)
{
    m_types.clear();
    m_operations.clear();
    m_operationOrder.clear();
    m_targetNamespace.clear();

    QXmlStreamReader xml(wsdl);
    NamespaceScope scope;
    // Set between a complexType's start and end tags and null elsewhere, which keeps schema
    // elements outside a complex type from being taken as fields.
    ComplexType *currentType = nullptr;
    QHash<QString, QList<Field>> messages;
    QString currentMessage;
    bool inPortType = false;
    Operation *currentOperation = nullptr;
    QString failure;

    // Reads the type attribute of an element or part. An unsupported type is reported through
    // failure, which ends the loop at its next test, so the returned value no longer matters then.
    auto typeRef = [&](const QXmlStreamAttributes &attrs) -> TypeRef {
        TypeRef ref;
        const auto [ns, local] = scope.resolve(attrs.value(QLatin1String("type")).toString());
        if (ns == XSD_NS) {
            if (!simpleKind(local, &ref.kind))
                failure = QStringLiteral("unsupported schema type xsd:%1").arg(local);
            return ref;
        }
        // Lists are recognised by this local name in whichever namespace other than XSD, so the
        // test must come before the record case below. Without an items attribute the item kind
        // stays Any.
        if (local == QLatin1String("resargs")) {
            ref.kind = Kind::List;
            const QString items = attrs.value(CONTRACT_NS, QLatin1String("items")).toString();
            if (!items.isEmpty()) {
                const auto [ins, ilocal] = scope.resolve(items);
                if (ins == XSD_NS) {
                    if (!simpleKind(ilocal, &ref.itemKind))
                        failure = QStringLiteral("unsupported item type xsd:%1").arg(ilocal);
                } else {
                    ref.itemKind = Kind::Record;
                    ref.itemRecord = ilocal;
                }
            }
            return ref;
        }
        ref.kind = Kind::Record;
        ref.record = local;
        return ref;
    };

    // atEnd() also turns true on malformed XML, so the reader's error has to be asked for after
    // the loop.
    while (!xml.atEnd() && failure.isEmpty()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Pushed before the attributes are resolved, because a prefix may be declared on the
            // very element that uses it.
            scope.push(xml.namespaceDeclarations());
            const auto name = xml.name();
            const auto ns = xml.namespaceUri();
            const auto attrs = xml.attributes();
            if (ns == WSDL_NS && name == QLatin1String("definitions")) {
                m_targetNamespace = attrs.value(QLatin1String("targetNamespace")).toString();
            } else if (ns == XSD_NS && name == QLatin1String("complexType")) {
                const QString typeName = attrs.value(QLatin1String("name")).toString();
                m_types.insert(typeName, ComplexType { typeName, {} });
                // Taken after the insert, since inserting can move a QHash's entries.
                currentType = &m_types[typeName];
            } else if (ns == XSD_NS && name == QLatin1String("element") && currentType) {
                currentType->fields.append({ attrs.value(QLatin1String("name")).toString(), typeRef(attrs) });
            } else if (ns == WSDL_NS && name == QLatin1String("message")) {
                currentMessage = attrs.value(QLatin1String("name")).toString();
                // The entry is made even if no part follows, so an operation without parameters
                // can still name its message.
                messages.insert(currentMessage, {});
            } else if (ns == WSDL_NS && name == QLatin1String("part") && !currentMessage.isEmpty()) {
                messages[currentMessage].append({ attrs.value(QLatin1String("name")).toString(), typeRef(attrs) });
            } else if (ns == WSDL_NS && name == QLatin1String("portType")) {
                // A WSDL binding has operation, input and output elements too; outside portType
                // they are passed over, as currentOperation stays null there.
                inPortType = true;
            } else if (ns == WSDL_NS && name == QLatin1String("operation") && inPortType) {
                const QString opName = attrs.value(QLatin1String("name")).toString();
                m_operations.insert(opName, Operation { opName, {}, {} });
                m_operationOrder.append(opName);
                currentOperation = &m_operations[opName];
            } else if (ns == WSDL_NS && currentOperation
                && (name == QLatin1String("input") || name == QLatin1String("output"))) {
                const QString message = scope.resolve(attrs.value(QLatin1String("message")).toString()).second;
                if (!messages.contains(message)) {
                    failure
                        = QStringLiteral("operation %1 names unknown message %2").arg(currentOperation->name, message);
                } else if (name == QLatin1String("input")) {
                    currentOperation->input = messages.value(message);
                } else {
                    const auto parts = messages.value(message);
                    // A reply has exactly one part: a message with none or two ends the parse,
                    // whereas an input keeps its whole list in order.
                    if (parts.size() != 1)
                        failure = QStringLiteral("operation %1 must return one part").arg(currentOperation->name);
                    else
                        currentOperation->output = parts.first();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            scope.pop();
            const auto name = xml.name();
            if (name == QLatin1String("complexType"))
                currentType = nullptr;
            else if (name == QLatin1String("message"))
                currentMessage.clear();
            else if (name == QLatin1String("portType"))
                inPortType = false;
            else if (name == QLatin1String("operation"))
                currentOperation = nullptr;
        }
    }
    if (failure.isEmpty() && xml.hasError())
        failure = xml.errorString();
    if (failure.isEmpty() && m_operations.isEmpty())
        failure = QStringLiteral("no operations");
    if (failure.isEmpty()) {
        // Every record type that a field or part names must be defined.
        auto check = [&](const TypeRef &ref) {
            if (ref.kind == Kind::Record && !m_types.contains(ref.record))
                failure = QStringLiteral("unknown type %1").arg(ref.record);
            if (ref.kind == Kind::List && ref.itemKind == Kind::Record && !m_types.contains(ref.itemRecord))
                failure = QStringLiteral("unknown item type %1").arg(ref.itemRecord);
        };
        for (const auto &t : std::as_const(m_types))
            for (const auto &f : t.fields)
                check(f.type);
        for (const auto &op : std::as_const(m_operations))
            check(op.output.type);
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = QStringLiteral("WSDL: %1").arg(failure);
        return false;
    }
    return true;
}

// Null for an unknown name. The pointer is good until the next parse() clears the table.
const WsdlSchema::ComplexType *WsdlSchema::type(const QString &name) const
{
    const auto it = m_types.constFind(name);
    return it == m_types.cend() ? nullptr : &it.value();
}

const WsdlSchema::Operation *WsdlSchema::operation(const QString &name) const
{
    const auto it = m_operations.constFind(name);
    return it == m_operations.cend() ? nullptr : &it.value();
}
