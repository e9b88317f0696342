/*
 * Reads each known key over a starting value and hands the results to the service calls, the
 * downloads and the offline store. An unusable value leaves its limit as it was and adds a line to
 * the list apply() returns, so one bad key does not keep the others from being used.
 */
#include "NetworkSettings.h"

#include <QSettings>

#include <cmath>

#include "services/http/DocumentLimits.h"
#include "services/http/soap/SoapConnection.h"
#include "services/offline/OfflinePages.h"

namespace {

// Reads key as seconds into *ms unless it is missing; an unusable value goes to problems.
void readSeconds(QSettings &settings, const QString &key, int *ms, QStringList *problems)
{
    if (!settings.contains(key))
        return;
    const QString text = settings.value(key).toString();
    const int value = NetworkSettings::parseSeconds(text);
    if (value < 0) {
        // The value is cut to 40 characters to keep the line short, and the limit kept is shown in
        // seconds: 60000 ms reads 60.
        problems->append(QStringLiteral("%1=%2 is not a number of seconds from 0.001 to %3; %4 s kept")
                             .arg(key, text.left(40))
                             .arg(NetworkSettings::MAX_SECONDS)
                             .arg(*ms / 1000.0));
        return;
    }
    *ms = value;
}

void readMegabytes(QSettings &settings, const QString &key, qint64 *bytes, QStringList *problems)
{
    if (!settings.contains(key))
        return;
    const QString text = settings.value(key).toString();
    bool ok = false;
    const double mb = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(mb) || mb < 0.001 || mb > NetworkSettings::MAX_MEGABYTES) {
        problems->append(QStringLiteral("%1=%2 is not a number of megabytes from 0.001 to %3; %4 MB kept")
                             .arg(key, text.left(40))
                             .arg(NetworkSettings::MAX_MEGABYTES)
                             .arg(*bytes / 1e6));
        return;
    }
    *bytes = qint64(std::llround(mb * 1e6));
}

} // namespace

std::unique_ptr<QSettings> NetworkSettings::open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Skarnel"),
        QStringLiteral("Skarnel mobile network"));
}

// "1.5" gives 1500. The smallest value allowed gives 1, so a result is never 0, and the largest
// gives 86400000, which fits an int. The decimal sign is a point in any locale.
int NetworkSettings::parseSeconds(const QString &text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0.001 || seconds > MAX_SECONDS)
        return -1;
    return int(std::lround(seconds * 1000));
}

QStringList NetworkSettings::apply(QSettings &settings)
{
    QStringList problems;
    // Starting from the limits in force keeps the value of a missing key, and of any field not
    // read here.
    SoapConnection::Limits calls = SoapConnection::defaultLimits();
    readSeconds(settings, QStringLiteral("network/timeout"), &calls.inactivityTimeoutMs, &problems);
    readSeconds(settings, QStringLiteral("network/deadline"), &calls.deadlineMs, &problems);
    SoapConnection::setDefaultLimits(calls);

    DocumentLimits documents = DocumentLimits::defaults();
    readSeconds(settings, QStringLiteral("documents/timeout"), &documents.inactivityMs, &problems);
    readSeconds(settings, QStringLiteral("documents/deadline"), &documents.deadlineMs, &problems);
    readMegabytes(settings, QStringLiteral("documents/maxMegabytes"), &documents.maxBytes, &problems);
    DocumentLimits::setDefaults(documents);

    // What the offline store of an account may take, its kept documents included.
    qint64 offlineCap = OfflineStore::DEFAULT_CAP_BYTES;
    // Starts from the constant rather than the cap in force, so applying settings without this key
    // sets the default again.
    readMegabytes(settings, QStringLiteral("offline/maxMegabytes"), &offlineCap, &problems);
    OfflinePages::instance()->setCapBytes(offlineCap);
    return problems;
}
