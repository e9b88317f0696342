#include "Preferences.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QUrl>

#include <stdexcept>

#include "core/KeychainSecretStore.h"
#include "core/LogScrubber.h"
#include "core/SecretStore.h"
#include "preferences/LaunchLinkInbox.h"
#include "preferences/PasswordKeeper.h"
#include "preferences/ProvisioningFile.h"
#include "preferences/ServerAddress.h"
#include "preferences/SessionManager.h"

#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"

Q_LOGGING_CATEGORY(lcPrefs, "skarnel.prefs", QtInfoMsg)

namespace {

Preferences *s_instance = nullptr;

QString defaultProvisioningFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config/login.xml");
}

} // namespace

Preferences::Preferences(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile)
    : m_url(QString::fromUtf8(DEFAULT_URL))
    , m_username(QString::fromUtf8(DEFAULT_USERNAME))
    , m_password(QString::fromUtf8(DEFAULT_PASSWORD))
    , m_domain(QString::fromUtf8(DEFAULT_DOMAIN))
    , m_keeper(new PasswordKeeper(std::move(secrets), this))
    , m_inbox(new LaunchLinkInbox(this))
    , m_sessions(new SessionManager(this))
    , m_provisioningFile(provisioningFile)
{
    qRegisterMetaType<PathElement>();
    LogScrubber::install();
    connect(m_keeper, &PasswordKeeper::pendingChanged, this, &Preferences::passwordPendingChanged);
    connect(m_keeper, &PasswordKeeper::messageChanged, this, &Preferences::keychainMessageChanged);
    connect(m_inbox, &LaunchLinkInbox::noticeChanged, this, &Preferences::linkNoticeChanged);
    connect(m_sessions, &SessionManager::clientChanged, this, &Preferences::skChanged);
    // A logon was refused or failed: no session, so a link that waited can fill the form now.
    connect(m_sessions, &SessionManager::attemptEnded, this, [this] {
        emit sessionStateChanged();
        sessionEnded();
    });
}

Preferences::~Preferences()
{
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
    m_inbox->passwordTyped(v);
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
    return SavedRecord::openStore();
}

void Preferences::savePreferences()
{
    if (!m_rememberMe) {
        // With remember-me off every page shown saves: once the store is known empty, leave it be.
        if (!m_record.knownEmpty())
            clearStore();
        return;
    }
    // A live session saves the server and the user it logged on with, not what the form shows now.
    const Session *session = m_sessions->session();
    const bool live = m_sessions->live();
    if (!live && session) {
        // A logon is out, or was refused or failed: the pages still shown are those of the record
        // the last session saved. Credentials no server has accepted are not saved over it.
        m_record.writePosition(m_activeElement, m_currentPage);
        return;
    }
    const Session::Credentials form { m_url, m_domain, m_username, m_password };
    const Session::Credentials &who = live ? session->credentials() : form;
    m_record.write({ who.url, who.username, who.domain, m_activeElement, m_currentPage });
    // While the record's own password is still being read, writing would race with it. A plain
    // copy left by an older save goes only once protected storage holds the password.
    if (!m_keeper->pending())
        m_keeper->keep(who.password, [this] { m_record.removePlainPassword(); });
}

void Preferences::clearStore()
{
    m_record.clear();
    m_keeper->remove();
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
        const Session::Credentials &c = m_sessions->session()->credentials();
        if (OfflineAccount::normalisedServer(link.base()) == OfflineAccount::normalisedServer(c.url)
            && link.domain() == c.domain) {
            emit pageLinkOpened(link.hasStart() ? link.start() : 0);
            return;
        }
    }
    if (m_sessions->open()) {
        // Nothing of the session changes under it; the link waits for its end.
        m_inbox->stage(link);
        emit linkStaged();
        return;
    }
    applyLink(link, QString::fromUtf8(DEFAULT_PASSWORD), true);
}

void Preferences::applyWaitingLink(bool askForLogon)
{
    std::optional<LaunchLinkInbox::Waiting> waiting = m_inbox->take();
    if (!waiting)
        return;
    // A link brings no password; one the user typed while it waited is the one to use.
    applyLink(waiting->link, waiting->password.value_or(QString::fromUtf8(DEFAULT_PASSWORD)), askForLogon);
}

void Preferences::applyLink(const LaunchLink &link, const QString &password, bool askForLogon)
{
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

    SavedRecord::Found saved;
    switch (SavedRecord::read(&saved)) {
    case SavedRecord::Presence::Unreadable:
        qCWarning(lcPrefs) << "the saved preferences cannot be read";
        return false;
    case SavedRecord::Presence::Found: {
        const QString url = saved.url == QString::fromUtf8(LEGACY_URL) ? QString::fromUtf8(DEFAULT_URL) : saved.url;
        if (!ServerAddress::isUsable(url)) {
            //% "The saved server address is not an http:// or https:// address with a host name, so it was not used."
            refuse(qtTrId("SAVED_URL_INVALID"));
            return false;
        }
        ++m_recordGeneration;
        setUrl(url);
        setUsername(saved.username);
        setDomain(saved.domain);
        setActiveElement(saved.activeElement);
        if (saved.currentPage)
            setCurrentPage(*saved.currentPage);
        setRememberMe(true);
        if (saved.plainPassword) {
            // Left by an older save: it is the password, and it moves to protected storage. The
            // plain copy stays until protected storage holds it.
            setPassword(*saved.plainPassword);
            m_keeper->keep(*saved.plainPassword, [this] { m_record.removePlainPassword(); });
        } else {
            readSavedPassword();
        }
        return true;
    }
    case SavedRecord::Presence::None:
        break;
    }

    bool startNow = false;
    if (!readProvisioningFile(&startNow))
        return false;
    return startNow;
}

