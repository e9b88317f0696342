#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include "services/http/ServiceFault.h"

class AsyncToken;
class Sk;

// One run of skarnel-cli: logs on, runs the command, prints JSON. Never logs off, so a printed
// file URL stays valid for the session.
class CliRunner
{
public:
    enum Exit { Ok = 0, Fault = 2, Refused = 3, Usage = 64 };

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
    bool wait(AsyncToken *token, QVariant *result);
    int call(Sk &sk, const QString &operation, const QStringList &arguments);
    // False (and a message) when the output would be too large.
    bool print(const QVariant &value);

    QTextStream &m_out;
    QTextStream &m_err;
    ServiceFault m_fault;
    Format m_format = Format::Auto;
};
