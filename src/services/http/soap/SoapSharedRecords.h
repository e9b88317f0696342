#pragma once

#include <QHash>

#include "services/http/soap/XmlTree.h"
#include "services/valueObjects/Record.h"

// Records of plain values that come again within one reply, made once: a page's every bullet line
// names its owner, and a server that writes no references (PHP's SoapServer) sends the same owner
// ten thousand times, each of which was a record of its own (a QObject and its private part, a
// third of the page's records). A record is shared where it is a field of another record, all
// its fields are texts, numbers and flags, and its element's bytes are those of one decoded
// before (SoapReplyCursor::contentHash and sameContent); the same record under several parents is what an href
// reference makes too, and nothing changes a decoded record. Items of lists are left alone
// (styles register themselves one by one).
class SoapSharedRecords
{
public:
    // Distinct records kept for sharing; beyond that, records are made as they come.
    static constexpr int MAX_KEPT = 4096;

    struct Kept
    {
        const RecordType *type = nullptr;
        XmlNode element; // the element it was decoded from
        RecordRef record;
    };

    // Whether records of `type` may be shared.
    bool shareable(const RecordType *type);
    // The record kept under a content hash (SoapReplyCursor::contentHash), or null.
    const Kept *find(size_t hash) const;
    void keep(size_t hash, const Kept &kept);

private:
    QHash<const RecordType *, bool> m_shareable;
    QHash<size_t, Kept> m_kept;
};
