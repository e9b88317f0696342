#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "skarnel.instance", QtInfoMsg)

namespace {
constexpr qint64 MAX_LINK_BYTES = 64 * 1024;
// A later start that connects and then says nothing is not waited for.
constexpr int CLIENT_TIMEOUT_MS = 5000;
// How often a start that found the profile's lock taken asks again whether its holder listens.
constexpr int RETRY_MS = 50;

#ifdef Q_OS_UNIX
// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> peerUid(qintptr descriptor)
{
#if defined(SO_PEERCRED)
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(descriptor), &uid, &gid) != 0)
        return std::nullopt;
    return uid;
#endif
}

// Whether the other end of `socket` runs as this user; `role` names it for the warning.
bool peerIsThisUser(QLocalSocket *socket, const char *role)
{
    const std::optional<uid_t> uid = peerUid(socket->socketDescriptor());
    if (uid && *uid == geteuid())
        return true;
    qCWarning(lcInstance).noquote() << QStringLiteral("the %1 at %2 runs as user %3, not as this one; refused")
                                           .arg(QLatin1String(role), socket->fullServerName(),
                                               uid ? QString::number(*uid) : QStringLiteral("unknown"));
    return false;
}
#else
bool peerIsThisUser(QLocalSocket *, const char *)
{
    return true;
}
#endif
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent, const QString &folder)
    : QObject(parent)
    , m_name(name)
{
    const QString where = folder.isEmpty() ? privateFolder(&m_folderProblem) : folder;
    if (where.isEmpty())
        return;
    m_path = QDir(where).filePath(name);
#ifdef Q_OS_UNIX
    // A socket's path has room for sizeof(sun_path) - 1 bytes.
    if (QFile::encodeName(m_path).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        m_folderProblem = QStringLiteral("the path %1 is too long for a local socket").arg(m_path);
        m_path.clear();
    }
#endif
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so that the next holder never finds this one's socket.
    delete m_server;
#ifdef Q_OS_UNIX
    if (m_lockFd >= 0)
        ::close(m_lockFd);
#endif
}

QString SingleInstance::nameFor(const QString &settingsFolder)
{
    // The folder is hashed as spelled, so two spellings of one folder give two names.
    const QByteArray hash = QCryptographicHash::hash(settingsFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("dk.skarnel.mobile-") + QString::fromLatin1(hash.left(16));
}

bool SingleInstance::isPrivateFolder(const QString &path, QString *why)
{
#ifdef Q_OS_UNIX
    const auto fail = [&](const QString &text) {
        if (why)
            *why = text.arg(path);
        return false;
    };
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(QStringLiteral("%1 does not exist"));
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("%1 is not a folder"));
    if (info.st_uid != geteuid())
        return fail(QStringLiteral("%1 belongs to another user"));
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        return fail(QStringLiteral("%1 is open to other users"));
    return true;
#else
    Q_UNUSED(why);
    return QFileInfo(path).isDir();
#endif
}

QString SingleInstance::privateFolder(QString *why)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString runtimeProblem;
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, &runtimeProblem))
        return runtime;
#ifdef Q_OS_UNIX
    // The world-writable temporary folder holds one folder per user; one that someone else made
    // first, or opened, is not taken.
    const QString own = QDir::tempPath() + QStringLiteral("/skarnel-") + QString::number(geteuid());
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
#else
    const QString own = QDir::tempPath();
#endif
    QString ownProblem;
    if (isPrivateFolder(own, &ownProblem))
        return own;
    if (why) {
        *why = runtimeProblem.isEmpty() ? ownProblem
                                        : QStringLiteral("%1 (XDG_RUNTIME_DIR: %2)").arg(ownProblem, runtimeProblem);
    }
    return QString();
}

void SingleInstance::start(const QString &link, std::function<void(Outcome)> done, int waitMs)
{
    attempt(link, std::move(done), QDateTime::currentMSecsSinceEpoch() + waitMs);
}

