#include "LoginFlow.h"

#include <QJSEngine>

#include "core/SecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/CallResponder.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Record.h"
#include "ui/FaultText.h"
#include "ui/Navigator.h"

namespace {

QSharedPointer<LogonResponse> logonResponseOf(const QVariant &result)
{
    QSharedPointer<LogonResponse> r = result.value<QSharedPointer<LogonResponse>>();
    if (!r)
        r = qSharedPointerObjectCast<LogonResponse>(result.value<RecordRef>());
    return r;
}

QString logonError()
{
    //% "Log-on failed. Check the server address, domain, user name and password."
    return qtTrId("LOGIN_ERROR");
}

// Under a failure that came before any answer: the credentials played no part in it.
QString connectionHint()
{
    //% "Log-on failed. Check the server address and the network connection."
    return qtTrId("LOGIN_CHECK_CONNECTION");
}

} // namespace

LoginFlow *LoginFlow::instance()
{
    // It goes with the preferences it drives.
    static QPointer<LoginFlow> flow;
    if (!flow) {
        flow = new LoginFlow(Preferences::instance(), Preferences::instance());
        // The app's pages are shown the one way there is.
        connect(flow, &LoginFlow::pageWanted, Navigator::instance(), [](int nodeId, int element, bool front) {
            if (front)
                Navigator::instance()->showNode(nodeId, element);
            else
                Navigator::instance()->showNodeBehind(nodeId, element);
        });
        // The tab bar waits for something behind the other tabs; the shell may register after
        // the login screen has been made.
        const auto applyTabBar = [flow = flow.data()] {
            if (Navigator::instance()->hasShell())
                Navigator::instance()->showTabBar(flow->tabBarShown());
        };
        connect(flow, &LoginFlow::tabBarShownChanged, Navigator::instance(), applyTabBar);
        connect(Navigator::instance(), &Navigator::shellChanged, flow, applyTabBar);
    }
    return flow;
}

LoginFlow *LoginFlow::create(QQmlEngine *, QJSEngine *)
{
    LoginFlow *flow = instance();
    QJSEngine::setObjectOwnership(flow, QJSEngine::CppOwnership);
    return flow;
}

