#include "Preferences.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QUrl>

#include <stdexcept>

#include "ProvisioningFile.h"
#include "ServerAddress.h"
#include "core/KeychainSecretStore.h"
#include "core/LogScrubber.h"
#include "core/SecretStore.h"

#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"
#include "utils/BlockerHandler.h"

Q_LOGGING_CATEGORY(lcPrefs, "skarnel.prefs", QtInfoMsg)

namespace {

Preferences *s_instance = nullptr;

const QString KEY_URL = QStringLiteral("url");
const QString KEY_USERNAME = QStringLiteral("username");
const QString KEY_PASSWORD = QStringLiteral("password");
const QString KEY_DOMAIN = QStringLiteral("domain");
const QString KEY_ACTIVE_ELEMENT = QStringLiteral("activeElement");
const QString KEY_CURRENT_PAGE = QStringLiteral("currentPage");

QString defaultProvisioningFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config/login.xml");
}

// A stored value counts as an integer when it is one, or text that reads as one.
bool storedInt(const QVariant &v, int *out)
{
    if (!v.isValid())
        return false;
    bool ok = false;
    const int i = v.toString().toInt(&ok);
    if (ok)
        *out = i;
    return ok;
}

bool isStoredString(const QVariant &v)
{
    return v.isValid() && v.canConvert<QString>() && v.typeId() != QMetaType::QVariantList
        && v.typeId() != QMetaType::QStringList;
}

// A logon answer that opens a session: a LogonResponse whose identifier is neither "0" nor empty.
bool opensSession(const QVariant &result)
{
    QSharedPointer<LogonResponse> r = result.value<QSharedPointer<LogonResponse>>();
    if (!r)
        r = qSharedPointerObjectCast<LogonResponse>(result.value<RecordRef>());
    return r && !r->sessionId().isEmpty() && r->sessionId() != QLatin1String("0");
}

} // namespace

Preferences::Preferences(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile)
    : m_url(QString::fromUtf8(DEFAULT_URL))
    , m_username(QString::fromUtf8(DEFAULT_USERNAME))
    , m_password(QString::fromUtf8(DEFAULT_PASSWORD))
    , m_domain(QString::fromUtf8(DEFAULT_DOMAIN))
    , m_secrets(std::move(secrets))
    , m_provisioningFile(provisioningFile)
{
    qRegisterMetaType<PathElement>();
    LogScrubber::install();
}

Preferences::~Preferences()
{
    if (m_passwordPending)
        BlockerHandler::removeBlocker();
    if (s_instance == this)
        s_instance = nullptr;
}

Preferences *Preferences::instance()
{
    if (!s_instance)
        s_instance = new Preferences(
            std::make_unique<KeychainSecretStore>(QStringLiteral("Skarnel")), defaultProvisioningFile());
    return s_instance;
}

Preferences *Preferences::createInstance(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile)
{
    if (s_instance)
        throw std::logic_error("This is a singleton. Use instance property");
    s_instance = new Preferences(
        std::move(secrets), provisioningFile.isEmpty() ? defaultProvisioningFile() : provisioningFile);
    return s_instance;
}

void Preferences::destroyInstanceForTests()
{
    delete s_instance;
    s_instance = nullptr;
}

void Preferences::announce(const char *property, const QVariant &oldValue, const QVariant &newValue)
{
    emit propertyChange(this, QString::fromLatin1(property), oldValue, newValue);
}

void Preferences::setUrl(const QString &v)
{
    if (m_url == v)
        return;
    const QString old = m_url;
    m_url = v;
    announce("url", old, v);
    emit urlChanged();
}

void Preferences::setUsername(const QString &v)
{
    if (m_username == v)
        return;
    const QString old = m_username;
    m_username = v;
    announce("username", old, v);
    emit usernameChanged();
}

