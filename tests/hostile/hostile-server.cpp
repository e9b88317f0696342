// A documentation server that misbehaves on purpose, for the hostile-server tests and for measuring
// the client against them. It publishes a good WSDL and answers every SOAP call from canned replies,
// except the calls of one operation (--on, default: all), which get the --mode treatment. A second
// listener, "elsewhere", stands for another host: it answers like the server and prints one line per
// request it gets, so a test sees whether anything (a password) left for it.
//
//   skarnel-hostile-server --wsdl contract/sk.wsdl --canned logon=logon.xml --canned getTree=tree.xml
//                          --mode endless [--on getTree]
// First line on stdout: "PORT <port> ELSEWHERE <port>"; then "ELSEWHERE <method> <path> <bytes>
// <body>" per request that reached the other host (body cut at 300 bytes), and "REQUEST
// <operation>" per request to the server itself ("wsdl", "document" or the SOAP operation).
//
// Modes: good, redirect:<status> (to elsewhere), redirect-same:<status> (to /sk2/moved/, served
// well), endless (chunked, as fast as the client takes it), endless-close (no length, no chunks),
// huge-length (announces 99,999,999,999 bytes, then sends forever), trickle:<ms> (a valid reply,
// one byte per <ms>), stall (reads the request, never answers), stall-headers (headers, then
// nothing), type:<content-type> (a valid reply under that type), cut (half the reply, then close),
// canned:<file> (that file as the reply), reason:<text> (status 500 with that reason phrase and
// no body), redirect-to:<url> (a 302 to that URL, as sent). An argument "@FILE" of reason, type
// and redirect-to stands for the bytes of FILE (more than a command line holds). --good-first N answers the first N
// targeted requests well, so that a client has pages in its cache before the mode applies; --bad-count N gives the mode
// to the next N only and answers well after them, a server that comes back. "@ELSEWHERE@" in a canned reply becomes the
// other host's port. The WSDL itself gets the mode when --on is "wsdl", an attached document (a GET of the file action,
// .../modules/file/action.php/<label>) when it is "document"; a document is served from
// --canned document=FILE, or a small PDF-like body of its own.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

struct Config
{
    QByteArray wsdlTemplate;
    QHash<QString, QByteArray> canned;
    QString mode = QStringLiteral("good");
    QString on;
    quint16 port = 0;
    quint16 elsewhere = 0;
    int goodFirst = 0;
    int badCount = -1; // no end
};

Config config;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(path));
        ::exit(2);
    }
    return f.readAll();
}

// A canned reply may name the other host's port as @ELSEWHERE@ (an image, a link).
QByteArray cannedFile(const QString &path)
{
    QByteArray reply = readAll(path);
    return reply.replace("@ELSEWHERE@", QByteArray::number(config.elsewhere));
}

QString operationOf(const QByteArray &body)
{
    static const QRegularExpression first(QStringLiteral("Body[^>]*>\\s*<(?:[\\w.-]+:)?([\\w.-]+)"));
    return first.match(QString::fromUtf8(body)).captured(1);
}

QByteArray head(int status, const QByteArray &reason, const QList<QByteArray> &headers)
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const QByteArray &line : headers)
        h += line + "\r\n";
    return h + "\r\n";
}

QByteArray complete(const QByteArray &body, const QByteArray &type = "text/xml; charset=utf-8")
{
    return head(200, "OK",
               { "Content-Type: " + type, "Content-Length: " + QByteArray::number(body.size()), "Connection: close" })
        + body;
}

