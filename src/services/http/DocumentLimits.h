#pragma once

#include <QtGlobal>

#include "services/http/TransferGuard.h"

// How large and how long a download of an attached document may be: opening one on Android and
// keeping one offline alike. An endless document sent fast stops at the cap, one that trickles at
// the deadline, a silent server after the inactivity time; the download so far is deleted.
// The process-wide defaults are set once at start from the settings (NetworkSettings).
struct DocumentLimits
{
    // Well above real documents (manuals, drawings, scans of some hundred pages).
    static constexpr qint64 DEFAULT_MAX_BYTES = 200 * 1000 * 1000;
    static constexpr int DEFAULT_INACTIVITY_MS = 60 * 1000;
    // 200 MB in ten minutes is 0.33 MB/s; a document of 20 MB needs 33 kB/s.
    static constexpr int DEFAULT_DEADLINE_MS = 10 * 60 * 1000;

    qint64 maxBytes = DEFAULT_MAX_BYTES;
    int inactivityMs = DEFAULT_INACTIVITY_MS;
    int deadlineMs = DEFAULT_DEADLINE_MS;

    // What a download guard of these limits is given; redirects within the document's origin only.
    TransferGuard::Limits transfer() const;

    static DocumentLimits defaults();
    static void setDefaults(const DocumentLimits &limits);

    bool operator==(const DocumentLimits &o) const
    {
        return maxBytes == o.maxBytes && inactivityMs == o.inactivityMs && deadlineMs == o.deadlineMs;
    }
    bool operator!=(const DocumentLimits &o) const { return !(*this == o); }
};