void Preferences::setPassword(const QString &v)
{
    if (m_password == v)
        return;
    const QString old = m_password;
    m_password = v;
    // Typed while a link waits: meant for the logon that uses the link.
    if (m_stagedLink)
        m_passwordForLink = v;
    LogScrubber::setSecret("password", v);
    announce("password", old, v);
    emit passwordChanged();
}

void Preferences::setDomain(const QString &v)
{
    if (m_domain == v)
        return;
    const QString old = m_domain;
    m_domain = v;
    announce("domain", old, v);
    emit domainChanged();
}

void Preferences::setStartNode(int v)
{
    if (m_startNode == v)
        return;
    const int old = m_startNode;
    m_startNode = v;
    announce("startNode", old, v);
    emit startNodeChanged();
}

void Preferences::setActiveElement(int v)
{
    if (m_activeElement == v)
        return;
    const int old = m_activeElement;
    m_activeElement = v;
    announce("activeElement", old, v);
    emit activeElementChanged();
}

void Preferences::setRememberMe(bool v)
{
    if (m_rememberMe == v)
        return;
    m_rememberMe = v;
    announce("rememberMe", !v, v);
    emit rememberMeChanged();
}

void Preferences::setPath(const QList<PathElement> &path)
{
    // Every assignment hands over another list, so it is announced.
    const QVariantList old = pathVariant();
    m_path = path;
    announce("path", old, pathVariant());
    emit pathChanged();
}

QVariantList Preferences::pathVariant() const
{
    QVariantList list;
    list.reserve(m_path.size());
    for (const auto &e : m_path)
        list.append(QVariant::fromValue(e));
    return list;
}

void Preferences::setPathVariant(const QVariantList &path)
{
    QList<PathElement> list;
    for (const auto &v : path) {
        if (v.canConvert<PathElement>())
            list.append(v.value<PathElement>());
        else {
            const QVariantMap m = v.toMap();
            list.append(
                PathElement(m.value(QStringLiteral("id")).toInt(), m.value(QStringLiteral("label")).toString()));
        }
    }
    setPath(list);
}

QString Preferences::baseUrl() const
{
    return Session::withSlash(m_url);
}

std::unique_ptr<QSettings> Preferences::openStore()
{
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Skarnel"), QStringLiteral("Skarnel mobile"));
}

void Preferences::savePreferences()
{
    if (!m_rememberMe) {
        // With remember-me off every page shown saves: once the store is known empty, leave it be.
        if (!m_storeKnownEmpty)
            clearStore();
        return;
    }
    m_storeKnownEmpty = false;
    // A live session saves the server and the user it logged on with, not what the form shows now.
    const bool live = sessionLive();
    if (!live && m_session) {
        // A logon is out, or was refused or failed: the pages still shown are those of the record
        // the last session saved. Credentials no server has accepted are not saved over it.
        savePosition();
        return;
    }
    const Session::Credentials form { m_url, m_domain, m_username, m_password };
    const Session::Credentials &who = live ? m_session->credentials() : form;
    const SavedRecord record { who.url, who.username, who.domain, m_activeElement, m_currentPage };
    if (m_lastSaved != record) {
        auto store = openStore();
        store->setValue(KEY_URL, record.url);
        store->setValue(KEY_USERNAME, record.username);
        store->setValue(KEY_DOMAIN, record.domain);
        store->setValue(KEY_ACTIVE_ELEMENT, record.activeElement);
        store->setValue(KEY_CURRENT_PAGE, record.currentPage);
        store->sync();
        if (store->status() == QSettings::NoError)
            m_lastSaved = record;
        else
            qCWarning(lcPrefs) << "could not write the preferences";
    }
    // While the record's own password is still being read, writing would race with it.
    if (!m_passwordPending)
        storePassword(who.password);
}

