#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

// What the client needs of a WSDL 1.1 document with a SOAP 1.1 binding: the target namespace,
// the binding's style and use, and per operation its soapAction, its body namespace and the
// parts of its input and output messages (for document/literal the wrapper element's children).
class WsdlDefinition
{
public:
    enum class Style { Rpc, Document };
    enum class Use { Encoded, Literal };

    struct QName
    {
        QString ns;
        QString name;
        bool isNull() const { return name.isEmpty(); }
        bool operator==(const QName &o) const { return ns == o.ns && name == o.name; }
    };
    struct Part
    {
        QString name;
        QName type; // rpc parts and schema children
        QName element; // document parts
        QName items; // a list's element type (sk:items), if given
    };
    struct Operation
    {
        QString name;
        QString soapAction;
        Style style = Style::Rpc;
        Use use = Use::Encoded;
        QString bodyNamespace; // soap:body namespace, else the target namespace
        // The arguments in order: rpc message parts, or the wrapper element's children.
        QVector<Part> inputs;
        QVector<Part> outputs;
        QName inputWrapper; // document/literal: the request's wrapper element
    };

    static std::optional<WsdlDefinition> parse(const QByteArray &document, QString *error);

    QString targetNamespace() const { return m_targetNamespace; }
    QString serviceName() const { return m_serviceName; }
    QString portName() const { return m_portName; }
    QString address() const { return m_address; }
    Style style() const { return m_style; }
    Use use() const { return m_use; }
    // Children of schema elements are namespace-qualified (elementFormDefault="qualified").
    bool qualifiedElements() const { return m_qualifiedElements; }
    const QVector<Operation> &operations() const { return m_operations; }
    const Operation *operation(QStringView name) const;

private:
    QString m_targetNamespace;
    QString m_serviceName;
    QString m_portName;
    QString m_address;
    Style m_style = Style::Rpc;
    Use m_use = Use::Encoded;
    bool m_qualifiedElements = false;
    QVector<Operation> m_operations;
};
