#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

#include "PathElement.h"

class Sk;
class Settings;
class User;
class LogonResponse;
class Link;
class SecretStore;
class QSettings;

// What the client knows about its server and its user for the whole run: the server's base URL and
// the credentials, the start node, the position (current page, active element, breadcrumb) and the
// session of the last logon. One instance, created before the shell, reached through instance().
//
// Every announced property emits propertyChange(source, name, old, new) before its setter returns,
// plus its own NOTIFY signal for QML bindings.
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

    Q_INVOKABLE void savePreferences();
    Q_INVOKABLE void loadFromUrl(const QString &link);
    Q_INVOKABLE bool loadAndCheckPreferences();
    // Removes every key from the persistent store and the password from protected storage.
    Q_INVOKABLE void clearStore();

    // Session.
    Sk *sk() const { return m_sk.get(); }
    Settings *settings() const;
    User *userData() const;
    QString sessionID() const { return m_sessionID; }
    QObject *skObject() const;
    QObject *settingsObject() const;
    QObject *userDataObject() const;
    QSharedPointer<Settings> settingsRef() const { return m_settings; }
    QSharedPointer<User> userDataRef() const { return m_userData; }

    Q_INVOKABLE void reset();
    void setLogonResponse(const QSharedPointer<LogonResponse> &response);
    Q_INVOKABLE void logonResponse(QObject *response);
    Q_INVOKABLE void loggedOff();
    Q_INVOKABLE QString getFileLink(QObject *link) const;

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);

    // The persistent store the preferences are saved in (tests read it to check what was saved).
    static std::unique_ptr<QSettings> openStore();

    // The provisioning file that is read when no saved record exists.
    QString provisioningFile() const { return m_provisioningFile; }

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

private:
    Preferences(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile);
    void announce(const char *property, const QVariant &oldValue, const QVariant &newValue);
    bool readProvisioningFile(bool *startNow);

    QString m_url;
    QString m_username;
    QString m_password;
    QString m_domain;
    int m_startNode = 0;
    int m_activeElement = 0;
    bool m_rememberMe = true;
    int m_currentPage = 0;
    bool _triedLoading = false;
    bool _loginFromUrl = false;
    QList<PathElement> m_path;

    std::unique_ptr<Sk> m_sk;
    QSharedPointer<Settings> m_settings;
    QSharedPointer<User> m_userData;
    QString m_sessionID = QStringLiteral("0");
    QObject *m_popup = nullptr;

    std::unique_ptr<SecretStore> m_secrets;
    // What protected storage is known to hold, so that saving after every page does not ask the
    // keychain to write the same password again.
    std::optional<QString> m_protectedPassword;
    // The store and protected storage were cleared and nothing was written since.
    bool m_storeKnownEmpty = false;
    QString m_provisioningFile;
};
