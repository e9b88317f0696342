#pragma once

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include "services/http/AsyncToken.h"
#include "services/http/PageTreeCache.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapConnection.h"

class Tree;

// The service client: one method per operation (from _Super_Sk), each returning its call token
// at once; the busy blocker stays up while any call of this client is outstanding; and the cache
// of the pages fetched since the logon.
//
// Addresses: WSDL at url + "sk.wsdl", endpoint url + "classes/Soap/FrontEnd.php" (replacing the
// address the WSDL gives). The WSDL loads at construction; calls made before it is in are held
// and sent once it is, or fault when it can't be loaded.
//
// Tokens are children of the Sk and are deleted after their delivery; dropping the Sk drops its
// outstanding calls undelivered (and takes their blockers down).
class Sk : public _Super_Sk
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
public:
    // username and password are absent (null) unless given.
    explicit Sk(const QString &url, const QString &username = QString(), const QString &password = QString(),
        QObject *parent = nullptr);
    ~Sk() override;

    QString url() const { return m_url; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }

    // Any operation by name, arguments in declared order (for QML and the command line).
    Q_INVOKABLE AsyncToken *invoke(const QString &operation, const QVariantList &arguments);
    AsyncToken *invokeOperation(const QString &operation, const QVariantList &arguments) override;
    // getTree without the busy blocker: asking in the background whether the server gives pages
    // again, while the user reads what is stored.
    AsyncToken *getTreeInBackground(int nodeId);

    Q_INVOKABLE void showBlocker(QObject *event = nullptr);
    Q_INVOKABLE void hideBlocker(QObject *event = nullptr);

    // The page cached under the node id the server sent with it; null if none.
    QSharedPointer<Tree> getCachedTree(int nodeId) const;
    // Stores under tree.node.id, replacing an earlier entry; a tree without a node is not cached.
    // The cache holds PageTreeCache::DEFAULT_LIMIT bytes of pages, the least recently used going
    // first.
    void cacheTree(const QSharedPointer<Tree> &tree);
    Q_INVOKABLE void resetCache();
    int cachedTreeCount() const { return m_treeCache.size(); }
    qsizetype cachedTreeBytes() const { return m_treeCache.bytes(); }
    void setCacheLimit(qsizetype bytes) { m_treeCache.setLimit(bytes); }

    SoapConnection *connection() const { return m_connection; }

    // Ends this client's part in the screens: its outstanding calls are dropped undelivered (their
    // blockers go down) and later calls run without the blocker, such as the logoff that closes
    // its session while the next logon is already on its way.
    void detachFromScreen();
    // Drops one outstanding call whose answer its caller no longer wants: nothing is delivered,
    // and its blocker goes down now rather than when the server answers. False if not outstanding.
    bool abandon(AsyncToken *token);

private:
    AsyncToken *call(const QString &operation, const QVariantList &arguments, SoapConnection::Mode mode);

    QString m_url;
    QString m_username;
    QString m_password;
    // Host and port, as the busy blocker names the server it waits for.
    QString m_server;
    mutable PageTreeCache m_treeCache;
    SoapConnection *m_connection;
    bool m_showsBlocker = true;
};
