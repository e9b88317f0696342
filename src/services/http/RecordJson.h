#pragma once

#include <QByteArray>
#include <QVariant>

// Decoded values as JSON text: records as objects with their fields under the service's names in
// declared order (absent fields left out), lists as arrays, plain values as they are. A record
// whose label getter shows plain text (Treenode, Bullet) gives both "label" (as sent) and
// "displayLabel" (as shown).
class RecordJson
{
public:
    // Output beyond 64 MB is given up: *tooLarge is set and the result is empty. So is output of
    // more than a million records, a shared record counted wherever it is reached (weighed before
    // anything is written, in time linear in the distinct records), and records that hold
    // themselves.
    static QByteArray write(const QVariant &value, int indent = 2, bool *tooLarge = nullptr);
};