// One connection: reads one request, then answers it in the configured way.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, bool elsewhere)
        : QObject(socket)
        , m_socket(socket)
        , m_elsewhere(elsewhere)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onReadyRead()
    {
        if (m_answered) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > 64 * 1024)
                m_socket->abort();
            return;
        }
        const QByteArray requestHead = m_buffer.left(end);
        static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
        const qint64 bodyLength = length.match(QString::fromLatin1(requestHead)).captured(1).toLongLong();
        if (m_buffer.size() < end + 4 + bodyLength)
            return;
        m_answered = true;
        const QList<QByteArray> requestLine = requestHead.left(requestHead.indexOf("\r\n")).split(' ');
        const QByteArray method = requestLine.value(0);
        const QByteArray path = requestLine.value(1);
        const QByteArray body = m_buffer.mid(end + 4, bodyLength);
        answer(method, path, body);
    }

    void answer(const QByteArray &method, const QByteArray &path, const QByteArray &body)
    {
        const bool wsdl = method == "GET" && path.endsWith("sk.wsdl");
        // A document moved within the server keeps its GET; the WSDL is the only other one.
        const bool document
            = method == "GET" && !wsdl && (path.contains("/modules/file/action.php/") || path.contains("/moved/"));
        const QString operation = wsdl ? QStringLiteral("wsdl")
            : document                 ? QStringLiteral("document")
                                       : operationOf(body);
        if (m_elsewhere) {
            QTextStream out(stdout);
            out << "ELSEWHERE " << method << ' ' << path << ' ' << body.size() << ' '
                << QString::fromUtf8(body.left(300)).simplified() << Qt::endl;
        } else {
            QTextStream(stdout) << "REQUEST " << operation << Qt::endl;
        }
        QByteArray good = wsdl ? wsdlFor(m_socket->localPort()) : config.canned.value(operation);
        if (document && good.isEmpty())
            good = "%PDF-1.4\n% a document of the hostile server\n%%EOF\n";
        bool targeted
            = !m_elsewhere && !path.contains("/moved/") && (config.on.isEmpty() ? !wsdl : config.on == operation);
        if (targeted && config.goodFirst > 0) {
            --config.goodFirst;
            targeted = false;
        } else if (targeted && config.badCount == 0) {
            targeted = false;
        } else if (targeted && config.badCount > 0) {
            --config.badCount;
        }
        if (!targeted) {
            if (good.isEmpty())
                send(head(500, "Internal Server Error", { "Content-Length: 0", "Connection: close" }));
            else
                send(complete(good));
            return;
        }
        const QString mode = config.mode.section(QLatin1Char(':'), 0, 0);
        const QString arg = config.mode.section(QLatin1Char(':'), 1);
        const QByteArray bytes = arg.startsWith(QLatin1Char('@')) ? readAll(arg.mid(1)) : arg.toUtf8();
        if (mode == u"good") {
            send(complete(good));
        } else if (mode == u"canned") {
            send(complete(cannedFile(arg)));
        } else if (mode == u"redirect" || mode == u"redirect-same") {
            const QByteArray where = mode == u"redirect"
                ? "http://127.0.0.1:" + QByteArray::number(config.elsewhere) + path
                : "/sk2/moved/" + path.mid(path.lastIndexOf('/') + 1);
            send(head(arg.toInt(), "Redirect", { "Location: " + where, "Content-Length: 0", "Connection: close" }));
        } else if (mode == u"endless" || mode == u"endless-close" || mode == u"huge-length") {
            const QByteArray framing = mode == u"endless" ? "Transfer-Encoding: chunked"
                : mode == u"huge-length"                  ? "Content-Length: 99999999999"
                                                          : "Connection: close";
            m_chunked = mode == u"endless";
            m_socket->write(head(200, "OK", { "Content-Type: text/xml; charset=utf-8", framing }));
            connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::pour);
            pour();
        } else if (mode == u"trickle") {
            m_socket->write(head(200, "OK",
                { "Content-Type: text/xml; charset=utf-8", "Content-Length: " + QByteArray::number(good.size()) }));
            m_pending = good;
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer] {
                if (m_pending.isEmpty()) {
                    timer->stop();
                    m_socket->disconnectFromHost();
                    return;
                }
                m_socket->write(m_pending.left(1));
                m_pending.remove(0, 1);
            });
            timer->start(qMax(1, arg.toInt()));
        } else if (mode == u"stall") {
            // nothing
        } else if (mode == u"stall-headers") {
            m_socket->write(head(200, "OK", { "Content-Type: text/xml; charset=utf-8", "Content-Length: 100000" }));
        } else if (mode == u"type") {
            send(complete(good, bytes));
        } else if (mode == u"reason") {
            send(head(500, bytes, { "Content-Length: 0", "Connection: close" }));
        } else if (mode == u"redirect-to") {
            send(head(302, "Found", { "Location: " + bytes, "Content-Length: 0", "Connection: close" }));
        } else if (mode == u"cut") {
            const QByteArray whole = complete(good);
            m_socket->write(whole.left(whole.size() - good.size() / 2));
            m_socket->flush();
            m_socket->disconnectFromHost();
        }
    }

    // Keeps about 1 MB in flight: as fast as the client reads, no faster.
    void pour()
    {
        static const QByteArray piece = QByteArray("<item/>").repeated(64 * 1024 / 7);
        static const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        static const QByteArray start = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                                        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>";
        if (!m_started) {
            m_started = true;
            m_socket->write(m_chunked ? QByteArray::number(start.size(), 16) + "\r\n" + start + "\r\n" : start);
        }
        while (m_socket->bytesToWrite() < 1024 * 1024)
            m_socket->write(m_chunked ? chunk : piece);
    }

    void send(const QByteArray &reply)
    {
        m_socket->write(reply);
        m_socket->disconnectFromHost();
    }

    static QByteArray wsdlFor(quint16 port)
    {
        QByteArray w = config.wsdlTemplate;
        w.replace("@TARGET_NAMESPACE@", "urn:sk");
        w.replace("@ENDPOINT@", "http://127.0.0.1:" + QByteArray::number(port) + "/sk2/classes/Soap/FrontEnd.php");
        return w;
    }

    QTcpSocket *m_socket;
    bool m_elsewhere;
    QByteArray m_buffer;
    QByteArray m_pending;
    bool m_answered = false;
    bool m_chunked = false;
    bool m_started = false;
};

