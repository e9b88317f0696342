/*
 * Reads a WSDL contract in two stages and answers lookups of its operations by name. One walk over
 * the checked XML tree fills tables of messages, port types, bindings, ports and schema types,
 * keyed by local name. Only after the walk are they joined, from port to binding to port type to
 * message to schema element, because a WSDL may refer to a definition that stands further down.
 * The walk relies on state carried from event to event: the path of open elements and the name of
 * the definition being read.
 */
#include "WsdlDefinition.h"

#include "services/http/soap/SoapNamespaces.h"
#include "services/http/soap/SoapXmlReader.h"

namespace {

// The reader gets both limits, and a document beyond either comes back as an error, so the walk
// below meets bounded trees only.
constexpr int MAX_WSDL_DEPTH = 64;
// The contract has some 1 000 elements; a WSDL is at most 4 MB.
constexpr int MAX_WSDL_ELEMENTS = 200000;

struct Message
{
    QVector<WsdlDefinition::Part> parts;
};
// One operation of a port type: it names the messages by QName, and their parts are looked up once
// the whole document has been read.
struct PortOperation
{
    QString name;
    WsdlDefinition::QName input;
    WsdlDefinition::QName output;
};
// The SOAP side of an operation. It is matched to its PortOperation by name, and an empty style or
// namespace means that the document gave none, so a default applies later.
struct BindingOperation
{
    QString name;
    QString soapAction;
    QString style;
    QString inputUse;
    QString inputNamespace;
};
// soap11 turns true only when a binding element of the SOAP namespace is found inside, so a
// binding for another protocol stays in the table but is not chosen.
struct Binding
{
    WsdlDefinition::QName portType;
    QString style;
    bool soap11 = false;
    QVector<BindingOperation> operations;
};
// Like a binding, a port counts as SOAP 1.1 only once an address element in the SOAP namespace was
// seen in it.
struct Port
{
    QString service;
    QString name;
    WsdlDefinition::QName binding;
    QString address;
    bool soap11 = false;
};

// An absent or empty attribute gives a null QName, so callers can pass the result of an attribute
// lookup straight in.
WsdlDefinition::QName qname(const SoapXmlReader &r, XmlNode element, const char *value)
{
    if (!value || !*value)
        return {};
    const auto q = r.resolveQName(element, value);
    return { q.ns, q.name };
}

// The checked tree in document order, as start and end events, as the reading below expects.
class Events
{
public:
    explicit Events(const SoapXmlReader &r)
        : m_root(r.root())
    { }

    // Moves one event on without a stack, using the parent links. After a start comes the first
    // child's start, or the same node's end if it has no child elements. After an end comes the
    // next sibling's start, or the parent's end. For a root with one empty child: root start,
    // child start, child end, root end, then false.
    bool next()
    {
        if (!m_started) {
            m_started = true;
            m_node = m_root;
            return bool(m_root);
        }
        if (!m_end) {
            if (const XmlNode child = element(m_node.firstChild())) {
                m_node = child;
                ++m_depth;
            } else {
                m_end = true;
            }
            return true;
        }
        // This must come before the sibling step, so that the walk cannot leave the root.
        if (m_node == m_root)
            return false;
        if (const XmlNode sibling = element(m_node.nextSibling())) {
            m_node = sibling;
            m_end = false;
        } else {
            // m_end stays true here: all children of the parent are done, so its own end is the
            // next event.
            m_node = m_node.parent();
            --m_depth;
        }
        return true;
    }
    bool isEnd() const { return m_end; }
    XmlNode node() const { return m_node; }
    // As a stream reader counts: the element's own level at its start, its parent's at its end.
    int depth() const { return m_end ? m_depth - 1 : m_depth; }

private:
    // Skips text, comments and other nodes that are not elements, starting with n itself; a null
    // node comes back when none is left.
    static XmlNode element(XmlNode n)
    {
        while (n && !n.isElement())
            n = n.nextSibling();
        return n;
    }

    XmlNode m_root;
    XmlNode m_node;
    int m_depth = 1;
    bool m_started = false;
    bool m_end = false;
};

} // namespace

