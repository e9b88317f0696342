#pragma once

#include <QString>

// Keeps secrets out of every log line: the password and the session identifier are registered
// the moment they are known, and the message handler (chained in front of whatever handler was
// installed before, QtTest's included) replaces them before the line goes anywhere.
namespace LogScrubber {
void install();
void setSecret(const char *slot, const QString &value);
QString scrub(const QString &message);
}
