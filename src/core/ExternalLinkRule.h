#pragma once

#include <QString>

// Which URLs from the server the app hands to the system's opener (the browser or the mail
// program; an ACTION_VIEW on Android): web and mail addresses only. The system opens whatever
// scheme it knows, so a link the server sends as file:///etc/passwd, javascript:… or
// ssh://attacker@host/ would open a local file, run a script in the browser or start another
// program. Such a link is refused, with one line that says why.
class ExternalLinkRule
{
public:
    // Empty when url may go to the system; otherwise the line a tap on the link shows.
    static QString refusal(const QString &url);
};
