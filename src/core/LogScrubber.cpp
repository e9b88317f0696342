#include "LogScrubber.h"

#include <QHash>
#include <QMutex>

namespace {

QtMessageHandler s_previous = nullptr;
bool s_installed = false;

struct Secrets
{
    QMutex mutex;
    QHash<QByteArray, QString> values;
};

Secrets &secrets()
{
    static Secrets s;
    return s;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString clean = LogScrubber::scrub(message);
    if (s_previous)
        s_previous(type, context, clean);
}

} // namespace

namespace LogScrubber {

void install()
{
    if (s_installed)
        return;
    s_installed = true;
    s_previous = qInstallMessageHandler(handler);
}

void setSecret(const char *slot, const QString &value)
{
    QMutexLocker lock(&secrets().mutex);
    // Very short values ("0", "1") would blank ordinary text; they are no secret worth hiding.
    if (value.size() < 4)
        secrets().values.remove(slot);
    else
        secrets().values.insert(slot, value);
}

QString scrub(const QString &message)
{
    QMutexLocker lock(&secrets().mutex);
    QString out = message;
    for (const auto &secret : std::as_const(secrets().values))
        out.replace(secret, QStringLiteral("[hidden]"));
    return out;
}

} // namespace LogScrubber
