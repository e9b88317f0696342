/*
 * Prepares offline stores on disk by driving the app's own service client and store class, then
 * reshapes them with plain SQL where an older layout is wanted. The asynchronous service calls are
 * made sequential by wait(), so each step can use the answer of the one before. The methods find
 * the account's folder from the server URL, domain and user, so a test must pass the same three
 * values to each to reach the same store.
 */
#include "OfflineFixture.h"

#include <QDir>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/offline/OfflineStore.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/User.h"

namespace {

// Blocks in a nested event loop until the token answers, fails or 15 seconds pass. After a fault
// or timeout the returned QVariant is invalid, so the callers' casts give a null pointer, which
// they test for.
QVariant wait(AsyncToken *token)
{
    QEventLoop loop;
    QVariant value;
    // The loop is the context object of these connections, so an answer that comes after the
    // timeout no longer reaches the locals captured here.
    QObject::connect(token, &AsyncToken::result, &loop, [&](const QVariant &v) {
        value = v;
        loop.quit();
    });
    QObject::connect(token, &AsyncToken::fault, &loop, [&](const ServiceFault &f) {
        qWarning("OfflineFixture: %s", qPrintable(f.message()));
        loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    return value;
}

} // namespace

bool OfflineFixture::storePages(
    const QUrl &base, const QString &domain, const QString &user, const QString &password, const QVariantList &ids)
{
    Sk sk(base.toString());
    const auto logon
        = qSharedPointerObjectCast<LogonResponse>(wait(sk.logon(domain, user, password)).value<RecordRef>());
    if (!logon || logon->sessionId() == QLatin1String("0")) {
        qWarning("OfflineFixture: the logon failed");
        return false;
    }
    OfflineStore store(OfflinePages::instance()->root(), OfflineAccount::of(base.toString(), domain, user));
    if (!store.isOpen())
        return false;
    if (logon->userDataRef())
        store.setStartNode(logon->userDataRef()->startNode());
    // Stops at the first failure and keeps what is stored: with ids 3, 4, 5 and a fault on 4, page
    // 3 stays and 5 is not requested.
    for (const QVariant &id : ids) {
        const auto tree = qSharedPointerObjectCast<Tree>(wait(sk.getTree(id.toInt(), true)).value<RecordRef>());
        if (!tree || !store.storePage(tree)) {
            qWarning("OfflineFixture: page %d was not stored", id.toInt());
            return false;
        }
    }
    wait(sk.logoff(logon->sessionId()));
    return true;
}

bool OfflineFixture::storeExists(const QUrl &base, const QString &domain, const QString &user) const
{
    const OfflineAccount account = OfflineAccount::of(base.toString(), domain, user);
    return QDir(QDir(OfflinePages::instance()->root()).filePath(account.folderName())).exists();
}

bool OfflineFixture::makeStoreFromBeforeSearch(const QUrl &base, const QString &domain, const QString &user)
{
    const OfflineAccount account = OfflineAccount::of(base.toString(), domain, user);
    const QString file = QDir(QDir(OfflinePages::instance()->root()).filePath(account.folderName()))
                             .filePath(QLatin1String(OfflineStore::DATABASE_FILE));
    bool done = true;
    {
        // The connection and query live in this inner block because removeDatabase() below must
        // run after the last object using the connection is gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture-before-search"));
        db.setDatabaseName(file);
        done = db.open();
        QSqlQuery q(db);
        // Once one statement fails, done keeps the rest from running. VACUUM comes last to rebuild
        // the file without the space the dropped tables held.
        for (const char *sql : { "DROP TRIGGER pages_search_removed", "DROP TABLE search_index",
                 "DROP TABLE search_texts", "DROP TABLE search_pages", "VACUUM" }) {
            if (done && !q.exec(QLatin1String(sql))) {
                qWarning("OfflineFixture: %s: %s", sql, qPrintable(q.lastError().text()));
                done = false;
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture-before-search"));
    return done;
}
