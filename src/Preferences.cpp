#include "Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <stdexcept>

#include "core/KeychainSecretStore.h"
#include "core/LogScrubber.h"
#include "core/SecretStore.h"

#include "services/http/Sk.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"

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

// "start" of a launch link: a decimal fraction is cut to its integer part, text that is no number gives 0.
int toNodeId(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    if (t > 2147483647.0 || t < -2147483648.0)
        return 0;
    return static_cast<int>(t);
}

// Strict percent-decoding: a "%" must be followed by two hex digits and the bytes must be UTF-8.
// A "+" stays a plus sign.
bool percentDecode(const QString &in, QString *out)
{
    const auto isHex = [](char h) {
        return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
    };
    const QByteArray raw = in.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != '%') {
            bytes.append(raw.at(i));
            continue;
        }
        if (i + 2 >= raw.size() || !isHex(raw.at(i + 1)) || !isHex(raw.at(i + 2)))
            return false;
        bytes.append(QByteArray::fromHex(raw.mid(i + 1, 2)));
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    if (utf8.hasError())
        return false;
    *out = decoded;
    return true;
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
    if (s_instance == this)
        s_instance = nullptr;
}

Preferences *Preferences::instance()
{
    if (!s_instance)
        s_instance = new Preferences(std::make_unique<KeychainSecretStore>(QStringLiteral("Skarnel")),
                                     defaultProvisioningFile());
    return s_instance;
}

Preferences *Preferences::createInstance(std::unique_ptr<SecretStore> secrets, const QString &provisioningFile)
{
    if (s_instance)
        throw std::logic_error("This is a singleton. Use instance property");
    s_instance = new Preferences(std::move(secrets),
                                 provisioningFile.isEmpty() ? defaultProvisioningFile() : provisioningFile);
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
            list.append(PathElement(m.value(QStringLiteral("id")).toInt(), m.value(QStringLiteral("label")).toString()));
        }
    }
    setPath(list);
}

QString Preferences::baseUrl() const
{
    if (m_url.isEmpty() || m_url.endsWith(QLatin1Char('/')))
        return m_url;
    return m_url + QLatin1Char('/');
}

std::unique_ptr<QSettings> Preferences::openStore()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Skarnel"),
                                       QStringLiteral("Skarnel mobile"));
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
    auto store = openStore();
    store->setValue(KEY_URL, m_url);
    store->setValue(KEY_USERNAME, m_username);
    store->setValue(KEY_DOMAIN, m_domain);
    store->setValue(KEY_ACTIVE_ELEMENT, m_activeElement);
    store->setValue(KEY_CURRENT_PAGE, m_currentPage);
    // The password lives in protected storage only; a plain copy from an older save goes.
    store->remove(KEY_PASSWORD);
    store->sync();
    if (store->status() != QSettings::NoError)
        qCWarning(lcPrefs) << "could not write the preferences";
    if (m_protectedPassword == m_password)
        return;
    const auto status = m_secrets->write(KEY_PASSWORD, m_password);
    if (status == SecretStore::Status::Ok)
        m_protectedPassword = m_password;
    else
        qCWarning(lcPrefs) << "the password was not saved:" << SecretStore::describe(status);
}

void Preferences::clearStore()
{
    auto store = openStore();
    store->clear();
    store->sync();
    m_protectedPassword.reset();
    const auto status = m_secrets->remove(KEY_PASSWORD);
    m_storeKnownEmpty = status == SecretStore::Status::Ok && store->status() == QSettings::NoError;
    if (status != SecretStore::Status::Ok)
        qCWarning(lcPrefs) << "the saved password could not be removed:" << SecretStore::describe(status);
}

void Preferences::loadFromUrl(const QString &link)
{
    QString rest = link;
    const QString page = QStringLiteral("flex/Skarnel.php");
    const int at = rest.indexOf(page);
    if (at >= 0)
        rest.remove(at, page.size());

    const int q = rest.indexOf(QLatin1Char('?'));
    if (q < 0)
        return;
    const QString base = rest.left(q);
    QString query = rest.mid(q + 1);
    const int second = query.indexOf(QLatin1Char('?'));
    if (second >= 0)
        query.truncate(second);

    QHash<QString, QString> params;
    const auto pairs = query.split(QLatin1Char('&'));
    for (const auto &pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        QString name, value;
        if (!percentDecode(eq < 0 ? pair : pair.left(eq), &name)
            || !percentDecode(eq < 0 ? QString() : pair.mid(eq + 1), &value)) {
            qCInfo(lcPrefs) << "ignored a launch link whose query cannot be decoded";
            return;
        }
        if (eq < 0)
            value = QString(); // a parameter without "=" is present with an empty value
        params.insert(name, value.isNull() ? QStringLiteral("") : value);
    }

    if (!params.contains(QStringLiteral("domain")) || !params.contains(QStringLiteral("login")))
        return;

    _loginFromUrl = true;
    setUrl(base);
    setDomain(params.value(QStringLiteral("domain")));
    setUsername(params.value(QStringLiteral("login")));
    setPassword(QString::fromUtf8(DEFAULT_PASSWORD));
    if (params.contains(QStringLiteral("start")))
        setCurrentPage(toNodeId(params.value(QStringLiteral("start"))));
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
    if (storedUrl.isValid() && storedUrl.canConvert<QString>() && storedUrl.typeId() != QMetaType::QVariantList
        && storedUrl.typeId() != QMetaType::QStringList) {
        const QString u = storedUrl.toString();
        setUrl(u == QString::fromUtf8(LEGACY_URL) ? QString::fromUtf8(DEFAULT_URL) : u);
        setUsername(store->value(KEY_USERNAME).toString());
        setDomain(store->value(KEY_DOMAIN).toString());

        QString secret;
        if (m_secrets->read(KEY_PASSWORD, &secret) == SecretStore::Status::Ok)
            m_protectedPassword = secret;
        const QVariant plain = store->value(KEY_PASSWORD);
        if (plain.isValid()) {
            // Left by an older save: move it into protected storage, and only then drop the plain copy.
            secret = plain.toString();
            if (m_secrets->write(KEY_PASSWORD, secret) == SecretStore::Status::Ok) {
                m_protectedPassword = secret;
                store->remove(KEY_PASSWORD);
                store->sync();
            } else {
                qCWarning(lcPrefs) << "kept the plain password: protected storage is not available";
            }
        }
        setPassword(secret);

        int active = 0;
        storedInt(store->value(KEY_ACTIVE_ELEMENT), &active);
        setActiveElement(active);
        int page = 0;
        if (storedInt(store->value(KEY_CURRENT_PAGE), &page))
            setCurrentPage(page);
        setRememberMe(true);
        return true;
    }

    bool startNow = false;
    if (!readProvisioningFile(&startNow))
        return false;
    return startNow;
}