void Preferences::savePosition()
{
    if (m_lastSaved && m_lastSaved->activeElement == m_activeElement && m_lastSaved->currentPage == m_currentPage)
        return;
    auto store = openStore();
    // Without a saved record there is nothing the position belongs to.
    if (!isStoredString(store->value(KEY_URL)))
        return;
    store->setValue(KEY_ACTIVE_ELEMENT, m_activeElement);
    store->setValue(KEY_CURRENT_PAGE, m_currentPage);
    store->sync();
    if (store->status() != QSettings::NoError) {
        qCWarning(lcPrefs) << "could not write the preferences";
        return;
    }
    if (m_lastSaved) {
        m_lastSaved->activeElement = m_activeElement;
        m_lastSaved->currentPage = m_currentPage;
    }
}

// Hands the password to protected storage unless it was handed over already. A plain copy left
// by an older save goes only once protected storage holds the password.
void Preferences::storePassword(const QString &password)
{
    if (m_protectedPassword == password)
        return;
    m_protectedPassword = password;
    m_secrets->write(KEY_PASSWORD, password, [this](SecretStore::Status status, const QString &) {
        if (status != SecretStore::Status::Ok) {
            qCWarning(lcPrefs) << "the password was not saved:" << SecretStore::name(status);
            setKeychainMessage(SecretStore::describe(status));
            return;
        }
        setKeychainMessage(QString());
        auto store = openStore();
        if (store->contains(KEY_PASSWORD)) {
            store->remove(KEY_PASSWORD);
            store->sync();
        }
    });
}

void Preferences::clearStore()
{
    auto store = openStore();
    store->clear();
    store->sync();
    m_lastSaved.reset();
    m_protectedPassword.reset();
    m_storeKnownEmpty = store->status() == QSettings::NoError;
    m_secrets->remove(KEY_PASSWORD, [this](SecretStore::Status status, const QString &) {
        if (status == SecretStore::Status::Ok)
            return;
        qCWarning(lcPrefs) << "the saved password could not be removed:" << SecretStore::name(status);
        setKeychainMessage(SecretStore::describe(status));
    });
}

void Preferences::loadFromUrl(const QString &text)
{
    const LaunchLink link = LaunchLink::parse(text);
    switch (link.kind()) {
    case LaunchLink::Kind::Ignored:
        qCInfo(lcPrefs) << "ignored a launch link without domain and login, or whose query cannot be decoded";
        return;
    case LaunchLink::Kind::BadServer:
        //% "A launch link was not used: its server address is not an http:// or https:// address with a host name."
        refuse(qtTrId("LINK_URL_INVALID"));
        return;
    case LaunchLink::Kind::Usable:
        break;
    }
    if (sessionLive()) {
        // A link into this session's own documentation (a shared page link, whoever's login it
        // names) just opens the page: nothing of the session changes.
        const Session::Credentials &c = m_session->credentials();
        if (OfflineAccount::normalisedServer(link.base()) == OfflineAccount::normalisedServer(c.url)
            && link.domain() == c.domain) {
            emit pageLinkOpened(link.hasStart() ? link.start() : 0);
            return;
        }
    }
    if (m_session && m_session->isOpen()) {
        // Nothing of the session changes under it; the link waits for its end.
        m_stagedLink = link;
        m_passwordForLink.reset();
        //% "A link for %1 on %2 arrived and will be used at the next log on."
        setLinkNotice(qtTrId("LINK_STAGED").arg(link.login(), link.host()));
        return;
    }
    applyLink(link, true);
}

void Preferences::applyLink(LaunchLink link, bool askForLogon)
{
    m_stagedLink.reset();
    // A link brings no password; one the user typed while it waited is the one to use.
    const QString password = m_passwordForLink.value_or(QString::fromUtf8(DEFAULT_PASSWORD));
    m_passwordForLink.reset();
    setLinkNotice(QString());
    // The position is a page of the server and user the form holds now; for another one it
    // would name some other page, or none.
    const bool sameAccount
        = Session::withSlash(link.base()) == baseUrl() && link.domain() == m_domain && link.login() == m_username;
    const int page = link.hasStart() ? link.start() : sameAccount ? m_currentPage : 0;
    ++m_recordGeneration;
    if (askForLogon)
        _loginFromUrl = true;
    setUrl(link.base());
    setDomain(link.domain());
    setUsername(link.login());
    setPassword(password);
    if (page != m_currentPage) {
        // The column in view belongs to the page that was current.
        setCurrentPage(page);
        setActiveElement(0);
    }
    // The login screen takes the form as if it had been created with the link; a link used by a
    // logon already under way only matters to it when it names a page.
    if (askForLogon || link.hasStart())
        emit linkApplied();
}

