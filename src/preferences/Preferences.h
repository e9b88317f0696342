#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include "core/SecretStore.h"
#include "preferences/LaunchLink.h"
#include "preferences/PathElement.h"
#include "preferences/SavedRecord.h"
#include "preferences/Session.h"

class AsyncToken;
class Sk;
class Settings;
class User;
class LogonResponse;
class Link;
class QSettings;
class PasswordKeeper;
class LaunchLinkInbox;
class SessionManager;

// What the client knows about its server and its user for the whole run: what the login form
// edits (server URL, domain, user name, password, remember-me), the start node, the position
// (current page, active element, breadcrumb) and the session of the last logon. One instance,
// created before the shell, reached through instance(). It holds the form's values and the
// position itself and hands the rest to its parts: the saved record (SavedRecord), its password
// in protected storage (PasswordKeeper), launch links that wait for a session's end
// (LaunchLinkInbox) and the sessions with their clients (SessionManager).
//
// The form's values and the session are kept apart: a session (see Session) keeps the server and
// the user it logged on with, so editing the form while logged on, or a launch link arriving
// then, changes nothing the session sends, builds or saves; they take effect at the next logon.
//
// The password lives in protected storage, which answers asynchronously: nothing here waits for
// it. While the saved password is being read, the busy blocker is up; savedPasswordRead() says
// when it is in, or why not. The login flow (LoginFlow) drives the logons.
//
// Every announced property emits propertyChange(source, name, old, new) before its setter returns,
// plus its own NOTIFY signal for QML bindings.
//
// One job: the face that the screens and the login flow see (the form, the position, the session's
// state), kept consistent as links, logons and log-offs come. Most of its lines are that face, a
// setter, a getter and a signal per property; the work behind it is its parts'.
class Preferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(int startNode READ startNode WRITE setStartNode NOTIFY startNodeChanged)
    Q_PROPERTY(int activeElement READ activeElement WRITE setActiveElement NOTIFY activeElementChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage)
    Q_PROPERTY(QVariantList path READ pathVariant WRITE setPathVariant NOTIFY pathChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY urlChanged)

    // Session members (read only from outside).
    // Typed as QObject so that this header needs no record headers; QML sees the real types.
    Q_PROPERTY(QObject *sk READ skObject NOTIFY skChanged)
    Q_PROPERTY(QObject *settings READ settingsObject NOTIFY settingsChanged)
    Q_PROPERTY(QObject *userData READ userDataObject NOTIFY userDataChanged)
    Q_PROPERTY(QString sessionID READ sessionID NOTIFY sessionIDChanged)
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)

    // What the login screen shows besides the form.
    // A server has accepted a logon and has not been logged off from.
    Q_PROPERTY(bool sessionLive READ sessionLive NOTIFY sessionStateChanged)
    // While a session is live: whom it is for and that form edits wait for the next logon.
    Q_PROPERTY(QString sessionNote READ sessionNote NOTIFY sessionStateChanged)
    // A launch link that arrived during a session and waits for its end.
    Q_PROPERTY(QString linkNotice READ linkNotice NOTIFY linkNoticeChanged)
    // The last thing the keychain refused, in one line; empty when it did what was asked.
    Q_PROPERTY(QString keychainMessage READ keychainMessage NOTIFY keychainMessageChanged)
    // Why the last server address from the form, a link or the saved record was not used.
    Q_PROPERTY(QString inputError READ inputError NOTIFY inputErrorChanged)
    // The saved password is being read from protected storage.
    Q_PROPERTY(bool passwordPending READ passwordPending NOTIFY passwordPendingChanged)

