/*
 * Reads a stored record back from a range of bytes, moving m_p towards m_end. value() takes a tag
 * and hands on by its kind; record() creates the record and fills its fields through value() and
 * list(), which lead back to record() for nested ones. Texts and records enter their tables in the
 * order they are met, and later references are indexes into these, so nothing may be skipped or
 * read twice. After a false the position is not restored and reading must stop; error holds the
 * reason.
 */
#include "OfflinePageReader.h"

#include <QtEndian>

#include <climits>
#include <cstring>

#include "services/offline/OfflinePageCodec.h"
#include "services/offline/OfflinePageFormat.h"
#include "services/valueObjects/RecordError.h"
#include "services/valueObjects/RecordList.h"

using Format = OfflinePageFormat;

// The bytes are not copied, so they must outlive the reader.
OfflinePageReader::OfflinePageReader(const char *begin, const char *end)
    : m_p(reinterpret_cast<const uchar *>(begin))
    , m_end(reinterpret_cast<const uchar *>(end))
{ }

// kind is what the field declares, and a tag that does not fit it is refused. Untyped takes texts,
// numbers and booleans but no records; Absent fits every kind and gives an invalid QVariant.
bool OfflinePageReader::value(FieldKind kind, const RecordType *recordType, int depth, QVariant *out)
{
    if (m_p == m_end)
        return fail("truncated");
    const quint8 t = *m_p++;
    switch (t) {
    case Format::Absent:
        *out = QVariant();
        return true;
    case Format::EmptyString:
    case Format::String:
    case Format::StringRef: {
        if (kind != FieldKind::String && kind != FieldKind::Untyped)
            return fail("text where another kind belongs");
        QString s;
        if (!string(t, &s))
            return false;
        *out = std::move(s);
        return true;
    }
    case Format::Int: {
        if (kind != FieldKind::Int && kind != FieldKind::Untyped)
            return fail("number where another kind belongs");
        quint64 z;
        if (!varint(&z))
            return false;
        // Zigzag puts the sign in the lowest bit: 4 gives 2, and 5 gives 2 ^ -1 = -3.
        const qint64 v = qint64(z >> 1) ^ -qint64(z & 1);
        // An Int field must fit an int; an Untyped number stays 64 bits wide, however small.
        if (kind == FieldKind::Int && (v < INT_MIN || v > INT_MAX))
            return fail("number out of range");
        *out = kind == FieldKind::Int ? QVariant(int(v)) : QVariant(v);
        return true;
    }
    case Format::False:
    case Format::True:
        if (kind != FieldKind::Bool && kind != FieldKind::Untyped)
            return fail("boolean where another kind belongs");
        *out = t == Format::True;
        return true;
    case Format::Double: {
        if (kind != FieldKind::Double && kind != FieldKind::Untyped)
            return fail("number where another kind belongs");
        if (m_end - m_p < 8)
            return fail("truncated");
        quint64 bits;
        // The eight bytes may lie at any address, so they are copied rather than read through a
        // pointer cast.
        std::memcpy(&bits, m_p, sizeof bits);
        m_p += 8;
        bits = qFromLittleEndian(bits);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        *out = d;
        return true;
    }
    case Format::NewRecord:
    case Format::SharedRecord: {
        if (kind != FieldKind::Record)
            return fail("record where another kind belongs");
        RecordRef r;
        if (!record(t, depth, &r))
            return false;
        // Also checked for shared records, as a reference may name a record of any type read so
        // far.
        if (recordType && &r->recordType() != recordType)
            return fail("record of another type");
        *out = QVariant::fromValue(r);
        return true;
    }
    case Format::List:
        return fail("list where a single value belongs");
    default:
        return fail("unknown tag");
    }
}

