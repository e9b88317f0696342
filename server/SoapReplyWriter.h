#pragma once

#include "WsdlSchema.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

// Writes rpc/encoded replies the way PHP's SoapServer does: every value with xsi:type, lists as
// SOAP-ENC arrays of "resargs" with item children, a missing record as xsi:nil, doubles with 14
// significant digits, text escaped for &, < and > only.
//
// Values: a record is a QVariantMap keyed by field name, a list a QVariantList, a missing record an
// invalid QVariant. Fields are written in the schema's order; a field the schema lacks is an error,
// a field the value lacks gets the type's empty value.
class SoapReplyWriter
{
public:
    SoapReplyWriter(const WsdlSchema &schema, const QString &targetNamespace);
    ~SoapReplyWriter();

    // The envelope for a result of the operation; empty and *error set if the value does not fit
    // the operation's declared return type.
    QByteArray response(const QString &operation, const QVariant &result, QString *error) const;

    static QByteArray fault(const QString &faultcode, const QString &faultstring);
    static QByteArray formatDouble(double value);
    static QByteArray escape(const QString &text);

private:
    // An element's name as written, and as error messages name it.
    struct Element
    {
        QString name;
        QByteArray utf8;
    };
    struct Record;
    class Buffer;

    bool writeValue(Buffer &out, const Element &element, const WsdlSchema::TypeRef &type, const QVariant &value,
        QString *error, int depth) const;
    bool writeScalar(
        Buffer &out, const Element &element, WsdlSchema::Kind kind, const QVariant &value, QString *error) const;
    bool writeRecord(Buffer &out, const Element &element, const QString &typeName, const QVariant &value,
        QString *error, int depth) const;
    bool writeList(Buffer &out, const Element &element, const WsdlSchema::TypeRef &type, const QVariant &value,
        QString *error, int depth) const;
    bool xsiBeforeEncoding(const WsdlSchema::TypeRef &type, const QVariant &value, int depth) const;
    const Record *record(const QString &typeName) const;

    const WsdlSchema &m_schema;
    QString m_targetNamespace;
    // A record type's tags and its fields by name, made on first use: a reply of thousands of
    // records then neither converts a name nor searches the fields per record.
    mutable QHash<QString, std::shared_ptr<const Record>> m_records;
};
