#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>

// Fills the offline store as an earlier run of the app would have left it: logs on to the server,
// fetches the pages and keeps them in the store of that server and user, with the user's start
// node. Waits for the server in a loop of its own (test code only).
class OfflineFixture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit OfflineFixture(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // False with a warning when the logon or a page fails.
    Q_INVOKABLE bool storePages(
        const QUrl &base, const QString &domain, const QString &user, const QString &password, const QVariantList &ids);
    // Takes the search index out of the account's store, as a store was before it came; false
    // when it was not there or is still there after.
    Q_INVOKABLE bool makeStoreFromBeforeSearch(const QUrl &base, const QString &domain, const QString &user);
    // The folder of the account's store below the app's offline root; whether it exists.
    Q_INVOKABLE bool storeExists(const QUrl &base, const QString &domain, const QString &user) const;
};