LoginFlow::LoginFlow(Preferences *prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_logonResult(new CallResponder(this))
{
    connect(m_logonResult, &CallResponder::result, this, &LoginFlow::answered);
    connect(m_logonResult, &CallResponder::fault, this, &LoginFlow::failed);
    connect(prefs, &Preferences::savedPasswordRead, this,
        [this](SecretStore::Status status) { passwordRead(int(status)); });
    connect(prefs, &Preferences::linkApplied, this, &LoginFlow::linkApplied);
    connect(prefs, &Preferences::linkStaged, this, [this] {
        if (m_state == Live)
            setState(LinkWaiting);
    });
    connect(prefs, &Preferences::inputRefused, this, [this](const QString &message) { showMessage(message); });
    // A message about the server goes once the address is edited: it may well be about the
    // address that is no longer there.
    connect(prefs, &Preferences::urlChanged, this, [this] {
        if (m_state == Unreachable || m_state == Failed) {
            dismissMessage();
            setState(Idle);
        }
    });
    const auto followLogOff = [this] {
        if (m_prefs->sessionLive()) {
            // A session taken over without a logon of ours counts as one.
            if (m_state == Idle || m_state == LinkInForm)
                setState(m_prefs->linkWaiting() ? LinkWaiting : Live);
            showTabBar();
        }
        const bool can = canLogOff();
        if (can != m_canLogOff) {
            m_canLogOff = can;
            emit canLogOffChanged();
        }
    };
    connect(prefs, &Preferences::sessionStateChanged, this, followLogOff);
    OfflinePages *offline = OfflinePages::instance();
    connect(offline, &OfflinePages::offlineChanged, this, followLogOff);
    // The server of the stored pages answers again: the logon the start could not make.
    connect(offline, &OfflinePages::serverBack, this, [this] {
        if (m_state == Offline && !m_prefs->sessionLive())
            logOnFor(Asker::ServerBack);
    });
    m_canLogOff = canLogOff();
    m_tabBarShown = prefs->sessionLive();
}

LoginFlow::~LoginFlow() = default;

QString LoginFlow::offlineNote() const
{
    if (m_state != Offline && !(m_state == LoggingOn && m_asker == Asker::ServerBack))
        return QString();
    //% "Offline: the server cannot be reached, so saved pages are shown. "
    //% "The app logs on as soon as the server answers."
    return qtTrId("OFFLINE_LOGIN_NOTE");
}

QString LoginFlow::passwordNote() const
{
    return m_state == PasswordNeeded ? m_passwordNote : QString();
}

bool LoginFlow::canLogOff() const
{
    // Pages read offline are the user's too: log-off removes them.
    return m_prefs->sessionLive() || OfflinePages::instance()->offline();
}

void LoginFlow::screenCreated()
{
    // A link or a saved record refused before the screen existed.
    if (!m_prefs->inputError().isEmpty())
        showMessage(m_prefs->inputError());
    if (m_prefs->loadAndCheckPreferences())
        logOnFor(Asker::Screen);
}

void LoginFlow::logOn()
{
    if (m_state == PasswordNeeded && m_prefs->password().isEmpty()) {
        // Without the password the logon would only be refused.
        emit passwordWanted();
        return;
    }
    logOnFor(m_state == LinkInForm ? Asker::ButtonWithLink : Asker::Button);
}

void LoginFlow::logOnFor(Asker asker)
{
    dismissMessage();
    const Asker before = m_asker;
    m_asker = asker;
    if (m_prefs->passwordPending()) {
        // It goes out once the saved password is in.
        setState(ReadingPassword);
        return;
    }
    const State was = m_state;
    // Before the call: a waiting link that this logon takes over fills the form inside it.
    setState(LoggingOn);
    AsyncToken *token = m_prefs->logon();
    if (!token) {
        // The address was refused (the preferences said why) and nothing changed.
        m_asker = before;
        setState(was == ReadingPassword ? Idle : was);
        return;
    }
    m_logonResult->setToken(token);
}

void LoginFlow::passwordRead(int status)
{
    if (m_state != ReadingPassword)
        return;
    if (SecretStore::Status(status) != SecretStore::Status::Ok) {
        m_passwordNote = SecretStore::describe(SecretStore::Status(status));
        setState(PasswordNeeded);
        return;
    }
    logOnFor(m_asker);
}

void LoginFlow::linkApplied()
{
    if (m_state == LoggingOn) {
        // The logon under way uses the link's values (or was refused just now, and the link
        // that waited for that is in the form): it leads to the link's page.
        m_asker = Asker::ButtonWithLink;
        return;
    }
    // A logon that waited for the saved password was for the record the link replaced.
    setState(LinkInForm);
}

void LoginFlow::answered()
{
    const QSharedPointer<LogonResponse> response = logonResponseOf(m_logonResult->lastResult());
    if (!response || response->sessionId().isEmpty() || response->sessionId() == QLatin1String("0")) {
        showMessage(logonError(), FaultText::refusedCredentials());
        setState(endedState(Refused));
        return;
    }
    // Taken before the answer is handed over: a new start node makes the shell put up a page
    // view for it at once, and that view records itself as the current page.
    const int page = m_prefs->currentPage();
    const int element = m_prefs->activeElement();
    m_prefs->setLogonResponse(response);
    if (m_asker == Asker::Button || m_asker == Asker::ButtonWithLink)
        m_prefs->savePreferences();
    setState(m_prefs->linkWaiting() ? LinkWaiting : Live);
    if (m_asker == Asker::Button)
        emit pageWanted(m_prefs->startNode(), 0, true);
    else
        // The server came back while the user read elsewhere: they stay where they are.
        emit pageWanted(page, element, m_asker != Asker::ServerBack);
}

void LoginFlow::failed(const ServiceFault &fault)
{
    const bool unreachable = OfflinePages::isUnreachable(fault);
    if (unreachable && m_asker == Asker::ServerBack) {
        // Asked again in the background: still offline, nothing to say.
        setState(Offline);
        return;
    }
    if (unreachable && m_asker == Asker::Screen && readOffline())
        return;
    // A server that never answered is named first, with the cause; what to check comes second.
    if (FaultText::isConnectionFault(fault))
        showMessage(FaultText::cause(fault), connectionHint());
    else
        showMessage(logonError(), FaultText::cause(fault));
    if (unreachable && m_asker != Asker::ButtonWithLink && OfflinePages::instance()->offline()
        && !m_prefs->sessionLive()) {
        // The stored pages stay, and the app logs on once the server answers.
        setState(Offline);
        return;
    }
    setState(endedState(unreachable ? Unreachable : Failed));
}

bool LoginFlow::readOffline()
{
    if (m_prefs->sessionLive())
        return false;
    // Taken first: the stored start node brings a page view that records itself as current.
    const int page = m_prefs->currentPage();
    const int element = m_prefs->activeElement();
    OfflinePages *offline = OfflinePages::instance();
    if (!offline->startOffline(m_prefs->url(), m_prefs->domain(), m_prefs->username()))
        return false;
    m_prefs->setStartNode(offline->startNode());
    setState(Offline);
    showTabBar();
    emit pageWanted(page, element, true);
    return true;
}

void LoginFlow::logOff()
{
    m_prefs->logoff();
    // A link that waited for the session's end is in the form now.
    if (m_state != LinkInForm)
        setState(Idle);
}

void LoginFlow::showTabBar()
{
    if (m_tabBarShown)
        return;
    m_tabBarShown = true;
    emit tabBarShownChanged();
}

void LoginFlow::dismissMessage()
{
    showMessage(QString());
}

void LoginFlow::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void LoginFlow::showMessage(const QString &message, const QString &cause)
{
    if (m_message == message && m_cause == cause)
        return;
    m_message = message;
    m_cause = cause;
    emit messageChanged();
}

LoginFlow::State LoginFlow::endedState(State otherwise) const
{
    // A launch link's values stay in the form for the next logon, which shows its page.
    return m_asker == Asker::ButtonWithLink ? LinkInForm : otherwise;
}
