#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One rpc-style SOAP call as it arrived: the operation's local name and its argument elements in
// order. Prefixes, xsi:type and the place of encodingStyle do not matter.
class SoapRequest
{
public:
    struct Argument
    {
        QString name; // local name of the argument element
        bool nil = false; // xsi:nil="true"
        QString text; // the text of a simple value
        QStringList items; // the texts of the item children of an array
        bool isArray = false; // the argument had child elements
    };

    // Parses an envelope; on failure returns false and sets *error to a message for the fault.
    bool parse(const QByteArray &body, QString *error);

    QString operation() const { return m_operation; }
    const QList<Argument> &arguments() const { return m_arguments; }

    // The argument for a WSDL part: by name when a child has that name, else by position.
    const Argument *argument(const QString &partName, int position) const;

private:
    QString m_operation;
    QList<Argument> m_arguments;
};
