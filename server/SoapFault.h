#pragma once

#include <QString>

// A fault that an operation raises; it becomes a SOAP fault with HTTP status 500.
struct SoapFault
{
    enum class Code { Client, Server };
    Code code = Code::Client;
    QString message;

    QString faultcode() const
    {
        return code == Code::Client ? QStringLiteral("SOAP-ENV:Client") : QStringLiteral("SOAP-ENV:Server");
    }
};
