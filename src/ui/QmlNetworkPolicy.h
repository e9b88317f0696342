#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;
class QUrl;

// What QML may load over the network: nothing. Every service call and document download goes
// through C++ with its own checks; a label, an image or a request in QML would otherwise fetch
// whatever a server's text names (an <img src="http://…"> in rich text). Only the app's own
// resources (qrc:) load; every other request fails with "refused by the app's network policy".
class QmlNetworkPolicy : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    static bool isAllowed(const QUrl &url);
    // Puts the policy on the engine (the policy lives for the whole run).
    static void install(QQmlEngine *engine);
};
