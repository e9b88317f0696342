#pragma once

#include <QByteArray>
#include <QtGlobal>

// What one listening server allows its requests, and the complete HTTP responses with which it
// refuses the rest.
struct RequestLimits
{
    qint64 maxHeadBytes = 32 * 1024;
    qint64 maxBodyBytes = 1024 * 1024;
    // All connections' requests together, heads and bodies as they arrive.
    qint64 maxBufferedBytes = 64 * 1024 * 1024;
    // A request that never completes (a stalled client) ends with its connection after this.
    int connectionLifetimeMs = 60 * 1000;
    QByteArray tooLargeReply; // a body announced larger than maxBodyBytes
    QByteArray busyReply; // a request that does not fit in what maxBufferedBytes leaves
};