bool Preferences::loadAndCheckPreferences()
{
    if (_loginFromUrl) {
        _loginFromUrl = false;
        return true;
    }
    if (_triedLoading)
        return false;
    _triedLoading = true;

    auto store = openStore();
    if (store->status() != QSettings::NoError) {
        qCWarning(lcPrefs) << "the saved preferences cannot be read";
        return false;
    }

    const QVariant storedUrl = store->value(KEY_URL);
    if (isStoredString(storedUrl)) {
        const QString stored = storedUrl.toString();
        const QString url = stored == QString::fromUtf8(LEGACY_URL) ? QString::fromUtf8(DEFAULT_URL) : stored;
        if (!ServerAddress::isUsable(url)) {
            //% "The saved server address is not an http:// or https:// address with a host name, so it was not used."
            refuse(qtTrId("SAVED_URL_INVALID"));
            return false;
        }
        ++m_recordGeneration;
        setUrl(url);
        setUsername(store->value(KEY_USERNAME).toString());
        setDomain(store->value(KEY_DOMAIN).toString());
        int active = 0;
        storedInt(store->value(KEY_ACTIVE_ELEMENT), &active);
        setActiveElement(active);
        int page = 0;
        if (storedInt(store->value(KEY_CURRENT_PAGE), &page))
            setCurrentPage(page);
        setRememberMe(true);

        const QVariant plain = store->value(KEY_PASSWORD);
        if (plain.isValid()) {
            // Left by an older save: it is the password, and it moves to protected storage. The
            // plain copy stays until protected storage holds it.
            setPassword(plain.toString());
            storePassword(plain.toString());
        } else {
            readSavedPassword();
        }
        return true;
    }

    bool startNow = false;
    if (!readProvisioningFile(&startNow))
        return false;
    return startNow;
}

void Preferences::readSavedPassword()
{
    setPasswordPending(true);
    const quint64 generation = m_recordGeneration;
    m_secrets->read(KEY_PASSWORD, [this, generation](SecretStore::Status status, const QString &secret) {
        const bool sameRecord = generation == m_recordGeneration;
        // A saved record without its password (a locked keychain answers so too) is as good as a
        // keychain that refuses: a logon without the password would only be refused.
        const bool failed = status != SecretStore::Status::Ok;
        if (sameRecord) {
            if (failed) {
                qCWarning(lcPrefs) << "the saved password could not be read:" << SecretStore::name(status);
                setKeychainMessage(SecretStore::describe(status));
            } else {
                m_protectedPassword = secret;
                setPassword(secret);
            }
        } else {
            qCInfo(lcPrefs) << "a password read for a record that has been replaced meanwhile was not used";
        }
        setPasswordPending(false);
        AsyncToken *waiting = m_deferredLogon.data();
        m_deferredLogon.clear();
        if (!waiting)
            return;
        if (m_deferredGeneration != m_recordGeneration) {
            // Asked for a record the form holds no more (a link replaced it): what the form holds
            // now goes out when the user asks for it.
            waiting->deleteLater();
            return;
        }
        if (sameRecord && failed) {
            // Without the password the logon would only be refused: the user types it instead.
            waiting->deleteLater();
            return;
        }
        AsyncToken *real = startLogon();
        connect(real, &AsyncToken::result, waiting, &AsyncToken::deliverResult);
        connect(real, &AsyncToken::fault, waiting, &AsyncToken::deliverFault);
        connect(waiting, &AsyncToken::finished, waiting, &QObject::deleteLater);
    });
}

