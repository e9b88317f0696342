#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// The network limits an administrator may change without a rebuild, read once at start from a
// settings file of their own ("Skarnel mobile network", apart from the preferences, which every
// log-off clears). Seconds and megabytes (10^6 bytes); a missing key keeps its default:
//
//   [network]    timeout=60   deadline=120                  every service call
//   [documents]  timeout=60   deadline=600  maxMegabytes=200  every document download
//   [offline]    maxMegabytes=50                              the offline store of each account
//
// timeout: no byte for this long ends the transfer; deadline: the transfer ends after this long
// in all, however steadily it trickles.
class NetworkSettings
{
public:
    static constexpr int MAX_SECONDS = 24 * 60 * 60;
    static constexpr int MAX_MEGABYTES = 1000 * 1000;

    // The file the app reads.
    static std::unique_ptr<QSettings> open();
    // Sets the defaults of SoapConnection and DocumentLimits and the cap of OfflinePages from
    // settings; returns one line per
    // value that was not used (not a number, out of range), naming key and value.
    static QStringList apply(QSettings &settings);

    // A number of seconds for a limit (a decimal point allowed), in milliseconds, or -1 when
    // text is not one from 0.001 to MAX_SECONDS.
    static int parseSeconds(const QString &text);
};
