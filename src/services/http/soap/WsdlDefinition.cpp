#include "WsdlDefinition.h"

#include "services/http/soap/SoapNamespaces.h"
#include "services/http/soap/SoapXmlReader.h"

namespace {

constexpr int MAX_WSDL_DEPTH = 64;
// The contract has some 1 000 elements; a WSDL is at most 4 MB.
constexpr int MAX_WSDL_ELEMENTS = 200000;

struct Message
{
    QVector<WsdlDefinition::Part> parts;
};
struct PortOperation
{
    QString name;
    WsdlDefinition::QName input;
    WsdlDefinition::QName output;
};
struct BindingOperation
{
    QString name;
    QString soapAction;
    QString style;
    QString inputUse;
    QString inputNamespace;
};
struct Binding
{
    WsdlDefinition::QName portType;
    QString style;
    bool soap11 = false;
    QVector<BindingOperation> operations;
};
struct Port
{
    QString service;
    QString name;
    WsdlDefinition::QName binding;
    QString address;
    bool soap11 = false;
};

WsdlDefinition::QName qname(const SoapXmlReader &r, QStringView value)
{
    if (value.isEmpty())
        return {};
    const auto q = r.resolveQName(value);
    return { q.ns, q.name };
}

} // namespace

const WsdlDefinition::Operation *WsdlDefinition::operation(QStringView name) const
{
    for (const Operation &op : m_operations) {
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

std::optional<WsdlDefinition> WsdlDefinition::parse(const QByteArray &document, QString *error)
{
    SoapXmlReader r(document, MAX_WSDL_DEPTH, MAX_WSDL_ELEMENTS);
    WsdlDefinition def;
    QHash<QString, Message> messages;
    QHash<QString, QVector<PortOperation>> portTypes;
    QHash<QString, Binding> bindings;
    QVector<Port> ports;
    QHash<QString, QVector<Part>> complexTypes;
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

    while (r.next() != QXmlStreamReader::Invalid) {
        QXmlStreamReader &x = r.xml();
        if (x.isEndElement()) {
            if (sequenceTarget != SequenceOwner::None && r.depth() < sequenceDepth)
                sequenceTarget = SequenceOwner::None;
            const QString closed = path.isEmpty() ? QString() : path.takeLast();
            if (closed == u"input" || closed == u"output")
                inInput = false;
            continue;
        }
        const QStringView ns = r.namespaceUri();
        const QStringView local = r.name();
        const int level = path.size(); // 0 = the root element
        const QString parent = path.isEmpty() ? QString() : path.constLast();
        path.append(local.toString());
        auto attr = [&](QStringView n) { return r.attribute(QStringView(), n); };

        if (level == 0) {
            if (ns != SoapNs::Wsdl || local != u"definitions") {
                if (error)
                    *error = QStringLiteral("Not a WSDL 1.1 document (root element is %1)").arg(local);
                return std::nullopt;
            }
            sawDefinitions = true;
            def.m_targetNamespace = attr(u"targetNamespace").toString();
            continue;
        }
        if (ns == SoapNs::Xsd) {
            if (local == u"schema") {
                qualified = attr(u"elementFormDefault") == u"qualified";
                def.m_qualifiedElements = def.m_qualifiedElements || qualified;
            } else if (local == u"complexType" && parent == u"schema") {
                currentName = attr(u"name").toString();
                complexTypes.insert(currentName, {});
            } else if (local == u"element" && parent == u"schema") {
                currentName = attr(u"name").toString();
                elements.insert(currentName, SchemaElement { qname(r, attr(u"type")), {} });
            } else if (local == u"complexType" && parent == u"element" && level >= 3) {
                // an element's inline type: its sequence children belong to the element
            } else if (local == u"sequence" || local == u"all") {
                if (path.size() >= 3) {
                    const QString owner = path.at(path.size() - 2);
                    const QString ownerParent = path.at(path.size() - 3);
                    if (owner == u"complexType" && ownerParent == u"schema")
                        sequenceTarget = SequenceOwner::Type;
                    else if (owner == u"complexType" && ownerParent == u"element")
                        sequenceTarget = SequenceOwner::Element;
                    if (sequenceTarget != SequenceOwner::None) {
                        sequenceOwnerName = currentName;
                        sequenceDepth = r.depth();
                    }
                }
            } else if (local == u"element" && sequenceTarget != SequenceOwner::None && r.depth() == sequenceDepth + 1) {
                Part p;
                p.name = attr(u"name").toString();
                if (p.name.isEmpty())
                    p.name = qname(r, attr(u"ref")).name;
                p.type = qname(r, attr(u"type"));
                p.items = qname(r, r.attribute(SoapNs::Contract, u"items"));
                if (sequenceTarget == SequenceOwner::Type)
                    complexTypes[sequenceOwnerName].append(p);
                else
                    elements[sequenceOwnerName].children.append(p);
            }
            continue;
        }
        if (ns == SoapNs::Wsdl) {
            if (level == 1) {
                currentName = attr(u"name").toString();
                if (local == u"message")
                    messages.insert(currentName, {});
                else if (local == u"portType")
                    portTypes.insert(currentName, {});
                else if (local == u"binding")
                    bindings.insert(currentName, Binding { qname(r, attr(u"type")), {}, false, {} });
                else if (local == u"service")
                    currentService = currentName;
            } else if (local == u"part" && parent == u"message") {
                Part p;
                p.name = attr(u"name").toString();
                p.type = qname(r, attr(u"type"));
                p.element = qname(r, attr(u"element"));
                p.items = qname(r, r.attribute(SoapNs::Contract, u"items"));
                messages[currentName].parts.append(p);
            } else if (local == u"operation" && path.value(1) == u"portType") {
                currentSub = attr(u"name").toString();
                portTypes[currentName].append({ currentSub, {}, {} });
            } else if ((local == u"input" || local == u"output") && parent == u"operation") {
                inInput = local == u"input";
                if (path.value(1) == u"portType" && !portTypes[currentName].isEmpty()) {
                    PortOperation &op = portTypes[currentName].last();
                    (inInput ? op.input : op.output) = qname(r, attr(u"message"));
                }
            } else if (local == u"operation" && path.value(1) == u"binding") {
                currentSub = attr(u"name").toString();
                bindings[currentName].operations.append({ currentSub, {}, {}, {}, {} });
            } else if (local == u"port" && parent == u"service") {
                ports.append(Port { currentService, attr(u"name").toString(), qname(r, attr(u"binding")), {}, false });
            }
            continue;
        }
        if (ns == SoapNs::WsdlSoap) {
            if (local == u"binding" && parent == u"binding") {
                Binding &b = bindings[currentName];
                b.soap11 = true;
                b.style = attr(u"style").toString();
            } else if (local == u"operation" && parent == u"operation" && path.value(1) == u"binding") {
                auto &ops = bindings[currentName].operations;
                if (!ops.isEmpty()) {
                    ops.last().soapAction = attr(u"soapAction").toString();
                    ops.last().style = attr(u"style").toString();
                }
            } else if (local == u"body" && inInput && path.value(1) == u"binding") {
                auto &ops = bindings[currentName].operations;
                if (!ops.isEmpty()) {
                    ops.last().inputUse = attr(u"use").toString();
                    ops.last().inputNamespace = attr(u"namespace").toString();
                }
            } else if (local == u"address" && parent == u"port" && !ports.isEmpty()) {
                ports.last().address = attr(u"location").toString();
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
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
            if (it->soap11) {
                binding = &it.value();
                break;
            }
        }
    }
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
        op.style = bop.style.isEmpty() ? def.m_style : (bop.style == u"rpc" ? Style::Rpc : Style::Document);
        op.use = bop.inputUse == u"encoded" ? Use::Encoded : Use::Literal;
        op.bodyNamespace = bop.inputNamespace.isEmpty() ? def.m_targetNamespace : bop.inputNamespace;
        for (const PortOperation &pop : portOps) {
            if (pop.name != bop.name)
                continue;
            op.inputs = partsOf(pop.input);
            op.outputs = partsOf(pop.output);
        }
        if (op.style == Style::Document) {
            // Wrapped convention: one part naming an element whose children are the arguments.
            auto unwrap = [&](QVector<Part> &parts, QName *wrapper) {
                if (parts.size() != 1 || parts.first().element.isNull())
                    return;
                const QName element = parts.first().element;
                const SchemaElement se = elements.value(element.name);
                if (wrapper)
                    *wrapper = element;
                parts = se.children.isEmpty() && !se.type.isNull() ? complexTypes.value(se.type.name) : se.children;
            };
            unwrap(op.inputs, &op.inputWrapper);
            unwrap(op.outputs, nullptr);
        }
        if (firstOp) {
            def.m_use = op.use;
            firstOp = false;
        }
        def.m_operations.append(op);
    }
    return def;
}
