// skarnel-demo-server: a documentation server to run the app against. Prints its base URL as the
// first line of output.

#include "DemoPassword.h"
#include "DemoServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// An option that is not given counts as success and leaves *out alone, so the caller's default
// stands. *error is written only when false is returned.
bool intOption(const QCommandLineParser &parser, const QString &name, int min, int max, int *out, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int n = parser.value(name).toInt(&ok);
    // Both bounds are allowed values. --port 70000 parses but exceeds 65535, giving "--port needs
    // a number from 0 to 65535"; text, an empty value or a number too large for int fails through
    // ok.
    if (!ok || n < min || n > max) {
        *error = QStringLiteral("--%1 needs a number from %2 to %3").arg(name).arg(min).arg(max);
        return false;
    }
    *out = n;
    return true;
}

#ifdef Q_OS_UNIX
// SIGUSR1 switches the network off, SIGUSR2 on again, SIGTERM and SIGINT end the server: the
// handler only passes the signal on to the event loop through a socket pair.
int signalPipe[2] = { -1, -1 };

// write() is among the calls POSIX permits in a signal handler; Qt calls are not, so the real work
// waits for the notifier. One byte names the signal: '0' for SIGUSR1, '1' for SIGUSR2, 'q' for the
// other two.
void onSignal(int signal)
{
    const char c = signal == SIGUSR1 ? '0' : signal == SIGUSR2 ? '1' : 'q';
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &c, 1);
}

