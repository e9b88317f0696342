#pragma once

#include <QString>

// Keeps secrets out of every log line: the passwords and the session identifiers are registered
// the moment they are known, and the message handler (chained in front of whatever handler was
// installed before, QtTest's included) replaces them before the line goes anywhere. The handler
// also keeps terminal controls out (a log line may quote what a server sent): every control
// character but tab and line break becomes U+FFFD, and a line is cut at MAX_LINE characters.
namespace LogScrubber {
inline constexpr qsizetype MAX_LINE = 8000;
void install();
// The secret held in slot (a password, whatever its length); an empty value frees the slot.
void setSecret(const char *slot, const QString &value);
// A session identifier: masked for the rest of the run, also after its session has ended.
void addSessionId(const QString &id);
QString scrub(const QString &message);
} // namespace LogScrubber