void Preferences::setPasswordPending(bool pending)
{
    if (m_passwordPending == pending)
        return;
    m_passwordPending = pending;
    // The login screen is covered while the keychain answers.
    if (pending)
        BlockerHandler::addBlocker();
    else
        BlockerHandler::removeBlocker();
    emit passwordPendingChanged();
}

bool Preferences::readProvisioningFile(bool *startNow)
{
    QString problem;
    const std::optional<ProvisioningFile> file = ProvisioningFile::read(m_provisioningFile, &problem);
    if (!file) {
        if (problem.startsWith(QLatin1String("no provisioning file")))
            qCInfo(lcPrefs) << problem;
        else
            qCWarning(lcPrefs) << problem;
        return false;
    }
    ++m_recordGeneration;
    setDomain(file->domain);
    setUsername(file->user);
    setPassword(file->password);
    *startNow = file->start;
    return true;
}

void Preferences::refuse(const QString &message)
{
    qCWarning(lcPrefs) << "refused a server address:" << message;
    if (m_inputError != message) {
        m_inputError = message;
        emit inputErrorChanged();
    }
    emit inputRefused(message);
}

void Preferences::setLinkNotice(const QString &notice)
{
    if (m_linkNotice == notice)
        return;
    m_linkNotice = notice;
    emit linkNoticeChanged();
}

void Preferences::dismissLinkNotice()
{
    setLinkNotice(QString());
}

void Preferences::setKeychainMessage(const QString &message)
{
    if (m_keychainMessage == message)
        return;
    m_keychainMessage = message;
    emit keychainMessageChanged();
}

void Preferences::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    if (m_popup)
        disconnect(m_popup, &QObject::destroyed, this, nullptr);
    m_popup = popup;
    if (popup)
        connect(popup, &QObject::destroyed, this, [this] { emit popupChanged(); });
    emit popupChanged();
}

Sk *Preferences::sk() const
{
    return m_session ? m_session->client() : nullptr;
}

Settings *Preferences::settings() const
{
    return m_session ? m_session->settings.data() : nullptr;
}

User *Preferences::userData() const
{
    return m_session ? m_session->userData.data() : nullptr;
}

QSharedPointer<Settings> Preferences::settingsRef() const
{
    return m_session ? m_session->settings : QSharedPointer<Settings>();
}

QSharedPointer<User> Preferences::userDataRef() const
{
    return m_session ? m_session->userData : QSharedPointer<User>();
}

QString Preferences::sessionID() const
{
    return m_session ? m_session->sessionID : QStringLiteral("0");
}

QObject *Preferences::skObject() const
{
    return sk();
}

QObject *Preferences::settingsObject() const
{
    return settings();
}

QObject *Preferences::userDataObject() const
{
    return userData();
}

bool Preferences::sessionLive() const
{
    return m_session && m_session->isLive();
}

QString Preferences::sessionNote() const
{
    if (!sessionLive())
        return QString();
    const Session::Credentials &c = m_session->credentials();
    const QString host = ServerAddress::host(c.url);
    //% "Logged on to %1 as %2. Changes to these fields take effect at the next log on."
    return qtTrId("LOGIN_SESSION_NOTE").arg(host.isEmpty() ? c.url : host, c.username);
}

void Preferences::reset()
{
    closeLiveSession();
    // A link that waited for the session's end is what this logon uses.
    if (m_stagedLink)
        applyLink(*m_stagedLink, false);
    // A new logon writes the record and the password through at its save; saves after later
    // pages skip what is unchanged.
    m_protectedPassword.reset();
    m_lastSaved.reset();
    m_storeKnownEmpty = false;
    const Session::Credentials sentWith { m_url, m_domain, m_username, m_password };
    m_session = std::make_unique<Session>(std::make_unique<Sk>(baseUrl()), sentWith);
    ++m_sessionSerial;
    LogScrubber::setSecret("sessionPassword", m_password);
    emit skChanged();
    // No change is announced, but bindings must not go on showing the last logon's settings.
    emitSessionSignals();
}