void watchSignals(DemoServer *server)
{
    // Without the pair no handler is installed and the signals keep their default action, which
    // for all four is to end the process.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The server is both the notifier's parent and the connection's context, so neither outlives
    // it and the lambda does not run on a destroyed server.
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, server);
    QObject::connect(notifier, &QSocketNotifier::activated, server, [server] {
        char c = 0;
        // One byte per activation: signals that arrive close together leave bytes in the socket,
        // and the notifier fires again for them.
        if (::read(signalPipe[1], &c, 1) != 1)
            return;
        if (c == 'q') {
            // Ends like a return from main, so that a leak checker sees what is still held.
            QCoreApplication::quit();
            return;
        }
        const bool off = c == '0';
        const bool ok = server->setNetworkOff(off);
        QTextStream(stderr) << "skarnel-demo-server: network "
                            << (off         ? "off"
                                       : ok ? "on"
                                            : "on failed: port taken")
                            << Qt::endl;
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handlers go in last, once the socket pair and its reader exist; before that onSignal
    // would write to descriptor -1.
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

} // namespace

// An unknown option or --help ends the program inside process(). Past that, exit code 2 stands for
// a rejected value or combination and 1 for a server that did not start.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skarnel-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A demo process-documentation server for the Skarnel app."));
    parser.addHelpOption();
    // clang-format off
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address")},
        {QStringLiteral("port"), QStringLiteral("Port; 0 picks a free one (default 0)."), QStringLiteral("N")},
        {QStringLiteral("base-path"), QStringLiteral("Path of the base URL (default /sk2/)."), QStringLiteral("path")},
        {QStringLiteral("content"), QStringLiteral("Content file (default: the built-in demo organisation)."),
         QStringLiteral("FILE")},
        {QStringLiteral("synthetic-nodes"), QStringLiteral("Serve a generated tree of N nodes instead."),
         QStringLiteral("N")},
        {QStringLiteral("namespace"), QStringLiteral("Target namespace of the service (default urn:sk)."),
         QStringLiteral("uri")},
        {QStringLiteral("session-timeout"), QStringLiteral("Idle seconds after which a session ends (default 1800)."),
         QStringLiteral("seconds")},
        {QStringLiteral("request-memory"),
         QStringLiteral("MiB that all requests under way may hold together while they arrive; more are "
                        "answered 503 (default 64)."),
         QStringLiteral("MiB")},
        {QStringLiteral("delay-ms"), QStringLiteral("Answer every SOAP call after N milliseconds."), QStringLiteral("N")},
        {QStringLiteral("fail-every"), QStringLiteral("Answer every K-th SOAP call with HTTP 500."), QStringLiteral("K")},
        {QStringLiteral("fault-every"), QStringLiteral("Answer every K-th SOAP call with a SOAP fault."),
         QStringLiteral("K")},
        {QStringLiteral("garbage-every"), QStringLiteral("Answer every K-th SOAP call with malformed XML."),
         QStringLiteral("K")},
        {QStringLiteral("drop-every"), QStringLiteral("Close the connection on every K-th SOAP call."),
         QStringLiteral("K")},
        {QStringLiteral("network-off"),
         QStringLiteral("Start unreachable: connections are refused until SIGUSR2. SIGUSR1 switches the network "
                        "off again, SIGUSR2 on.")},
        {QStringLiteral("hash-password"),
         QStringLiteral("Read a password from standard input, print its stored form for a content file, "
                        "then exit.")},
    });
    // clang-format on
    parser.process(app);

    QTextStream err(stderr);
    if (parser.isSet(QStringLiteral("hash-password"))) {
        // From standard input, so the password stays out of the process list and the shell history.
        const QString password = QTextStream(stdin).readLine();
        // End of input reads as an empty line too, so a closed stdin ends here instead of printing
        // the hash of nothing.
        if (password.isEmpty()) {
            err << "skarnel-demo-server: --hash-password reads a non-empty password from standard input" << Qt::endl;
            return 2;
        }
        QTextStream(stdout) << DemoPassword::hash(password) << Qt::endl;
        return 0;
    }

    DemoServerOptions options;
    QString error;
    int port = 0;
    int sessionSeconds = 30 * 60;
    // Starts from the options' own default, so without --request-memory a limit of whole MiB comes
    // back unchanged from the conversion to bytes below: 64 gives 67108864.
    int requestMemoryMiB = int(options.maxBufferedRequestBytes / (1024 * 1024));
    if (parser.isSet(QStringLiteral("listen"))) {
        // QHostAddress reads IP literals and looks up no names, so "localhost" gives a null
        // address and exit code 2.
        options.listenAddress = QHostAddress(parser.value(QStringLiteral("listen")));
        if (options.listenAddress.isNull()) {
            err << "skarnel-demo-server: --listen needs an IP address" << Qt::endl;
            return 2;
        }
    }
    // The chain stops at the first bad option, and error then holds the message for that one. The
    // ranges also carry the conversions below: a port of at most 65535 fits quint16.
    if (!intOption(parser, QStringLiteral("port"), 0, 65535, &port, &error)
        || !intOption(parser, QStringLiteral("synthetic-nodes"), 1, 2000000, &options.syntheticNodes, &error)
        || !intOption(parser, QStringLiteral("session-timeout"), 1, 365 * 24 * 3600, &sessionSeconds, &error)
        || !intOption(parser, QStringLiteral("request-memory"), 2, 65536, &requestMemoryMiB, &error)
        || !intOption(parser, QStringLiteral("delay-ms"), 0, 600000, &options.delayMs, &error)
        || !intOption(parser, QStringLiteral("fail-every"), 0, INT_MAX, &options.failEvery, &error)
        || !intOption(parser, QStringLiteral("fault-every"), 0, INT_MAX, &options.faultEvery, &error)
        || !intOption(parser, QStringLiteral("garbage-every"), 0, INT_MAX, &options.garbageEvery, &error)
        || !intOption(parser, QStringLiteral("drop-every"), 0, INT_MAX, &options.dropEvery, &error)) {
        err << "skarnel-demo-server: " << error << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("content")) && parser.isSet(QStringLiteral("synthetic-nodes"))) {
        err << "skarnel-demo-server: --content and --synthetic-nodes exclude each other" << Qt::endl;
        return 2;
    }
    options.port = quint16(port);
    // Widened before multiplying: the longest timeout, 31536000 seconds, is 31536000000 ms, and
    // 65536 MiB is 68719476736 bytes, both beyond a 32-bit int.
    options.sessionIdleMs = qint64(sessionSeconds) * 1000;
    options.maxBufferedRequestBytes = qint64(requestMemoryMiB) * 1024 * 1024;
    if (parser.isSet(QStringLiteral("base-path")))
        options.basePath = parser.value(QStringLiteral("base-path"));
    if (parser.isSet(QStringLiteral("content")))
        options.contentFile = parser.value(QStringLiteral("content"));
    if (parser.isSet(QStringLiteral("namespace")))
        options.targetNamespace = parser.value(QStringLiteral("namespace"));

    // Declared after app, so it is destroyed first, while the application object still exists, and
    // takes the signal notifier with it.
    DemoServer server(options);
    if (!server.start(&error)) {
        err << "skarnel-demo-server: " << error << Qt::endl;
        return 1;
    }
    // This and the signal handlers come before the URL is printed: a launcher that waits for that
    // line can send SIGUSR2 at once.
    if (parser.isSet(QStringLiteral("network-off")))
        server.setNetworkOff(true);
#ifdef Q_OS_UNIX
    watchSignals(&server);
#endif
    std::printf("%s\n", server.baseUrl().toString().toUtf8().constData());
    // Output to a pipe is usually buffered in blocks, and exec() does not return until the program
    // is told to quit, so without the flush a reader could wait for the URL in vain.
    std::fflush(stdout);
    return app.exec();
}
