#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include "services/http/ServiceFault.h"

class AsyncToken;
class Sk;

// One run of skarnel-cli: logs on, runs the command, prints JSON, and logs off again, unless it
// is told to keep the session (for a printed file URL that is to stay valid).
class CliRunner
{
public:
    enum Exit { Ok = 0, Fault = 2, Refused = 3, Usage = 64 };
    // What the log off at the end of a run may take, in silence and in all.
    static constexpr int CLOSING_LOGOFF_MS = 3000;

    // Pretty JSON for a person at a terminal, compact for a program reading a pipe or a file.
    enum class Format { Auto, Pretty, Compact };

    struct Options
    {
        Format format = Format::Auto;
        QString url;
        QString domain;
        QString user;
        QString password;
        QString command;
        QStringList arguments;
        bool keepSession = false;
        // --timeout, --deadline in milliseconds; -1: SoapConnection's defaults.
        int timeoutMs = -1;
        int deadlineMs = -1;
    };

    CliRunner(QTextStream &out, QTextStream &err)
        : m_out(out)
        , m_err(err)
    { }

    // Parses argv; on bad usage returns nullopt after printing why.
    static bool parse(const QStringList &argv, Options *options, QString *error);
    static QString usage();

    int run(const Options &options);

private:
    // report: say on stderr why the call failed.
    bool wait(AsyncToken *token, QVariant *result, bool report = true);
    int runCommand(Sk &sk, const Options &o, const QVariant &logonResult);
    int call(Sk &sk, const QString &operation, const QStringList &arguments);
    // False (and a message) when the output would be too large.
    bool print(const QVariant &value);

    QTextStream &m_out;
    QTextStream &m_err;
    ServiceFault m_fault;
    // A call of this run ended without a proper answer: no reply in time, none at all, cut off,
    // over a limit.
    bool m_serverFailed = false;
    Format m_format = Format::Auto;
};
