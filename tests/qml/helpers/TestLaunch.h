#pragma once

#include <QObject>
#include <QProcess>
#include <QQmlEngine>

#include <memory>

// A second start of the real program, as a user's launch link makes one: the test process
// listens for later starts the way the program does (LaunchLinks), and start() runs the real
// skarnel binary with a link, in the same settings folder, as a separate process.
class TestLaunch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The second start's exit code once it has ended; -1 while it runs or before.
    Q_PROPERTY(int exitCode READ exitCode NOTIFY finished)
    Q_PROPERTY(bool running READ running NOTIFY finished)

public:
    explicit TestLaunch(QObject *parent = nullptr);
    ~TestLaunch() override;

    // This process takes the links of later starts from now on.
    Q_INVOKABLE bool listen();
    Q_INVOKABLE void start(const QString &link);
    int exitCode() const { return m_exitCode; }
    bool running() const;
    // What the second start wrote, for a failing test's message.
    Q_INVOKABLE QString output() const { return m_output; }

signals:
    void finished();

private:
    std::unique_ptr<QProcess> m_process;
    int m_exitCode = -1;
    QString m_output;
};