void Preferences::readSavedPassword()
{
    const quint64 generation = m_recordGeneration;
    m_keeper->readSaved([this, generation](SecretStore::Status status, const QString &secret) {
        const bool sameRecord = generation == m_recordGeneration;
        // A saved record without its password (a locked keychain answers so too) is as good as a
        // keychain that refuses: a logon without the password would only be refused.
        const bool failed = status != SecretStore::Status::Ok;
        if (!sameRecord) {
            qCInfo(lcPrefs) << "a password read for a record that has been replaced meanwhile was not used";
            return;
        }
        if (failed) {
            qCWarning(lcPrefs) << "the saved password could not be read:" << SecretStore::name(status);
        } else {
            m_keeper->knowKept(secret);
            setPassword(secret);
        }
        emit savedPasswordRead(status);
    });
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

QString Preferences::linkNotice() const
{
    return m_inbox->notice();
}

void Preferences::dismissLinkNotice()
{
    m_inbox->dismissNotice();
}

QString Preferences::keychainMessage() const
{
    return m_keeper->message();
}

bool Preferences::passwordPending() const
{
    return m_keeper->pending();
}

SecretStore *Preferences::secretStore() const
{
    return m_keeper->store();
}

int Preferences::closingClients() const
{
    return m_sessions->closingClients();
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
    return m_sessions->client();
}

Settings *Preferences::settings() const
{
    return settingsRef().data();
}

User *Preferences::userData() const
{
    return userDataRef().data();
}

QSharedPointer<Settings> Preferences::settingsRef() const
{
    const Session *s = m_sessions->session();
    return s ? s->settings : QSharedPointer<Settings>();
}

QSharedPointer<User> Preferences::userDataRef() const
{
    const Session *s = m_sessions->session();
    return s ? s->userData : QSharedPointer<User>();
}

QString Preferences::sessionID() const
{
    return m_sessions->sessionID();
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
    return m_sessions->live();
}

QString Preferences::sessionNote() const
{
    if (!sessionLive())
        return QString();
    const Session::Credentials &c = m_sessions->session()->credentials();
    const QString host = ServerAddress::host(c.url);
    //% "Logged on to %1 as %2. Changes to these fields take effect at the next log on."
    return qtTrId("LOGIN_SESSION_NOTE").arg(host.isEmpty() ? c.url : host, c.username);
}

void Preferences::reset()
{
    m_sessions->closeLive();
    // A link that waited for the session's end is what this logon uses.
    applyWaitingLink(false);
    // A new logon writes the record and the password through at its save; saves after later
    // pages skip what is unchanged.
    m_keeper->forgetKept();
    m_record.forgetWritten();
    m_sessions->begin({ m_url, m_domain, m_username, m_password });
    LogScrubber::setSecret("sessionPassword", m_password);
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

AsyncToken *Preferences::logon()
{
    const QString url = m_inbox->hasLink() ? m_inbox->base() : m_url;
    if (!ServerAddress::isUsable(url)) {
        //% "The server address must be an http:// or https:// address with a host name."
        refuse(qtTrId("LOGIN_URL_INVALID"));
        return nullptr;
    }
    if (!m_inputError.isEmpty()) {
        m_inputError.clear();
        emit inputErrorChanged();
    }
    reset();
    return m_sessions->logon();
}

bool Preferences::linkWaiting() const
{
    return m_inbox->hasLink();
}

void Preferences::sessionEnded()
{
    applyWaitingLink(true);
}

void Preferences::setLogonResponse(const QSharedPointer<LogonResponse> &r)
{
    if (!r)
        return;
    // Taken over without a logon call of ours: the session is for what the form holds.
    Session &s = m_sessions->answered({ m_url, m_domain, m_username, m_password });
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
    if (live)
        m_sessions->opened(start);
    setStartNode(start);
}

QString Preferences::pageLink(int nodeId) const
{
    QString url = m_url;
    QString domain = m_domain;
    if (sessionLive()) {
        url = m_sessions->session()->credentials().url;
        domain = m_sessions->session()->credentials().domain;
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
    const Session *s = m_sessions->session();
    const QString base = s ? s->baseUrl() : baseUrl();
    return base + QLatin1String(fileAction) + QLatin1Char('/') + label + QLatin1Char('?') + QLatin1String(sessionName)
        + QLatin1Char('=') + session + QStringLiteral("&id=") + QString::number(link->id());
}

void Preferences::logoff()
{
    m_sessions->sendLogoff();
    // Nothing of the user stays in the form but whose record it was; a link that waited brings
    // its own (the password typed for it, or none).
    if (!m_inbox->hasLink())
        setPassword(QString::fromUtf8(DEFAULT_PASSWORD));
    loggedOff();
}

void Preferences::loggedOff()
{
    const QString oldSession = sessionID();
    m_sessions->loggedOff({ m_url, m_domain, m_username, QString() });
    setCurrentPage(0);
    setActiveElement(0);
    clearStore();
    setStartNode(0);
    announce("sessionID", oldSession, QStringLiteral("0"));
    emit sessionIDChanged();
    emit sessionStateChanged();
    sessionEnded();
}
