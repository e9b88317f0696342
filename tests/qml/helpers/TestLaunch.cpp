/*
 * Runs the program binary as a child process and keeps how it ended. start() resets the last
 * outcome, and the handler stores exit code and output before it emits finished(), so a test can
 * read both on that signal.
 */
#include "TestLaunch.h"

#include "ui/LaunchLinks.h"

TestLaunch::TestLaunch(QObject *parent)
    : QObject(parent)
{ }

TestLaunch::~TestLaunch()
{
    // A start that did not find this process would become a program of its own.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool TestLaunch::listen()
{
    return LaunchLinks::instance()->listenForLaterStarts();
}

bool TestLaunch::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void TestLaunch::start(const QString &link)
{
    if (running())
        return;
    m_exitCode = -1;
    m_output.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // A crashed child has no meaningful exit code, so 128 is reported in its place.
        m_exitCode = status == QProcess::NormalExit ? code : 128;
        m_output = QString::fromLocal8Bit(m_process->readAll());
        emit finished();
    });
    m_process->start(QStringLiteral(SKARNEL_APP_PATH), { link });
}
