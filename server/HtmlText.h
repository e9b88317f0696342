#pragma once

#include <QString>

// Plain text of a label or info text that may carry HTML, for searching: tags removed, character
// references decoded.
class HtmlText
{
public:
    static QString plain(const QString &html);
};