bool Preferences::readProvisioningFile(bool *startNow)
{
    QFile file(m_provisioningFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcPrefs) << "no provisioning file at" << m_provisioningFile;
        return false;
    }
    QXmlStreamReader xml(&file);
    QString domain, user, password, start;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD() || xml.tokenType() == QXmlStreamReader::EntityReference) {
            xml.raiseError(QStringLiteral("document type declarations are not accepted"));
            break;
        }
        if (!xml.isStartElement())
            continue;
        if (!sawRoot) {
            sawRoot = true;
            if (xml.name() != QLatin1String("LoginInfo")) {
                xml.raiseError(QStringLiteral("the root element is not LoginInfo"));
                break;
            }
            start = xml.attributes().value(QLatin1String("start")).toString();
            continue;
        }
        if (xml.name() == QLatin1String("domain"))
            domain = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("user"))
            user = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("password"))
            password = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (xml.hasError() || !sawRoot) {
        qCWarning(lcPrefs) << "the provisioning file is not usable:" << xml.errorString();
        return false;
    }
    setDomain(domain);
    setUsername(user);
    setPassword(password);
    *startNow = start == QLatin1String("true");
    return true;
}

void Preferences::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    m_popup = popup;
    emit popupChanged();
}

Settings *Preferences::settings() const
{
    return m_settings.data();
}

User *Preferences::userData() const
{
    return m_userData.data();
}

QObject *Preferences::skObject() const
{
    return m_sk.get();
}


void Preferences::reset()
{
    // A new logon writes the password through at its save; saves after later pages skip it.
    m_protectedPassword.reset();
    m_storeKnownEmpty = false;
    m_sk = std::make_unique<Sk>(baseUrl());
    emit skChanged();
    m_settings.reset();
    m_userData.reset();
    m_sessionID = QString();
    // No change is announced, but bindings must not go on showing the last logon's settings.
    emit settingsChanged();
    emit userDataChanged();
    emit sessionIDChanged();
}

void Preferences::setLogonResponse(const QSharedPointer<LogonResponse> &r)
{
    if (!r)
        return;
    const QVariant oldSettings = QVariant::fromValue(static_cast<QObject *>(m_settings.data()));
    m_settings = r->settingsRef();
    announce("settings", oldSettings, QVariant::fromValue(static_cast<QObject *>(m_settings.data())));
    emit settingsChanged();

    const QVariant oldUser = QVariant::fromValue(static_cast<QObject *>(m_userData.data()));
    m_userData = r->userDataRef();
    announce("userData", oldUser, QVariant::fromValue(static_cast<QObject *>(m_userData.data())));
    emit userDataChanged();

    const QString oldSession = m_sessionID;
    m_sessionID = r->sessionId();
    LogScrubber::setSecret("session", m_sessionID);
    announce("sessionID", oldSession, m_sessionID);
    emit sessionIDChanged();

    setStartNode(m_userData ? m_userData->startNode() : 0);
}

QObject *Preferences::settingsObject() const
{
    return m_settings.data();
}

QObject *Preferences::userDataObject() const
{
    return m_userData.data();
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
    const QString session = QString::fromUtf8(QUrl::toPercentEncoding(m_sessionID));
    return baseUrl() + QLatin1String(fileAction) + QLatin1Char('/') + label + QLatin1Char('?')
        + QLatin1String(sessionName) + QLatin1Char('=') + session + QStringLiteral("&id=") + QString::number(link->id());
}


void Preferences::loggedOff()
{
    const QString oldSession = m_sessionID;
    m_sessionID = QStringLiteral("0");
    setCurrentPage(0);
    setActiveElement(0);
    clearStore();
    setStartNode(0);
    announce("sessionID", oldSession, m_sessionID);
    emit sessionIDChanged();
}