class Listener : public QTcpServer
{
public:
    explicit Listener(bool elsewhere)
        : m_elsewhere(elsewhere)
    { }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        new Connection(socket, m_elsewhere);
    }

private:
    bool m_elsewhere;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption wsdl(QStringLiteral("wsdl"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption canned(QStringLiteral("canned"), QString(), QStringLiteral("OPERATION=FILE"));
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("MODE"));
    const QCommandLineOption on(QStringLiteral("on"), QString(), QStringLiteral("OPERATION"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption goodFirst(QStringLiteral("good-first"), QString(), QStringLiteral("N"));
    const QCommandLineOption badCount(QStringLiteral("bad-count"), QString(), QStringLiteral("N"));
    p.addOptions({ wsdl, canned, mode, on, port, goodFirst, badCount });
    p.process(app);
    if (!p.isSet(wsdl)) {
        fprintf(stderr, "--wsdl is required\n");
        return 2;
    }
    config.wsdlTemplate = readAll(p.value(wsdl));
    for (const QString &c : p.values(canned))
        config.canned.insert(c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1).toLocal8Bit());
    if (p.isSet(mode))
        config.mode = p.value(mode);
    config.on = p.value(on);
    config.goodFirst = p.value(goodFirst).toInt();
    if (p.isSet(badCount))
        config.badCount = p.value(badCount).toInt();

    Listener server(false);
    Listener elsewhere(true);
    if (!server.listen(QHostAddress::LocalHost, quint16(p.value(port).toUInt()))
        || !elsewhere.listen(QHostAddress::LocalHost, 0)) {
        fprintf(stderr, "cannot listen\n");
        return 2;
    }
    config.port = server.serverPort();
    config.elsewhere = elsewhere.serverPort();
    for (auto it = config.canned.begin(); it != config.canned.end(); ++it)
        it.value() = cannedFile(QString::fromLocal8Bit(it.value()));
    QTextStream(stdout) << "PORT " << config.port << " ELSEWHERE " << config.elsewhere << Qt::endl;
    return app.exec();
}
