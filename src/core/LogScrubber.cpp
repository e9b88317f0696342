#include "LogScrubber.h"

#include "PrintableText.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <algorithm>

namespace {

// A run sees a handful of sessions; a runaway caller must not grow the table without end.
constexpr int MAX_SESSION_IDS = 256;

QtMessageHandler s_previous = nullptr;
bool s_installed = false;

struct Secrets
{
    QMutex mutex;
    QHash<QByteArray, QString> bySlot;
    QList<QString> sessionIds;
    QList<QString> all; // every secret of both kinds

    void collect()
    {
        all = bySlot.values();
        all.append(sessionIds);
    }
};

Secrets &secrets()
{
    static Secrets s;
    return s;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString clean = PrintableText::lines(LogScrubber::scrub(message), LogScrubber::MAX_LINE);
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
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    if (value.isEmpty())
        s.bySlot.remove(slot);
    else
        s.bySlot.insert(slot, value);
    s.collect();
}

void addSessionId(const QString &id)
{
    // "0" stands for no session.
    if (id.isEmpty() || id == QLatin1String("0"))
        return;
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    if (s.sessionIds.contains(id))
        return;
    if (s.sessionIds.size() >= MAX_SESSION_IDS)
        s.sessionIds.removeFirst();
    s.sessionIds.append(id);
    s.collect();
}

QString scrub(const QString &message)
{
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    // Marked in the original text, so that the mask itself is never taken for a secret.
    QList<bool> hidden;
    for (const QString &secret : std::as_const(s.all)) {
        for (qsizetype at = message.indexOf(secret); at >= 0; at = message.indexOf(secret, at + 1)) {
            if (hidden.isEmpty())
                hidden.resize(message.size(), false);
            std::fill(hidden.begin() + at, hidden.begin() + at + secret.size(), true);
        }
    }
    if (hidden.isEmpty())
        return message;
    QString out;
    out.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (!hidden.at(i))
            out.append(message.at(i));
        else if (i == 0 || !hidden.at(i - 1))
            out.append(QLatin1String("[hidden]"));
    }
    return out;
}

} // namespace LogScrubber