bool OfflinePageReader::record(quint8 t, int depth, RecordRef *out)
{
    // For SharedRecord this is an index into the records read so far, for NewRecord the index of a
    // type.
    quint64 n;
    if (!varint(&n))
        return false;
    if (t == Format::SharedRecord) {
        if (n >= quint64(m_records.size()))
            return fail("reference to no record");
        // A record still being filled may not be referred to: it would hold itself, and a ring of
        // shared pointers is never freed.
        if (m_open.at(int(n)))
            return fail("record inside itself");
        *out = m_records.at(int(n));
        return true;
    }
    // The root is at depth 0 and each record or list adds one. Records nested directly may go 128
    // deep, those nested through lists 64, as each then takes two levels.
    if (depth >= OfflinePageCodec::MAX_DEPTH)
        return fail("nested too deeply");
    const QList<const RecordType *> &types = OfflinePageFormat::table().types;
    if (n >= quint64(types.size()))
        return fail("unknown record type");
    const RecordType *type = types.at(int(n));
    RecordRef r = type->create();
    const int slot = int(m_records.size());
    // Entered before its fields are read, so a record has a lower index than the new records
    // inside it: the root is 0, the first one within it 1.
    m_records.append(r);
    m_open.append(true);
    const QVector<FieldInfo> &fields = type->fields();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldInfo &f = fields.at(i);
        QVariant v;
        if (f.kind == FieldKind::List) {
            if (!list(f, depth + 1, &v))
                return false;
        } else if (!value(f.kind, f.recordType, depth + 1, &v)) {
            return false;
        }
        // An absent field keeps what create() gave it.
        if (!v.isValid())
            continue;
        try {
            // A setter may refuse a value by throwing; caught here, it becomes a failed read like
            // any other.
            r->setFieldValue(i, v);
        } catch (const RecordError &) {
            return fail("field " + f.name.toUtf8() + " refused its value");
        }
    }
    // Complete now, so later references to it are allowed.
    m_open[slot] = false;
    *out = std::move(r);
    return true;
}

bool OfflinePageReader::list(const FieldInfo &field, int depth, QVariant *out)
{
    if (m_p == m_end)
        return fail("truncated");
    const quint8 t = *m_p++;
    if (t == Format::Absent) {
        *out = QVariant();
        return true;
    }
    if (t != Format::List)
        return fail("single value where a list belongs");
    if (depth >= OfflinePageCodec::MAX_DEPTH)
        return fail("nested too deeply");
    quint64 count;
    if (!varint(&count))
        return false;
    // Every element takes at least one byte.
    if (count > quint64(m_end - m_p))
        return fail("list longer than the data");
    PlainArray array = PlainArray::create();
    // The check above bounds this allocation: with 10 bytes left, a count of 11 has already been
    // refused.
    array->reserve(qsizetype(count));
    // value() accepts nothing but Absent for the kind List, so such elements are read as Untyped;
    // a list within the list is still refused.
    const FieldKind elementKind = field.elementKind == FieldKind::List ? FieldKind::Untyped : field.elementKind;
    for (quint64 i = 0; i < count; ++i) {
        QVariant v;
        if (!value(elementKind, field.elementType, depth + 1, &v))
            return false;
        // Absent elements are appended too, as invalid values, so the others keep their positions.
        array->append(std::move(v));
    }
    *out = QVariant::fromValue(RecordList::wrap(array));
    return true;
}

bool OfflinePageReader::fail(const QByteArray &why)
{
    // The first reason is kept. The result is always false, so that callers can return it
    // directly.
    if (error.isEmpty())
        error = QString::fromUtf8(why);
    return false;
}

// Seven bits a byte, lowest first, the high bit saying that more follow: AC 02 is 44 + (2 << 7) =
// 300. Ten bytes are the most it takes.
bool OfflinePageReader::varint(quint64 *out)
{
    quint64 v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (m_p == m_end)
            return fail("truncated");
        const quint8 b = *m_p++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            *out = v;
            return true;
        }
    }
    return fail("number too long");
}

bool OfflinePageReader::string(quint8 t, QString *out)
{
    // Empty but not null, unlike an absent text. It does not enter the string table.
    if (t == Format::EmptyString) {
        *out = QLatin1String("");
        return true;
    }
    quint64 n;
    if (!varint(&n))
        return false;
    if (t == Format::StringRef) {
        if (n >= quint64(m_strings.size()))
            return fail("reference to no text");
        *out = m_strings.at(qsizetype(n));
        return true;
    }
    // An empty text has its own tag, so length 0 is refused. The length is compared with the bytes
    // left before m_p moves, which keeps m_p from passing m_end.
    if (n == 0 || n > quint64(m_end - m_p))
        return fail("text longer than the data");
    *out = QString::fromUtf8(reinterpret_cast<const char *>(m_p), qsizetype(n));
    m_p += n;
    // Only texts spelled out here get an index: after "a", an empty text and "b", the index of "b"
    // is 1.
    m_strings.append(*out);
    return true;
}
