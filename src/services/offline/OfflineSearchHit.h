#pragma once

#include <QDateTime>
#include <QString>

#include "services/offline/OfflineSearchTexts.h"

// What a search of the stored pages finds: a node or bullet line, the stored page that shows it
// and where on that page.
struct OfflineSearchHit
{
    int pageId = 0; // the stored page that shows it
    int element = 0; // its column (tile) on that page; 0 for the page's own node
    OfflineSearchTexts::Kind kind = OfflineSearchTexts::Kind::Child;
    int itemId = 0; // the node's or bullet's id
    QString label; // plain, on one line
    QString info; // plain, on one line
    QString path; // the labels above it as the server sends them, joined by "|"
    QDateTime savedAt; // when the page was saved
    bool inLabel = false;
    bool inInfo = false;
};