public:
    static constexpr const char *DEFAULT_URL = SKARNEL_DEFAULT_URL;
    static constexpr const char *LEGACY_URL = SKARNEL_LEGACY_URL;
    static constexpr const char *DEFAULT_DOMAIN = "";
    static constexpr const char *DEFAULT_USERNAME = "";
    static constexpr const char *DEFAULT_PASSWORD = "";
    static constexpr const char *fileAction = "modules/file/action.php";
    static constexpr const char *sessionName = "SK_SESSION";

    // The single instance; created on first use with the keychain as protected storage.
    static Preferences *instance();
    // For tests and embedders: create the single instance with another protected storage and
    // provisioning file before anything asks for instance(). Throws if an instance exists.
    static Preferences *createInstance(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile);
    // Tests only: drop the instance so the next createInstance starts from the initial values.
    static void destroyInstanceForTests();

    ~Preferences() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString username() const { return m_username; }
    void setUsername(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    QString domain() const { return m_domain; }
    void setDomain(const QString &v);
    int startNode() const { return m_startNode; }
    void setStartNode(int v);
    int activeElement() const { return m_activeElement; }
    void setActiveElement(int v);
    bool rememberMe() const { return m_rememberMe; }
    void setRememberMe(bool v);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int v) { m_currentPage = v; }
    QList<PathElement> path() const { return m_path; }
    void setPath(const QList<PathElement> &path);
    QVariantList pathVariant() const;
    void setPathVariant(const QVariantList &path);

    // url with a "/" appended unless it ends in one; empty for an empty url.
    QString baseUrl() const;

    // Writes the saved record (the live session's server and user; before any logon of this run,
    // the form's) and the position; what is stored already is not written again. While no session
    // is live after a logon attempt (one is out, was refused or failed), only the position.
    Q_INVOKABLE void savePreferences();
    // A launch link: used at once while nobody is logged on, else kept for the session's end.
    Q_INVOKABLE void loadFromUrl(const QString &link);
    Q_INVOKABLE bool loadAndCheckPreferences();
    // Removes every key from the persistent store and the password from protected storage.
    Q_INVOKABLE void clearStore();

    // Session.
    Sk *sk() const;
    Settings *settings() const;
    User *userData() const;
    QString sessionID() const;
    QObject *skObject() const;
    QObject *settingsObject() const;
    QObject *userDataObject() const;
    QSharedPointer<Settings> settingsRef() const;
    QSharedPointer<User> userDataRef() const;

    // Closes a live session (its logoff goes out, its answer is not awaited), uses a launch link
    // that waited for that, and makes a new client for the form's server.
    Q_INVOKABLE void reset();
    // The login screen's logon: checks the form's server address, resets and sends logon with the
    // form's domain, user name and password (a waiting link's, when one waits). Null, with
    // inputError set, when the address is not usable; nothing changes then. Not while the saved
    // password is being read: the logon would go out without it.
    Q_INVOKABLE AsyncToken *logon();
    void setLogonResponse(const QSharedPointer<LogonResponse> &response);
    Q_INVOKABLE void logonResponse(QObject *response);
    // The log-off button: sends logoff for a live session (the answer is not read), empties the
    // password, then loggedOff().
    Q_INVOKABLE void logoff();
    Q_INVOKABLE void loggedOff();
    // Built from the session's own server, whatever the form says now.
    Q_INVOKABLE QString getFileLink(QObject *link) const;
    // The launch link of a page, for sharing: the server and domain of the live session (or of the
    // pages read offline), an empty login, so that whoever opens it logs on as themselves, and
    // the page as start. Empty when there is no server to name.
    Q_INVOKABLE QString pageLink(int nodeId) const;

    bool sessionLive() const;
    QString sessionNote() const;
    QString linkNotice() const;
    // A launch link waits for the session's end.
    bool linkWaiting() const;
    Q_INVOKABLE void dismissLinkNotice();
    QString keychainMessage() const;
    QString inputError() const { return m_inputError; }
    bool passwordPending() const;

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);

    // The persistent store the preferences are saved in (tests read it to check what was saved).
    static std::unique_ptr<QSettings> openStore();

    // The provisioning file that is read when no saved record exists.
    QString provisioningFile() const { return m_provisioningFile; }
    SecretStore *secretStore() const;
    // Clients of closed sessions whose logoff has not been answered yet.
    int closingClients() const;

signals:
    void propertyChange(QObject *source, const QString &property, const QVariant &oldValue, const QVariant &newValue);
    void urlChanged();
    void usernameChanged();
    void passwordChanged();
    void domainChanged();
    void startNodeChanged();
    void activeElementChanged();
    void rememberMeChanged();
    void pathChanged();
    void skChanged();
    void settingsChanged();
    void userDataChanged();
    void sessionIDChanged();
    void popupChanged();
    void sessionStateChanged();
    void linkNoticeChanged();
    void keychainMessageChanged();
    void inputErrorChanged();
    void passwordPendingChanged();
    // A server address was not used; message says which and why.
    void inputRefused(const QString &message);
    // A launch link has just filled the form (nobody was logged on, or the session ended).
    void linkApplied();
    // A launch link arrived during a session and waits for its end.
    void linkStaged();
    // The saved record's password has been read (Ok), or could not be: the user types it then.
    // Not sent for a record that was replaced while its password was being read.
    void savedPasswordRead(SecretStore::Status status);
    // A launch link for the live session's server and domain: its page is shown, nothing else
    // changes (the start node for a link without a page).
    void pageLinkOpened(int nodeId);

private:
    Preferences(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile);
    void announce(const char *property, const QVariant &oldValue, const QVariant &newValue);
    bool readProvisioningFile(bool *startNow);
    void applyLink(const LaunchLink &link, const QString &password, bool askForLogon);
    void applyWaitingLink(bool askForLogon);
    void refuse(const QString &message);
    void readSavedPassword();
    void sessionEnded();
    void emitSessionSignals();

    // What the form edits.
    QString m_url;
    QString m_username;
    QString m_password;
    QString m_domain;
    bool m_rememberMe = true;

    int m_startNode = 0;
    int m_activeElement = 0;
    int m_currentPage = 0;
    bool _triedLoading = false;
    bool _loginFromUrl = false;
    QList<PathElement> m_path;

    SavedRecord m_record;
    PasswordKeeper *m_keeper;
    LaunchLinkInbox *m_inbox;
    SessionManager *m_sessions;
    // The shell's spinner; it may go before the preferences do.
    QPointer<QObject> m_popup;

    // Counts every change of whose record the form holds, so that a password read for one
    // record is never put into another.
    quint64 m_recordGeneration = 0;
    QString m_inputError;
    QString m_provisioningFile;
};