void Preferences::emitSessionSignals()
{
    emit settingsChanged();
    emit userDataChanged();
    emit sessionIDChanged();
    emit sessionStateChanged();
}

// The old session is logged off before the next logon; its client stays until the logoff is
// answered, without the busy blocker and with its other calls dropped.
void Preferences::closeLiveSession()
{
    if (!sessionLive() || !m_session->client())
        return;
    std::unique_ptr<Sk> client = m_session->takeClient();
    client->detachFromScreen();
    AsyncToken *token = client->logoff(m_session->sessionID);
    Sk *closing = client.get();
    m_closing.push_back(std::move(client));
    connect(token, &AsyncToken::finished, this, [this, closing] {
        for (auto it = m_closing.begin(); it != m_closing.end(); ++it) {
            if (it->get() == closing) {
                // Inside the client's own signal: it goes once the signal is through.
                it->release()->deleteLater();
                m_closing.erase(it);
                return;
            }
        }
    });
    m_session->setState(Session::State::Ended);
}

AsyncToken *Preferences::logon()
{
    const QString url = m_stagedLink ? m_stagedLink->base() : m_url;
    if (!ServerAddress::isUsable(url)) {
        //% "The server address must be an http:// or https:// address with a host name."
        refuse(qtTrId("LOGIN_URL_INVALID"));
        return nullptr;
    }
    if (!m_inputError.isEmpty()) {
        m_inputError.clear();
        emit inputErrorChanged();
    }
    if (m_passwordPending) {
        // The saved password is still on its way: this logon goes out once it is in.
        if (m_deferredLogon)
            m_deferredLogon->deleteLater();
        m_deferredLogon = new AsyncToken(QStringLiteral("logon"), this);
        m_deferredGeneration = m_recordGeneration;
        return m_deferredLogon;
    }
    return startLogon();
}

AsyncToken *Preferences::startLogon()
{
    reset();
    const Session::Credentials &c = m_session->credentials();
    AsyncToken *token = m_session->client()->logon(c.domain, c.username, c.password);
    const quint64 serial = m_sessionSerial;
    connect(token, &AsyncToken::result, this, [this, serial](const QVariant &result) {
        if (!opensSession(result))
            logonEnded(serial);
    });
    connect(token, &AsyncToken::fault, this, [this, serial] { logonEnded(serial); });
    return token;
}

// A logon was refused or failed: no session, so a link that waited can fill the form now.
void Preferences::logonEnded(quint64 serial)
{
    if (serial != m_sessionSerial || !m_session || m_session->state() != Session::State::Pending)
        return;
    m_session->setState(Session::State::Ended);
    emit sessionStateChanged();
    sessionEnded();
}

void Preferences::sessionEnded()
{
    if (m_stagedLink)
        applyLink(*m_stagedLink, true);
}

void Preferences::setLogonResponse(const QSharedPointer<LogonResponse> &r)
{
    if (!r)
        return;
    if (!m_session) {
        // Taken over without a logon call of ours: the session is for what the form holds.
        m_session
            = std::make_unique<Session>(nullptr, Session::Credentials { m_url, m_domain, m_username, m_password });
        ++m_sessionSerial;
    }
    Session &s = *m_session;
    const QVariant oldSettings = QVariant::fromValue(static_cast<QObject *>(s.settings.data()));
    s.settings = r->settingsRef();
    announce("settings", oldSettings, QVariant::fromValue(static_cast<QObject *>(s.settings.data())));
    emit settingsChanged();

    const QVariant oldUser = QVariant::fromValue(static_cast<QObject *>(s.userData.data()));
    s.userData = r->userDataRef();
    announce("userData", oldUser, QVariant::fromValue(static_cast<QObject *>(s.userData.data())));
    emit userDataChanged();

    const QString oldSession = s.sessionID;
    s.sessionID = r->sessionId();
    LogScrubber::addSessionId(s.sessionID);
    const bool live = !s.sessionID.isEmpty() && s.sessionID != QLatin1String("0");
    s.setState(live ? Session::State::Live : Session::State::Ended);
    announce("sessionID", oldSession, s.sessionID);
    emit sessionIDChanged();
    emit sessionStateChanged();

    const int start = s.userData ? s.userData->startNode() : 0;
    if (live) {
        // The pages this user sees on this server are kept for reading offline.
        OfflinePages *offline = OfflinePages::instance();
        offline->setAccount(OfflineAccount::of(s.credentials().url, s.credentials().domain, s.credentials().username));
        offline->serverAnswered();
        if (OfflineStore *store = offline->store())
            store->setStartNode(start);
    }
    setStartNode(start);
}

