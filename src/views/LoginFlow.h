#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CallResponder;
class Preferences;
class QJSEngine;
class QQmlEngine;
class ServiceFault;

// The login screen's flow, from asking the preferences at the screen's creation to the page the
// app shows after a logon: which logon goes out when, what its answer means, and what the screen
// says. The screen binds its controls to this and decides nothing itself.
//
// Where a logon leads depends on who asked for it. One the screen starts by itself (a saved record
// or a launch link at its creation, or the server answering again while stored pages are read)
// goes to the saved page and column and saves nothing before it. One the user starts with the
// button saves first and goes to the start node, or to the page of a launch link that filled the
// form. A refused or failed logon says so, whoever asked; only at an offline start, or while
// stored pages are shown, an unreachable server leads to the stored pages instead.
class LoginFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The error label's message, and a line with its cause; both empty while it is hidden.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString cause READ cause NOTIFY messageChanged)
    // Offline: the stored pages are shown and the app logs on once the server answers.
    Q_PROPERTY(QString offlineNote READ offlineNote NOTIFY stateChanged)
    // The saved record's password could not be read: it must be typed.
    Q_PROPERTY(QString passwordNote READ passwordNote NOTIFY stateChanged)
    // A live session, or stored pages being read: log-off has something to end.
    Q_PROPERTY(bool canLogOff READ canLogOff NOTIFY canLogOffChanged)
    // The other tabs have something behind them: a session has been live, or stored pages were
    // shown. Until then the shell's tab bar is hidden.
    Q_PROPERTY(bool tabBarShown READ tabBarShown NOTIFY tabBarShownChanged)
    // The screen's handle on its logon call: the call last started, and its answer.
    Q_PROPERTY(CallResponder *logonResult READ logonResult CONSTANT)

public:
    enum State {
        Idle, // nothing asked for: the form waits for the user
        ReadingPassword, // a logon waits for the saved password to be read
        PasswordNeeded, // the saved password could not be read: nothing goes out until it is typed
        LinkInForm, // a launch link filled the form: the next logon shows the page it names
        LoggingOn, // a logon is out
        Live, // logged on
        LinkWaiting, // logged on, and a launch link waits for the session's end
        Refused, // the server refused the last logon
        Unreachable, // the server of the last logon could not be reached
        Failed, // the last logon failed otherwise (the server's error, a reply that is no answer)
        Offline, // the saved record's server cannot be reached: its stored pages are shown
    };
    Q_ENUM(State)

    // The one flow of the app, over Preferences::instance(), showing its pages through the
    // Navigator; QML is given this very object.
    static LoginFlow *instance();
    static LoginFlow *create(QQmlEngine *, QJSEngine *);

    explicit LoginFlow(Preferences *prefs, QObject *parent = nullptr);
    ~LoginFlow() override;

    State state() const { return m_state; }
    QString message() const { return m_message; }
    QString cause() const { return m_cause; }
    QString offlineNote() const;
    QString passwordNote() const;
    bool canLogOff() const;
    bool tabBarShown() const { return m_tabBarShown; }
    CallResponder *logonResult() const { return m_logonResult; }

    // The login screen was created: it shows a refusal that came before it, and logs on by itself
    // when the preferences say so (a launch link, a saved record, a provisioning file).
    Q_INVOKABLE void screenCreated();
    // The log-on button.
    Q_INVOKABLE void logOn();
    // The log-off button.
    Q_INVOKABLE void logOff();
    // A tap on the error label hides it.
    Q_INVOKABLE void dismissMessage();

signals:
    void stateChanged();
    void messageChanged();
    void canLogOffChanged();
    // The app is to show this page at this column (0: the start node), on the page tab (the app's
    // flow hands it to the Navigator); with front the page tab is selected too. A logon the user
    // did not ask for sets the page tab up behind whatever they are looking at.
    void pageWanted(int nodeId, int element, bool front);
    void tabBarShownChanged();
    // Log on was tapped without the password that must be typed: the field is to take the focus.
    void passwordWanted();

private:
    // Who asked for a logon, which decides where it leads.
    enum class Asker {
        Screen, // the screen at its creation: the saved position
        ServerBack, // the server answers again while stored pages are read: the saved position
        Button, // the user: saved first, then the start node
        ButtonWithLink, // the user, with a launch link's values: saved first, then the link's page
    };

    void logOnFor(Asker asker);
    void send();
    void passwordRead(int status);
    void linkApplied();
    void answered();
    void failed(const ServiceFault &fault);
    // The stored pages of the saved record, when its server cannot be reached at start.
    bool readOffline();
    // Where the app is to go after a logon or the offline start: the saved page and column,
    // taken before the logon's answer changes the start node.
    void showSavedPosition(int page, int element);
    void setState(State state);
    void showTabBar();
    void showMessage(const QString &message, const QString &cause = QString());
    State endedState(State otherwise) const;

    Preferences *m_prefs;
    CallResponder *m_logonResult;
    State m_state = Idle;
    // The asker of the logon under way, or of the last one.
    Asker m_asker = Asker::Button;
    QString m_message;
    QString m_cause;
    QString m_passwordNote;
    bool m_canLogOff = false;
    bool m_tabBarShown = false;
};
