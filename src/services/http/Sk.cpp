/*
 * Turns operation names and arguments into SOAP calls on one SoapConnection, and keeps the busy
 * blocker in step with them. Foreground and background calls meet in call(), which pairs the
 * operation with a decoder for its result type. Signals from the connection raise and lower the
 * blocker, while calls dropped without delivery have theirs lowered by abandon() and
 * detachFromScreen(). The page cache stands apart: calls neither read nor fill it here, so callers
 * use getCachedTree() and cacheTree() themselves.
 */
#include "Sk.h"

#include "services/http/TransferGuard.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Tree.h"
#include "utils/BlockerHandler.h"
#include "utils/BlockerNotifier.h"

namespace {

// The addresses are the base URL with the paths appended; a base without its trailing "/" still
// gets its paths below it rather than beside it.
QString baseWithSlash(const QString &url)
{
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

} // namespace

Sk::Sk(const QString &url, const QString &username, const QString &password, QObject *parent)
    : _Super_Sk(parent)
    , m_url(url)
    , m_username(username)
    , m_password(password)
    , m_connection(new SoapConnection(this))
{
    // A static local, so the types are registered once per process, by the first client built,
    // however many follow.
    static const bool registered = [] {
        Record::registerMetaTypes();
        qRegisterMetaType<ServiceFault>();
        return true;
    }();
    Q_UNUSED(registered);

    // Only the derived addresses get the slash; url() still returns the string as given.
    const QString base = baseWithSlash(m_url);
    m_connection->setWsdlUrl(QUrl(base + QStringLiteral("sk.wsdl")));
    m_connection->setEndpoint(QUrl(base + QStringLiteral("classes/Soap/FrontEnd.php")));
    // The blocker names the server it waits for, and its Cancel ends this client's waits.
    m_server = TransferGuard::hostOf(QUrl(base));
    connect(m_connection, &SoapConnection::invoked, this, [this] {
        if (m_showsBlocker)
            BlockerHandler::addBlocker(m_server);
    });
    // Shared by results and faults, so a delivered call lowers the blocker once whichever way it
    // ends.
    const auto done = [this] {
        if (m_showsBlocker)
            BlockerHandler::removeBlocker(m_server);
    };
    connect(BlockerHandler::notifier(), &BlockerNotifier::cancelRequested, this, [this] {
        // The notifier is common to all clients: one that has left the screen ignores Cancel, so
        // its logoff isn't cut short.
        if (!m_showsBlocker)
            return;
        // No blocker is lowered here; that is left to the handler of faultDelivered.
        m_connection->cancelForeground(ServiceFault(ServiceFault::Kind::Cancelled, QStringLiteral("Cancelled"),
            QStringLiteral("the user stopped waiting for %1").arg(m_server))
                                           .withDetail(QStringLiteral("Stopped waiting for %1").arg(m_server)));
    });
    connect(m_connection, &SoapConnection::resultDelivered, this, done);
    connect(m_connection, &SoapConnection::faultDelivered, this, done);
    m_connection->loadWsdl();
}

Sk::~Sk()
{
    // Calls still out will never be delivered; their blockers must not stay up.
    detachFromScreen();
}

void Sk::detachFromScreen()
{
    const int dropped = m_connection->abandonAll();
    if (m_showsBlocker) {
        for (int i = 0; i < dropped; ++i)
            BlockerHandler::removeBlocker(m_server);
    }
    // Cleared only after the loop, whose guard reads it. From then on the signal handlers neither
    // add nor remove, and a second run, such as the destructor's, lowers nothing.
    m_showsBlocker = false;
}

bool Sk::abandon(AsyncToken *token)
{
    const std::optional<SoapConnection::Mode> mode = m_connection->abandon(token);
    if (!mode)
        return false;
    // Dropped calls bypass the delivery signals, so the blocker is lowered by hand, and only for a
    // foreground call.
    if (*mode == SoapConnection::Mode::Foreground && m_showsBlocker)
        BlockerHandler::removeBlocker(m_server);
    return true;
}

AsyncToken *Sk::invoke(const QString &operation, const QVariantList &arguments)
{
    return invokeOperation(operation, arguments);
}

AsyncToken *Sk::invokeOperation(const QString &operation, const QVariantList &arguments)
{
    return call(operation, arguments, SoapConnection::Mode::Foreground);
}

AsyncToken *Sk::getTreeInBackground(int nodeId)
{
    return call(QStringLiteral("getTree"), { QVariant(nodeId), QVariant(true) }, SoapConnection::Mode::Background);
}

AsyncToken *Sk::call(const QString &operation, const QVariantList &arguments, SoapConnection::Mode mode)
{
    const SoapReplyDecoder::ResultType type = SoapReplyDecoder::ResultType::of(_Super_Sk::operation(operation));
    const int maxDepth = m_connection->limits().maxDepth;
    // The decoder holds type and maxDepth by value, as it can run after this function has
    // returned.
    return m_connection->invoke(
        operation, arguments,
        [type, maxDepth](QByteArray body, const WsdlDefinition &, const WsdlDefinition::Operation &,
            ServiceFault *fault) { return SoapReplyDecoder::decode(std::move(body), type, fault, maxDepth); },
        this, mode);
}

void Sk::showBlocker(QObject *)
{
    // Independent of m_showsBlocker and of any call: the caller must pair it with hideBlocker(),
    // even after detachFromScreen().
    BlockerHandler::addBlocker();
}

void Sk::hideBlocker(QObject *)
{
    BlockerHandler::removeBlocker();
}

QSharedPointer<Tree> Sk::getCachedTree(int nodeId) const
{
    return m_treeCache.get(nodeId);
}

void Sk::cacheTree(const QSharedPointer<Tree> &tree)
{
    if (!tree)
        return;
    const RecordType &treeType = tree->recordType();
    // A field of another type also converts to an empty reference, which the check below turns
    // away.
    const RecordRef node = tree->fieldValue(treeType.indexOf(u"node")).value<RecordRef>();
    if (!node)
        return;
    const int id = node->fieldValue(node->recordType().indexOf(u"id")).toInt();
    m_treeCache.put(id, tree);
}

void Sk::resetCache()
{
    m_treeCache.clear();
}