QString Preferences::pageLink(int nodeId) const
{
    QString url = m_url;
    QString domain = m_domain;
    if (sessionLive()) {
        url = m_session->credentials().url;
        domain = m_session->credentials().domain;
    } else if (const OfflineAccount reading = OfflinePages::instance()->account();
               OfflinePages::instance()->offline() && reading.isValid()) {
        url = reading.server();
        domain = reading.domain();
    }
    const QString server = OfflineAccount::normalisedServer(url);
    if (server.isEmpty() || nodeId <= 0)
        return QString();
    return LaunchLink::build(server, domain, QStringLiteral(""), nodeId);
}

bool Preferences::startOffline()
{
    if (sessionLive())
        return false;
    OfflinePages *offline = OfflinePages::instance();
    if (!offline->startOffline(m_url, m_domain, m_username))
        return false;
    setStartNode(offline->startNode());
    return true;
}

void Preferences::logonResponse(QObject *object)
{
    auto *response = qobject_cast<LogonResponse *>(object);
    if (!response)
        return;
    setLogonResponse(response->sharedFromThis().template objectCast<LogonResponse>());
}

QString Preferences::getFileLink(QObject *object) const
{
    auto *link = qobject_cast<Link *>(object);
    if (!link)
        return QString();
    if (link->type() == QLatin1String("http"))
        return link->status();
    // Label and session go into the URL as one path segment and one query value each, so that no
    // character the server sends can change which resource or which parameters the URL names.
    const QString label = QString::fromUtf8(QUrl::toPercentEncoding(link->label()));
    const QString session = QString::fromUtf8(QUrl::toPercentEncoding(sessionID()));
    const QString base = m_session ? m_session->baseUrl() : baseUrl();
    return base + QLatin1String(fileAction) + QLatin1Char('/') + label + QLatin1Char('?') + QLatin1String(sessionName)
        + QLatin1Char('=') + session + QStringLiteral("&id=") + QString::number(link->id());
}

void Preferences::logoff()
{
    // A session that does not exist (none yet, refused, closed already) is not logged off again.
    if (sessionLive() && m_session->client())
        m_session->client()->logoff(m_session->sessionID);
    loggedOff();
}

void Preferences::loggedOff()
{
    // The user's stored pages and documents go with the session (or, read offline, with the
    // saved record they were read for).
    const Session::Credentials who
        = m_session ? m_session->credentials() : Session::Credentials { m_url, m_domain, m_username, QString() };
    OfflinePages *offline = OfflinePages::instance();
    const OfflineAccount reading = offline->account();
    offline->forget(OfflineAccount::of(who.url, who.domain, who.username));
    offline->forget(reading);
    const QString oldSession = sessionID();
    if (m_session) {
        m_session->sessionID = QStringLiteral("0");
        m_session->setState(Session::State::Ended);
    }
    setCurrentPage(0);
    setActiveElement(0);
    clearStore();
    setStartNode(0);
    announce("sessionID", oldSession, QStringLiteral("0"));
    emit sessionIDChanged();
    emit sessionStateChanged();
    sessionEnded();
}
