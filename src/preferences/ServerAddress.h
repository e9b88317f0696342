#pragma once

#include <QString>

// The rule every server base URL passes before the client talks to it, wherever the URL comes
// from (the form, a launch link, a saved record): http or https, a host, a sane length and no
// control characters. Anything else (file:, javascript:, a bare path) could make the client send
// the password and the session to something that is no documentation server.
class ServerAddress
{
public:
    static constexpr int MAX_LENGTH = 2048;

    static bool isUsable(const QString &url);
    // The host the URL names, with its port if it gives one, for a notice; empty for an unusable URL.
    static QString host(const QString &url);
};
