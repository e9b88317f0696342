/*
 * Plays the service for a test and reads what reached it. Server fills in the contract's WSDL,
 * listens on a free loopback port and appends a Received to log for each request its two routes
 * take. operationOf names the call from its body, and that name picks the Canned reply out of
 * replies. A test sets replies, wsdl and wsdlStatus before the request that needs them and looks
 * at paths() or calls() afterwards. readFile and data load fixtures, and canonicalXml turns XML
 * into lines that compare as a list.
 */
#pragma once

// Shared by the SOAP and Sk tests: a real HTTP server on 127.0.0.1 that publishes a WSDL and
// answers calls with canned replies, and an XML comparison that ignores prefixes and layout.

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

#include "common/LoopbackServer.h"

namespace SoapTest {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing fixture ends the whole test program here, so callers need not check for an empty
    // result.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

inline QByteArray data(const QString &name)
{
    return readFile(QStringLiteral(SKARNEL_TEST_DATA "/soap/") + name);
}

// contract/sk.wsdl with its placeholders filled as a server would.
inline QByteArray contractWsdl(const QString &ns = QStringLiteral("urn:sk"),
    const QString &endpoint = QStringLiteral("http://127.0.0.1:1/elsewhere.php"))
{
    QByteArray w = readFile(QStringLiteral(SKARNEL_SOURCE_DIR "/contract/sk.wsdl"));
    w.replace("@TARGET_NAMESPACE@", ns.toUtf8());
    w.replace("@ENDPOINT@", endpoint.toUtf8());
    return w;
}

// One line per element: {ns}name, attributes sorted with QName values (xsi:type, arrayType)
// resolved, and non-blank text. Two documents that mean the same give the same lines.
inline QStringList canonicalXml(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    // One map of prefix to namespace per open element, innermost last. An entry is added even when
    // an element declares nothing, so that each end tag can drop exactly one.
    QVector<QMap<QString, QString>> scopes;
    // Searches from the innermost element outwards, so an inner binding hides an outer one. With
    // xsd bound to urn:x, "xsd:int" becomes "{urn:x}int". A value without a colon takes the
    // default namespace if one is declared, and a prefix bound nowhere leaves the value as it is.
    auto resolve = [&](const QString &value) {
        const int colon = value.indexOf(u':');
        const QString prefix = colon < 0 ? QString() : value.left(colon);
        for (auto it = scopes.crbegin(); it != scopes.crend(); ++it) {
            if (it->contains(prefix))
                return QLatin1Char('{') + it->value(prefix) + QLatin1Char('}') + value.mid(colon + 1);
        }
        return value;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            QMap<QString, QString> scope;
            for (const auto &d : r.namespaceDeclarations())
                scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            scopes.append(scope);
            QStringList attrs;
            for (const auto &a : r.attributes()) {
                QString v = a.value().toString();
                if (a.name() == u"type" || a.name() == u"arrayType")
                    v = resolve(v);
                attrs.append(QStringLiteral("{%1}%2=%3").arg(a.namespaceUri(), a.name(), v));
            }
            // Attribute order means nothing in XML, so it must not make two documents differ.
            attrs.sort();
            out.append(QStringLiteral("<{%1}%2 %3>").arg(r.namespaceUri(), r.name(), attrs.join(u' ')));
        } else if (r.isEndElement()) {
            scopes.removeLast();
            out.append(QStringLiteral("</>"));
        } else if (r.isCharacters() && !r.isWhitespace()) {
            out.append(QStringLiteral("text:") + r.text().toString());
        }
    }
    // A parse error becomes the last line, so a broken document does not compare equal to a sound
    // one that starts the same.
    if (r.hasError())
        out.append(QStringLiteral("ERROR: ") + r.errorString());
    return out;
}

// The local name of the first element in a SOAP body: the operation of a request.
inline QString operationOf(const QByteArray &envelope)
{
    // The flag is set on the start tag of Body, so the next start tag is the operation. Elements
    // of a header before it are passed over. Without such an element the result is a null string.
    QXmlStreamReader r(envelope);
    bool inBody = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (inBody)
            return r.name().toString();
        inBody = r.name() == u"Body";
    }
    return {};
}

struct Received
{
    QString path;
    QString soapAction;
    QString contentType;
    QString operation;
    QByteArray body;
};

struct Canned
{
    Canned(int status = 200, const QByteArray &body = {}, const QByteArray &contentEncoding = {})
        : status(status)
        , body(body)
        , contentEncoding(contentEncoding)
    { }
    int status;
    QByteArray body;
    QByteArray contentEncoding; // the body is sent as it is, under this Content-Encoding
};

class Server
{
public:
    Server()
    {
        // Route paths are regular expressions, hence the escaped dot. The entry has no operation,
        // which is how paths() and calls() tell a WSDL download from a call.
        http.route(QStringLiteral("/sk2/sk\\.wsdl"), [this](const QHttpServerRequest &) {
            log.append({ QStringLiteral("/sk2/sk.wsdl"), {}, {}, {}, {} });
            return QHttpServerResponse(
                QByteArrayLiteral("text/xml"), wsdl, QHttpServerResponder::StatusCode(wsdlStatus));
        });
        http.route(QStringLiteral("/sk2/classes/Soap/FrontEnd\\.php"), QHttpServerRequest::Method::Post,
            [this](const QHttpServerRequest &req) {
                Received r { QStringLiteral("/sk2/classes/Soap/FrontEnd.php"),
                    QString::fromUtf8(req.value("SOAPAction")), QString::fromUtf8(req.value("Content-Type")),
                    operationOf(req.body()), req.body() };
                log.append(r);
                // An operation without a canned reply gets status 500, so a forgotten reply shows
                // up as a failed call.
                const Canned c = replies.value(r.operation, Canned(500, QByteArrayLiteral("no reply canned")));
                QHttpServerResponse response(
                    QByteArrayLiteral("text/xml; charset=utf-8"), c.body, QHttpServerResponder::StatusCode(c.status));
                if (!c.contentEncoding.isEmpty())
                    response.addHeader(QByteArrayLiteral("Content-Encoding"), c.contentEncoding);
                return response;
            });
        // Port 0 lets the system choose a free port; base() passes on the one it chose.
        port = http.listen(QHostAddress::LocalHost, 0);
        // The default endpoint names port 1, not this server, so a call sent to the address in the
        // WSDL does not reach the route above.
        wsdl = contractWsdl();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/sk2/").arg(port); }
    QStringList paths() const
    {
        QStringList p;
        for (const Received &r : log)
            p.append(r.operation.isEmpty() ? r.path : r.operation);
        return p;
    }
    QList<Received> calls() const
    {
        QList<Received> c;
        for (const Received &r : log) {
            if (!r.operation.isEmpty())
                c.append(r);
        }
        return c;
    }

    QHttpServer http;
    quint16 port = 0;
    QByteArray wsdl;
    int wsdlStatus = 200;
    QMap<QString, Canned> replies;
    QList<Received> log;
};

} // namespace SoapTest
