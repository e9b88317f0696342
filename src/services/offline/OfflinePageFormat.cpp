/*
 * Builds the one table by which stored pages are written and read: each record type's index, how
 * its label is read, and a fingerprint of the whole contract. Indexes are positions in
 * RecordType::all(), so the order of that list is part of the stored form and goes into the
 * fingerprint with the fields.
 */
#include "OfflinePageFormat.h"

#include <QCryptographicHash>
#include <QSharedPointer>

#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordType.h"

namespace {

// These letters are hashed into the fingerprint: changing one that is in use makes pages already
// stored unreadable.
const char *kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String:
        return "s";
    case FieldKind::Int:
        return "i";
    case FieldKind::Bool:
        return "b";
    case FieldKind::Double:
        return "d";
    case FieldKind::Untyped:
        return "u";
    case FieldKind::Record:
        return "r";
    case FieldKind::List:
        return "l";
    }
    return "?";
}

} // namespace

const OfflinePageFormat::Table &OfflinePageFormat::table()
{
    static const Table table = [] {
        Table t;
        t.types = RecordType::all();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView(MAGIC, 4));
        for (int i = 0; i < t.types.size(); ++i) {
            const RecordType *type = t.types.at(i);
            TypeInfo info;
            info.index = i;
            info.labelField = type->indexOf(u"label");
            if (info.labelField >= 0) {
                // The property is looked up on a live record's meta object, so one is made for it.
                // Without a rawLabel, labelField goes back to -1 and the label counts as an
                // ordinary field.
                const QSharedPointer<Record> sample = type->create();
                const int raw = sample->metaObject()->indexOfProperty("rawLabel");
                if (raw >= 0)
                    info.rawLabel = sample->metaObject()->property(raw);
                else
                    info.labelField = -1;
            }
            t.info.insert(type, info);
            hash.addData(type->name().toUtf8() + '{');
            for (const FieldInfo &f : type->fields()) {
                // A string field "title" with no record type begins "title:s::". Fields are hashed
                // in declared order, since a stored record holds its values in that order and
                // without names.
                hash.addData(f.name.toUtf8() + ':' + kindName(f.kind) + ':'
                    + (f.recordType ? f.recordType->name().toUtf8() : QByteArray()) + ':' + kindName(f.elementKind)
                    + ':' + (f.elementType ? f.elementType->name().toUtf8() : QByteArray()) + ';');
            }
            hash.addData(QByteArrayView("}"));
        }
        // HEADER_SIZE and the codec's comparison both count on exactly 8 bytes.
        t.fingerprint = hash.result().left(8);
        return t;
    }();
    return table;
}
