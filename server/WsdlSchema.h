#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The part of a WSDL's schema and messages that the server needs: the fields of every complex type
// in order with their types, and each operation's input parts and return part. Replies are written
// from this, so their field order and types cannot drift from the published contract.
class WsdlSchema
{
public:
    enum class Kind { String, Int, Double, Boolean, Any, Record, List };

    struct TypeRef
    {
        Kind kind = Kind::Any;
        QString record; // Kind::Record: the complex type's name
        Kind itemKind = Kind::Any; // Kind::List: the element type (sk:items)
        QString itemRecord;
    };

    struct Field
    {
        QString name;
        TypeRef type;
    };

    struct ComplexType
    {
        QString name;
        QList<Field> fields;
    };

    struct Operation
    {
        QString name;
        QList<Field> input;
        Field output;
    };

    bool parse(const QByteArray &wsdl, QString *error);

    QString targetNamespace() const { return m_targetNamespace; }
    const ComplexType *type(const QString &name) const;
    const Operation *operation(const QString &name) const;
    QStringList operationNames() const { return m_operationOrder; }

private:
    QString m_targetNamespace;
    QHash<QString, ComplexType> m_types;
    QHash<QString, Operation> m_operations;
    QStringList m_operationOrder;
};
