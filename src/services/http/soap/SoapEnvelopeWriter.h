#pragma once

#include <QByteArray>
#include <QVariantList>

#include "services/http/soap/WsdlDefinition.h"

// Writes the SOAP 1.1 request envelope of one call in the form the WSDL gives the operation:
// rpc/encoded (every argument with xsi:type, lists as SOAP-ENC arrays of type "resargs" in the
// target namespace) or document/literal wrapped (the wrapper element with plain children).
class SoapEnvelopeWriter
{
public:
    // Null QByteArray and *error set when an argument does not fit its part's type or the number
    // of arguments differs from the number of parts.
    static QByteArray write(const WsdlDefinition &wsdl, const WsdlDefinition::Operation &operation,
        const QVariantList &arguments, QString *error);

    // The xsd type name ("int", "string", ...) a value of untyped part is sent as.
    static QString xsdTypeOf(const QVariant &value);
};
