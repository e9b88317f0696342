#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include "services/valueObjects/Record.h"

class Tree;

// A decoded page in the compact binary form the offline store keeps. Reading it back assigns every
// field through the record's setter, as the reply decoder does (so element styles register
// themselves again), but without parsing XML: it is several times faster than decoding the page
// from the wire, and a fraction of the reply's size.
//
// Labels are kept as the server sent them (rawLabel), not as their getters show them. Records
// shared within a page are written once and shared again when read. Every blob starts with a
// fingerprint of the record types' fields, so a blob written under another contract is refused
// rather than misread. Reading is bounded by the blob's size and a nesting depth; a damaged blob
// gives an error, never a crash.
class OfflinePageCodec
{
public:
    static constexpr int MAX_DEPTH = 128;

    // Empty when tree is null.
    static QByteArray encode(const QSharedPointer<Tree> &tree);
    // Null (and *error set) when the blob is damaged, written under another contract, or not a page.
    static QSharedPointer<Tree> decode(const QByteArray &blob, QString *error = nullptr);

    // Any record, for tests and tools; decodeRecord also accepts a record of any type.
    static QByteArray encodeRecord(const RecordRef &record);
    static RecordRef decodeRecord(const QByteArray &blob, QString *error = nullptr);

    // 8 bytes naming the record types and their fields in declared order.
    static QByteArray schemaFingerprint();
};
