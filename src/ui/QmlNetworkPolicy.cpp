/*
 * Gives a QML engine network managers that pass qrc: URLs on to Qt and answer other requests with
 * a reply that has already failed. The engine asks the installed factory for a manager, whose
 * createRequest() tests the URL with isAllowed() and picks one of the two paths. A refused request
 * opens no connection.
 */
#include "QmlNetworkPolicy.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNetworkPolicy, "skarnel.qml.network", QtInfoMsg)

namespace {

// Fails as soon as the event loop runs, the way a reply that cannot connect fails.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly);
        setError(ContentAccessDenied,
            QStringLiteral("%1 refused by the app's network policy")
                .arg(request.url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)));
        setFinished(true);
        // The signals wait for the event loop because the caller can connect to the reply only
        // once createRequest() has returned. With this as context, a reply deleted before then
        // emits nothing.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(error());
            emit finished();
        });
    }

    void abort() override { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class PolicyNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        if (QmlNetworkPolicy::isAllowed(request.url()))
            return QNetworkAccessManager::createRequest(operation, request, data);
        qCInfo(lcNetworkPolicy).noquote()
            << "refused a request to" << request.url().scheme() + QStringLiteral("://") + request.url().host();
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

QNetworkAccessManager *QmlNetworkPolicy::create(QObject *parent)
{
    return new PolicyNetworkAccessManager(parent);
}

bool QmlNetworkPolicy::isAllowed(const QUrl &url)
{
    // The whole scheme must match: QRC:/a.png passes, while http:, file: and a URL without a
    // scheme are refused.
    return url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0;
}

void QmlNetworkPolicy::install(QQmlEngine *engine)
{
    // Static because the engine keeps the bare pointer without taking ownership.
    static QmlNetworkPolicy policy;
    engine->setNetworkAccessManagerFactory(&policy);
}