// The pointer leads into m_operations, so it must not outlive this definition. The comparison is
// case-sensitive, the first match wins, and null means no such operation.
const WsdlDefinition::Operation *WsdlDefinition::operation(QStringView name) const
{
    for (const Operation &op : m_operations) {
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

// Returns nullopt on failure and then writes a message to error, which may be null; on success
// error is left untouched.
std::optional<WsdlDefinition> WsdlDefinition::parse(const QByteArray &document, QString *error)
{
    // Nodes and byte views from the reader are valid only while it lives. The tables and the
    // result hold QStrings instead, so the definition can outlast it.
    SoapXmlReader r(document, MAX_WSDL_DEPTH, MAX_WSDL_ELEMENTS);
    WsdlDefinition def;
    QHash<QString, Message> messages;
    QHash<QString, QVector<PortOperation>> portTypes;
    QHash<QString, Binding> bindings;
    QVector<Port> ports;
    QHash<QString, QVector<Part>> complexTypes;
    // An element has its fields either inline, in children, or through the named complex type in
    // type.
    struct SchemaElement
    {
        QName type;
        QVector<Part> children;
    };
    QHash<QString, SchemaElement> elements;

    // Where we are: names of the open elements (namespace-checked where it matters).
    QVector<QString> path;
    QString currentName; // message / portType / binding / service / complexType / element
    QString currentSub; // operation name inside portType or binding
    QString currentService;
    bool inInput = false;
    bool sawDefinitions = false;
    bool qualified = false;
    // The schema construct whose <xsd:sequence> children we collect, if any.
    // The sequence being read belongs to a named type or element. It is looked up by name at each
    // field: a pointer into the tables would dangle once another entry makes them grow.
    enum class SequenceOwner { None, Type, Element };
    SequenceOwner sequenceTarget = SequenceOwner::None;
    QString sequenceOwnerName;
    int sequenceDepth = 0;

    // A page that is no WSDL at all (an HTML error page, say) is named as such, even cut short.
    if (r.hasError() && r.partialRoot() && SoapXmlReader::localName(r.partialRoot().name()) != "definitions") {
        if (error)
            *error = QStringLiteral("Not a WSDL 1.1 document (root element is %1)")
                         .arg(QString::fromUtf8(r.partialRoot().name()));
        return std::nullopt;
    }
    Events ev(r);
    while (!r.hasError() && ev.next()) {
        if (ev.isEnd()) {
            // Example: a sequence at depth 5 has its fields at depth 6. A field's end reports 5
            // and collecting goes on; the sequence's own end reports 4 and stops it.
            if (sequenceTarget != SequenceOwner::None && ev.depth() < sequenceDepth)
                sequenceTarget = SequenceOwner::None;
            // Each start event appends one name and each end event removes one, so a start branch
            // may leave early only after the append.
            const QString closed = path.isEmpty() ? QString() : path.takeLast();
            if (closed == u"input" || closed == u"output")
                inInput = false;
            continue;
        }
        const XmlNode node = ev.node();
        const std::string_view ns = r.namespaceOf(node);
        const std::string_view localName = SoapXmlReader::localName(node.name());
        const QString local = QString::fromUtf8(localName.data(), qsizetype(localName.size()));
        const int level = path.size(); // 0 = the root element
        const QString parent = path.isEmpty() ? QString() : path.constLast();
        path.append(local);
        auto attr = [&](const char *n) {
            const char *v = SoapXmlReader::attribute(node, n);
            return v ? SoapXmlReader::decoded(v) : QString();
        };
        // Prefixes are resolved at this node, since a declaration may be in scope here and not
        // elsewhere.
        auto qattr = [&](const char *n) { return qname(r, node, SoapXmlReader::attribute(node, n)); };

        if (level == 0) {
            if (ns != SoapNs::Utf8::Wsdl || local != u"definitions") {
                if (error)
                    *error = QStringLiteral("Not a WSDL 1.1 document (root element is %1)").arg(local);
                return std::nullopt;
            }
            sawDefinitions = true;
            def.m_targetNamespace = attr("targetNamespace");
            continue;
        }
        if (ns == SoapNs::Utf8::Xsd) {
            if (local == u"schema") {
                qualified = attr("elementFormDefault") == u"qualified";
                // One schema with qualified elements is enough to set the flag for the whole
                // definition.
                def.m_qualifiedElements = def.m_qualifiedElements || qualified;
            } else if (local == u"complexType" && parent == u"schema") {
                currentName = attr("name");
                complexTypes.insert(currentName, {});
            } else if (local == u"element" && parent == u"schema") {
                currentName = attr("name");
                elements.insert(currentName, SchemaElement { qattr("type"), {} });
            } else if (local == u"complexType" && parent == u"element" && level >= 3) {
                // an element's inline type: its sequence children belong to the element
            } else if (local == u"sequence" || local == u"all") {
                // The path already ends with the sequence itself, so its owner is second from the
                // end. For definitions/types/schema/complexType/sequence the size is 5, the owner
                // is at index 3 and the owner's parent at index 2.
                if (path.size() >= 3) {
                    const QString owner = path.at(path.size() - 2);
                    const QString ownerParent = path.at(path.size() - 3);
                    if (owner == u"complexType" && ownerParent == u"schema")
                        sequenceTarget = SequenceOwner::Type;
                    else if (owner == u"complexType" && ownerParent == u"element")
                        sequenceTarget = SequenceOwner::Element;
                    if (sequenceTarget != SequenceOwner::None) {
                        sequenceOwnerName = currentName;
                        sequenceDepth = ev.depth();
                    }
                }
            } else if (local == u"element" && sequenceTarget != SequenceOwner::None
                && ev.depth() == sequenceDepth + 1) {
                Part p;
                p.name = attr("name");
                // A field that refers to a global element has no name of its own and takes the
                // local name of the reference.
                if (p.name.isEmpty())
                    p.name = qattr("ref").name;
                p.type = qattr("type");
                p.items = qname(r, node, r.attribute(node, SoapNs::Utf8::Contract, "items"));
                if (sequenceTarget == SequenceOwner::Type)
                    complexTypes[sequenceOwnerName].append(p);
                else
                    elements[sequenceOwnerName].children.append(p);
            }
            continue;
        }
        if (ns == SoapNs::Utf8::Wsdl) {
            // Children of the root set currentName, which everything nested in them uses to find
            // its table entry.
            if (level == 1) {
                currentName = attr("name");
                if (local == u"message")
                    messages.insert(currentName, {});
                else if (local == u"portType")
                    portTypes.insert(currentName, {});
                else if (local == u"binding")
                    bindings.insert(currentName, Binding { qattr("type"), {}, false, {} });
                else if (local == u"service")
                    currentService = currentName;
            } else if (local == u"part" && parent == u"message") {
                Part p;
                p.name = attr("name");
                p.type = qattr("type");
                p.element = qattr("element");
                p.items = qname(r, node, r.attribute(node, SoapNs::Utf8::Contract, "items"));
                messages[currentName].parts.append(p);
            } else if (local == u"operation" && path.value(1) == u"portType") {
                currentSub = attr("name");
                // Input and output start out null and are filled in by the child elements, which
                // follow before the next operation is appended; last() is therefore the operation
                // being read.
                portTypes[currentName].append({ currentSub, {}, {} });
            } else if ((local == u"input" || local == u"output") && parent == u"operation") {
                inInput = local == u"input";
                // Index 1 of the path is the root's child, which tells apart the operations of a
                // port type and of a binding, as both use the same element names.
                if (path.value(1) == u"portType" && !portTypes[currentName].isEmpty()) {
                    PortOperation &op = portTypes[currentName].last();
                    (inInput ? op.input : op.output) = qattr("message");
                }
            } else if (local == u"operation" && path.value(1) == u"binding") {
                currentSub = attr("name");
                bindings[currentName].operations.append({ currentSub, {}, {}, {}, {} });
            } else if (local == u"port" && parent == u"service") {
                ports.append(Port { currentService, attr("name"), qattr("binding"), {}, false });
            }
            continue;
        }
        if (ns == SoapNs::Utf8::WsdlSoap) {
            if (local == u"binding" && parent == u"binding") {
                Binding &b = bindings[currentName];
                b.soap11 = true;
                b.style = attr("style");
            } else if (local == u"operation" && parent == u"operation" && path.value(1) == u"binding") {
                auto &ops = bindings[currentName].operations;
                if (!ops.isEmpty()) {
                    ops.last().soapAction = attr("soapAction");
                    ops.last().style = attr("style");
                }
            } else if (local == u"body" && inInput && path.value(1) == u"binding") {
                // Only the body of the input is read, so use and namespace describe the request.
                auto &ops = bindings[currentName].operations;
                if (!ops.isEmpty()) {
                    ops.last().inputUse = attr("use");
                    ops.last().inputNamespace = attr("namespace");
                }
            } else if (local == u"address" && parent == u"port" && !ports.isEmpty()) {
                ports.last().address = attr("location");
                ports.last().soap11 = true;
            }
        }
    }
    if (r.hasError() || !sawDefinitions) {
        if (error)
            *error = r.hasError() ? r.error().message() : QStringLiteral("Empty or unreadable WSDL document");
        return std::nullopt;
    }

    // The port: "FrontEnd" of service "sk" if there, else the first SOAP 1.1 port.
    const Port *port = nullptr;
    // A "FrontEnd" port of another service is a stand-by: it is taken while nothing is chosen, and
    // one of service "sk" replaces it even if it comes later.
    for (const Port &p : ports) {
        if (p.soap11 && p.name == u"FrontEnd" && (p.service == u"sk" || !port))
            port = &p;
    }
    for (const Port &p : ports) {
        if (!port && p.soap11)
            port = &p;
    }
    const Binding *binding = nullptr;
    QString bindingName;
    if (port && bindings.contains(port->binding.name)) {
        bindingName = port->binding.name;
        binding = &bindings[bindingName];
    } else {
        // Reached without a port or when its binding is not in the table. With no port, the
        // service name, port name and address stay empty.
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
            if (it->soap11) {
                binding = &it.value();
                break;
            }
        }
    }
    // A port whose binding exists but is not SOAP 1.1 ends here too; no other binding is tried.
    if (!binding || !binding->soap11) {
        if (error)
            *error = QStringLiteral("The WSDL has no SOAP 1.1 binding");
        return std::nullopt;
    }
    if (port) {
        def.m_serviceName = port->service;
        def.m_portName = port->name;
        def.m_address = port->address;
    }
    // WSDL 1.1: a binding without a style is document style.
    def.m_style = binding->style == u"rpc" ? Style::Rpc : Style::Document;

    const QVector<PortOperation> portOps = portTypes.value(binding->portType.name);
    auto partsOf = [&](const QName &message) { return messages.value(message.name).parts; };
    bool firstOp = true;
    for (const BindingOperation &bop : binding->operations) {
        Operation op;
        op.name = bop.name;
        op.soapAction = bop.soapAction;
        // The operation's own style wins over the binding's; any value given other than "rpc"
        // counts as document.
        op.style = bop.style.isEmpty() ? def.m_style : (bop.style == u"rpc" ? Style::Rpc : Style::Document);
        // A missing use counts as literal.
        op.use = bop.inputUse == u"encoded" ? Use::Encoded : Use::Literal;
        op.bodyNamespace = bop.inputNamespace.isEmpty() ? def.m_targetNamespace : bop.inputNamespace;
        // A binding operation without a namesake in the port type is kept, with no inputs or
        // outputs.
        for (const PortOperation &pop : portOps) {
            if (pop.name != bop.name)
                continue;
            op.inputs = partsOf(pop.input);
            op.outputs = partsOf(pop.output);
        }
        if (op.style == Style::Document) {
            // Wrapped convention: one part naming an element whose children are the arguments.
            auto unwrap = [&](QVector<Part> &parts, QName *wrapper) {
                // Several parts, or a single part given by type, are not wrapped and stay as they
                // are; inputWrapper then stays null.
                if (parts.size() != 1 || parts.first().element.isNull())
                    return;
                const QName element = parts.first().element;
                const SchemaElement se = elements.value(element.name);
                if (wrapper)
                    *wrapper = element;
                // Inline children come first. An element without any but with type="tns:LoginType"
                // gets the fields of LoginType, and one with neither ends up with no arguments.
                parts = se.children.isEmpty() && !se.type.isNull() ? complexTypes.value(se.type.name) : se.children;
            };
            unwrap(op.inputs, &op.inputWrapper);
            unwrap(op.outputs, nullptr);
        }
        // The use of the whole definition is that of its first operation; without operations the
        // default from the class stays.
        if (firstOp) {
            def.m_use = op.use;
            firstOp = false;
        }
        def.m_operations.append(op);
    }
    return def;
}