void SingleInstance::attempt(const QString &link, std::function<void(Outcome)> done, qint64 deadline)
{
    const qint64 left = std::max<qint64>(deadline - QDateTime::currentMSecsSinceEpoch(), 1);
    forwardToRunning(
        link,
        [this, link, done, deadline](bool forwarded) {
            if (forwarded)
                return done(Outcome::Forwarded);
            if (m_path.isEmpty()) {
                qCWarning(lcInstance).noquote() << "no private folder for the program's socket:" << m_folderProblem;
                return done(Outcome::Unavailable);
            }
            if (listen())
                return done(Outcome::First);
            if (!m_lockHeldElsewhere)
                return done(Outcome::Unavailable);
            // Another start holds the profile: it listens in a moment, or ends and lets it go.
            if (QDateTime::currentMSecsSinceEpoch() >= deadline)
                return done(Outcome::Busy);
            QTimer::singleShot(RETRY_MS, this, [this, link, done, deadline] { attempt(link, done, deadline); });
        },
        int(std::min<qint64>(left, 2000)));
}

void SingleInstance::forwardToRunning(const QString &link, std::function<void(bool)> done, int timeoutMs)
{
    if (m_path.isEmpty()) {
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    auto *socket = new QLocalSocket(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    const QByteArray message = link.toUtf8().left(MAX_LINK_BYTES) + '\n';
    auto answered = std::make_shared<bool>(false);
    // Once, and never inside this call (connectToServer may fail at once).
    const auto finish = [this, socket, done, answered](bool forwarded) {
        if (*answered)
            return;
        *answered = true;
        socket->disconnect(this);
        QTimer::singleShot(0, this, [done, forwarded] { done(forwarded); });
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::connected, this, [socket, message, finish] {
        // The link names a server, a domain and a user: it goes to a program of this user only.
        if (!peerIsThisUser(socket, "program")) {
            socket->abort();
            finish(false);
            return;
        }
        socket->write(message);
    });
    connect(socket, &QLocalSocket::bytesWritten, this, [socket, finish] {
        if (socket->bytesToWrite() > 0)
            return;
        socket->disconnectFromServer();
        finish(true);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [finish] { finish(false); });
    connect(timer, &QTimer::timeout, this, [socket, finish] {
        socket->abort();
        finish(false);
    });
    timer->start(timeoutMs);
    socket->connectToServer(m_path);
}

bool SingleInstance::takeLock()
{
#ifdef Q_OS_UNIX
    if (m_lockFd >= 0)
        return true;
    m_lockHeldElsewhere = false;
    const QByteArray path = QFile::encodeName(m_path + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        qCWarning(lcInstance) << "cannot open the program's lock" << path << ::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lockHeldElsewhere = errno == EWOULDBLOCK;
        if (!m_lockHeldElsewhere)
            qCWarning(lcInstance) << "cannot take the program's lock" << path << ::strerror(errno);
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
#endif
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (m_path.isEmpty() || !takeLock())
        return false;
    // With the lock, a socket that is there is one a killed run left behind.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        qCWarning(lcInstance) << "cannot receive links from later starts:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection())
            accept(client);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket *client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (!peerIsThisUser(client, "later start")) {
        client->abort();
        client->deleteLater();
        return;
    }
    QTimer::singleShot(CLIENT_TIMEOUT_MS, client, [client] { client->abort(); });
    connect(client, &QLocalSocket::readyRead, client, [this, client] {
        if (client->bytesAvailable() > MAX_LINK_BYTES + 1) {
            client->abort();
            return;
        }
        if (!client->canReadLine())
            return;
        const QString link = QString::fromUtf8(client->readLine()).trimmed();
        client->disconnectFromServer();
        qCDebug(lcInstance) << "a later start handed its link over";
        if (!link.isEmpty())
            emit linkReceived(link);
    });
}
