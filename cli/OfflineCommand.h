#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// skarnel-cli offline: the app's offline page store for support staff, without the network and
// without a password.
//   offline list          every account that has a store, or (with --url/--user) the account's
//                         stored pages, kept documents and recent pages
//   offline show ID       a stored page as JSON, as `tree ID` prints it from the server
//   offline search TEXT [text|info|both]
//                         the stored pages' hits for TEXT, as the app finds them offline
//   offline clear         removes the account's store, or (without --url/--user) every store
// --store DIR names the stores' folder (default: where the app keeps them).
class OfflineCommand
{
public:
    enum Exit { Ok = 0, Fault = 2, Usage = 64 };

    // True when argv asks for the offline command.
    static bool wanted(const QStringList &argv);
    static QString usage();

    OfflineCommand(QTextStream &out, QTextStream &err)
        : m_out(out)
        , m_err(err)
    { }
    int run(const QStringList &argv);

private:
    int fail(int code, const QString &message);

    QTextStream &m_out;
    QTextStream &m_err;
};
