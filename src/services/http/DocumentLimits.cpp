/*
 * Holds the process-wide download limits and turns a set of them into those of a transfer guard.
 */
#include "DocumentLimits.h"

namespace {
// Copied in and out, so a later setDefaults() leaves limits already fetched unchanged.
DocumentLimits processDefaults;
}

TransferGuard::Limits DocumentLimits::transfer() const
{
    TransferGuard::Limits limits;
    limits.maxBytes = maxBytes;
    limits.inactivityMs = inactivityMs;
    limits.deadlineMs = deadlineMs;
    limits.redirects = TransferGuard::Redirects::SameOrigin;
    return limits;
}

DocumentLimits DocumentLimits::defaults()
{
    return processDefaults;
}

void DocumentLimits::setDefaults(const DocumentLimits &limits)
{
    processDefaults = limits;
}
