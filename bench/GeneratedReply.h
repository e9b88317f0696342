#pragma once

#include <QByteArray>

// A getTree reply as PHP's SoapServer writes it (rpc/encoded): one process page of `columns`
// columns, each with `bullets` bullet lines carrying a link.
QByteArray generatedTreeReply(int columns, int bullets);
