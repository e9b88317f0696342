/*
 * Turns a record and all it holds into one blob and back, putting a header around the work of
 * OfflinePageWriter and OfflinePageReader. The header is checked before a single value is read,
 * because the values carry no field names and make sense only under the same fingerprint. The page
 * functions wrap the record functions and add the check that the root is a Tree.
 */
#include "OfflinePageCodec.h"

#include <cstring>

#include "services/offline/OfflinePageFormat.h"
#include "services/offline/OfflinePageReader.h"
#include "services/offline/OfflinePageWriter.h"
#include "services/valueObjects/Tree.h"

QByteArray OfflinePageCodec::schemaFingerprint()
{
    return OfflinePageFormat::table().fingerprint;
}

QByteArray OfflinePageCodec::encodeRecord(const RecordRef &record)
{
    if (!record)
        return QByteArray();
    OfflinePageWriter w;
    w.out.reserve(4096);
    // MAGIC has no terminating zero, so its length must be given.
    w.out.append(OfflinePageFormat::MAGIC, 4);
    w.out.append(schemaFingerprint());
    w.record(record.data());
    return w.out;
}

RecordRef OfflinePageCodec::decodeRecord(const QByteArray &blob, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return RecordRef();
    };
    // The size is checked first, so that the comparison and the fingerprint at bytes 4 to 11 lie
    // within the blob.
    if (blob.size() < OfflinePageFormat::HEADER_SIZE || std::memcmp(blob.constData(), OfflinePageFormat::MAGIC, 4) != 0)
        return fail(QStringLiteral("not a stored page"));
    if (blob.mid(4, 8) != schemaFingerprint())
        return fail(QStringLiteral("stored under another version of the service contract"));
    OfflinePageReader reader(blob.constData() + OfflinePageFormat::HEADER_SIZE, blob.constData() + blob.size());
    QVariant root;
    // No record type is asked for, so the root may be of any type.
    if (!reader.value(FieldKind::Record, nullptr, 0, &root))
        return fail(QStringLiteral("damaged stored page: %1").arg(reader.error));
    if (!reader.atEnd())
        return fail(QStringLiteral("damaged stored page: data after its end"));
    // An Absent tag reads without error but leaves root invalid: the header followed by a single 0
    // byte ends here.
    const RecordRef record = root.value<RecordRef>();
    if (!record)
        return fail(QStringLiteral("empty stored page"));
    return record;
}

QByteArray OfflinePageCodec::encode(const QSharedPointer<Tree> &tree)
{
    return tree ? encodeRecord(tree) : QByteArray();
}

QSharedPointer<Tree> OfflinePageCodec::decode(const QByteArray &blob, QString *error)
{
    const RecordRef record = decodeRecord(blob, error);
    if (!record)
        return {};
    // The cast gives null for a record that is not a Tree.
    QSharedPointer<Tree> tree = qSharedPointerObjectCast<Tree>(record);
    if (!tree && error)
        *error = QStringLiteral("the stored record is a %1, not a page").arg(record->recordType().name());
    return tree;
}
