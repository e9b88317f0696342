/*
 * Writes a record and the records it refers to as one depth-first run of tagged values behind a
 * header of magic and fingerprint, and builds them again from it. Writer and Reader mirror each
 * other: both number texts and records in the order they first appear, so the blob needs no
 * separate tables, and a change to one side has to be made in the other. typeTable() supplies the
 * type indexes and the fingerprint that guards them. decodeRecord() checks the header before
 * Reader touches the body, and Reader passes a failure up as false with the reason in error.
 */
#include "OfflinePageCodec.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMetaProperty>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"

namespace {

// One byte before every value.
enum Tag : quint8 {
    Absent = 0,
    EmptyString = 1,
    String = 2, // length, UTF-8 bytes; enters the string table
    StringRef = 3, // index into the string table: repeated texts are stored and read once
    Int = 4, // zigzag varint
    False = 5,
    True = 6,
    Double = 7, // 8 bytes, little endian
    NewRecord = 8, // type index, then every field in declared order; enters the record table
    SharedRecord = 9, // index into the record table
    List = 10, // count, then the elements
};

// The fingerprint covers the record types, not the tags or the layout of the values, so a change
// to those needs another MAGIC for blobs already stored to be refused.
const char MAGIC[4] = { 'S', 'K', 'P', '1' };
constexpr int HEADER_SIZE = 4 + 8;

// The field whose getter shows something other than what was sent (a label reduced to plain text)
// is read through its raw property instead.
struct TypeInfo
{
    int index = -1;
    int labelField = -1;
    QMetaProperty rawLabel;
};

struct TypeTable
{
    QList<const RecordType *> types;
    QHash<const RecordType *, TypeInfo> info;
    QByteArray fingerprint;
};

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

const TypeTable &typeTable()
{
    // Built once, on first use, and shared by Writer and Reader. The order of the types matters,
    // since their indexes are written to blobs; they are hashed in that order, so a reordering
    // changes the fingerprint too.
    static const TypeTable table = [] {
        TypeTable t;
        t.types = RecordType::all();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView(MAGIC, 4));
        for (int i = 0; i < t.types.size(); ++i) {
            const RecordType *type = t.types.at(i);
            TypeInfo info;
            info.index = i;
            info.labelField = type->indexOf(u"label");
            if (info.labelField >= 0) {
                // The raw property is looked up on the meta-object of an instance, so one record
                // is made for it and dropped again. Without a rawLabel property the label is
                // treated like the other fields.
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
                // Kind and type name of both the field and its elements are included, so that
                // turning a list of one record type into a list of another also counts as a new
                // contract.
                hash.addData(f.name.toUtf8() + ':' + kindName(f.kind) + ':'
                    + (f.recordType ? f.recordType->name().toUtf8() : QByteArray()) + ':' + kindName(f.elementKind)
                    + ':' + (f.elementType ? f.elementType->name().toUtf8() : QByteArray()) + ';');
            }
            hash.addData(QByteArrayView("}"));
        }
        t.fingerprint = hash.result().left(8);
        return t;
    }();
    return table;
}

// Serves one blob: the string and record tables start empty with it, and an index written to one
// blob means nothing in another.
class Writer
{
public:
    QByteArray out;

    void varint(quint64 v)
    {
        // Seven bits a byte, lowest first, the top bit set while more follow: 300 is written as AC
        // 02.
        while (v >= 0x80) {
            out.append(char(quint8(v) | 0x80));
            v >>= 7;
        }
        out.append(char(v));
    }

    void tag(Tag t) { out.append(char(t)); }

    void string(const QString &s)
    {
        // Null and empty stay apart: a null text reads back as an absent value, an empty one as a
        // text. Neither enters the table, so neither uses up an index.
        if (s.isNull()) {
            tag(Absent);
            return;
        }
        if (s.isEmpty()) {
            tag(EmptyString);
            return;
        }
        const auto it = m_strings.constFind(s);
        if (it != m_strings.constEnd()) {
            tag(StringRef);
            varint(quint64(*it));
            return;
        }
        m_strings.insert(s, int(m_strings.size()));
        const QByteArray utf8 = s.toUtf8();
        tag(String);
        varint(quint64(utf8.size()));
        out.append(utf8);
    }

    void integer(qint64 v)
    {
        tag(Int);
        // Folds the sign into the lowest bit so that small negative numbers stay short: -1 becomes
        // 1, 1 becomes 2, -3 becomes 5.
        varint((quint64(v) << 1) ^ quint64(v >> 63));
    }

    void real(double d)
    {
        if (std::isnan(d)) {
            tag(Absent); // never set
            return;
        }
        tag(Double);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        const quint64 le = qToLittleEndian(bits);
        out.append(reinterpret_cast<const char *>(&le), sizeof le);
    }

    // A record is written in full the first time and by its index afterwards. Identity is the
    // address, so two equal but separate records are both written in full.
    void record(const Record *r)
    {
        if (!r) {
            tag(Absent);
            return;
        }
        const auto seen = m_records.constFind(r);
        if (seen != m_records.constEnd()) {
            // A record inside itself would come back as a cycle of strong references: cut it.
            if (m_open.contains(r))
                tag(Absent);
            else {
                tag(SharedRecord);
                varint(quint64(*seen));
            }
            return;
        }
        const RecordType &type = r->recordType();
        const auto info = typeTable().info.constFind(&type);
        if (info == typeTable().info.constEnd()) {
            tag(Absent); // not a type of the contract
            return;
        }
        // Numbered before its fields are written, so a parent has a lower index than the records
        // first met inside it; Reader::record() takes its slot at the same point.
        m_records.insert(r, int(m_records.size()));
        m_open.insert(r);
        tag(NewRecord);
        varint(quint64(info->index));
        const QVector<FieldInfo> &fields = type.fields();
        for (int i = 0; i < fields.size(); ++i) {
            if (i == info->labelField)
                value(info->rawLabel.read(r));
            else
                value(r->fieldValue(i));
        }
        m_open.remove(r);
    }

    void list(const QVariantList &items)
    {
        tag(List);
        varint(quint64(items.size()));
        for (const QVariant &item : items)
            value(item);
    }

    void value(const QVariant &v)
    {
        if (!v.isValid()) {
            tag(Absent);
            return;
        }
        const QMetaType type = v.metaType();
        if (type == QMetaType::fromType<RecordRef>()) {
            record(v.value<RecordRef>().data());
            return;
        }
        if (type == QMetaType::fromType<QSharedPointer<RecordList>>()) {
            const auto l = v.value<QSharedPointer<RecordList>>();
            if (l)
                list(*l->array());
            else
                tag(Absent);
            return;
        }
        if (type == QMetaType::fromType<PlainArray>()) {
            const auto a = v.value<PlainArray>();
            if (a)
                list(*a);
            else
                tag(Absent);
            return;
        }
        switch (type.id()) {
        case QMetaType::QString:
            string(v.toString());
            return;
        case QMetaType::Bool:
            tag(v.toBool() ? True : False);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // The width is not kept: Reader gives an int for a field declared Int and a qint64 for
            // an untyped one.
            integer(v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            real(v.toDouble());
            return;
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            list(v.toList());
            return;
        default:
            string(v.toString());
            return;
        }
    }

private:
    // Keyed by address without holding a reference, so the records have to stay alive while the
    // Writer is in use; the value is the index that SharedRecord refers to.
    QHash<const Record *, int> m_records;
    QSet<const Record *> m_open;
    QHash<QString, int> m_strings;
};

// Reads the body of one blob from begin to end. Each read checks the bytes left first. After a
// method has returned false the position and the tables are no longer usable, so the callers stop
// at once.
class Reader
{
public:
    Reader(const char *begin, const char *end)
        : m_p(reinterpret_cast<const uchar *>(begin))
        , m_end(reinterpret_cast<const uchar *>(end))
    { }

    QString error;

    bool atEnd() const { return m_p == m_end; }

    // The value of a field or list element of the given kind; false on any damage.
    bool value(FieldKind kind, const RecordType *recordType, int depth, QVariant *out)
    {
        if (m_p == m_end)
            return fail("truncated");
        const quint8 t = *m_p++;
        switch (t) {
        // Absent is accepted for any kind; record() then leaves the field as create() made it.
        case Absent:
            *out = QVariant();
            return true;
        case EmptyString:
        case String:
        case StringRef: {
            if (kind != FieldKind::String && kind != FieldKind::Untyped)
                return fail("text where another kind belongs");
            QString s;
            if (!string(t, &s))
                return false;
            *out = std::move(s);
            return true;
        }
        case Int: {
            if (kind != FieldKind::Int && kind != FieldKind::Untyped)
                return fail("number where another kind belongs");
            quint64 z;
            if (!varint(&z))
                return false;
            // Undoes the zigzag: 5 gives 2 ^ -1, which is -3.
            const qint64 v = qint64(z >> 1) ^ -qint64(z & 1);
            // An Int field holds 32 bits; without this check a larger number would be cut by the
            // conversion to int.
            if (kind == FieldKind::Int && (v < INT_MIN || v > INT_MAX))
                return fail("number out of range");
            *out = kind == FieldKind::Int ? QVariant(int(v)) : QVariant(v);
            return true;
        }
        case False:
        case True:
            if (kind != FieldKind::Bool && kind != FieldKind::Untyped)
                return fail("boolean where another kind belongs");
            *out = t == True;
            return true;
        case Double: {
            if (kind != FieldKind::Double && kind != FieldKind::Untyped)
                return fail("number where another kind belongs");
            if (m_end - m_p < 8)
                return fail("truncated");
            quint64 bits;
            std::memcpy(&bits, m_p, sizeof bits);
            m_p += 8;
            bits = qFromLittleEndian(bits);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            *out = d;
            return true;
        }
        case NewRecord:
        case SharedRecord: {
            if (kind != FieldKind::Record)
                return fail("record where another kind belongs");
            RecordRef r;
            if (!record(t, depth, &r))
                return false;
            // A shared index can point at any finished record, so the type is checked here for
            // both tags. The types have to be identical; a null recordType, as for the root, takes
            // any.
            if (recordType && &r->recordType() != recordType)
                return fail("record of another type");
            *out = QVariant::fromValue(r);
            return true;
        }
        case List:
            return fail("list where a single value belongs");
        default:
            return fail("unknown tag");
        }
    }

    bool record(quint8 t, int depth, RecordRef *out)
    {
        quint64 n;
        if (!varint(&n))
            return false;
        if (t == SharedRecord) {
            if (n >= quint64(m_records.size()))
                return fail("reference to no record");
            // Writer never refers to a record still open, so this is damage; accepting it would
            // make a cycle that reference counting cannot free.
            if (m_open.at(int(n)))
                return fail("record inside itself");
            *out = m_records.at(int(n));
            return true;
        }
        // Bounds the recursion on a damaged blob. Fields and list elements each add one level:
        // records nested directly may reach 128, records nested through lists 64, at depths 0, 2
        // and so on to 126.
        if (depth >= OfflinePageCodec::MAX_DEPTH)
            return fail("nested too deeply");
        const QList<const RecordType *> &types = typeTable().types;
        if (n >= quint64(types.size()))
            return fail("unknown record type");
        const RecordType *type = types.at(int(n));
        RecordRef r = type->create();
        const int slot = int(m_records.size());
        // Entered before its fields are read, to match the numbering of Writer::record(); m_open
        // marks it unfinished until they are all in.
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
            if (!v.isValid())
                continue;
            // A setter may refuse a value by throwing; this is turned into an ordinary failure
            // here, so that the refusal reaches the caller of decodeRecord() as an error text.
            try {
                r->setFieldValue(i, v);
            } catch (const RecordError &) {
                return fail("field " + f.name.toUtf8() + " refused its value");
            }
        }
        m_open[slot] = false;
        *out = std::move(r);
        return true;
    }

    bool list(const FieldInfo &field, int depth, QVariant *out)
    {
        if (m_p == m_end)
            return fail("truncated");
        const quint8 t = *m_p++;
        if (t == Absent) {
            *out = QVariant();
            return true;
        }
        if (t != List)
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
        // count is now at most the number of bytes left, so a damaged count cannot ask for memory
        // out of proportion to the blob.
        array->reserve(qsizetype(count));
        // With Untyped in place of List, the elements may be single values or absent, but neither
        // records nor further lists.
        const FieldKind elementKind = field.elementKind == FieldKind::List ? FieldKind::Untyped : field.elementKind;
        for (quint64 i = 0; i < count; ++i) {
            QVariant v;
            if (!value(elementKind, field.elementType, depth + 1, &v))
                return false;
            array->append(std::move(v));
        }
        *out = QVariant::fromValue(RecordList::wrap(array));
        return true;
    }

private:
    bool fail(const QByteArray &why)
    {
        if (error.isEmpty())
            error = QString::fromUtf8(why);
        return false;
    }

    bool varint(quint64 *out)
    {
        quint64 v = 0;
        // Ten bytes at most, at shifts 0 to 63; a tenth byte that still asks for more ends the
        // read.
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

    bool string(quint8 t, QString *out)
    {
        if (t == EmptyString) {
            *out = QLatin1String("");
            return true;
        }
        quint64 n;
        if (!varint(&n))
            return false;
        if (t == StringRef) {
            if (n >= quint64(m_strings.size()))
                return fail("reference to no text");
            *out = m_strings.at(qsizetype(n));
            return true;
        }
        // The length is compared with the bytes left, not added to m_p, which could overflow. Zero
        // is refused because Writer gives empty texts their own tag.
        if (n == 0 || n > quint64(m_end - m_p))
            return fail("text longer than the data");
        *out = QString::fromUtf8(reinterpret_cast<const char *>(m_p), qsizetype(n));
        m_p += n;
        m_strings.append(*out);
        return true;
    }

    const uchar *m_p;
    const uchar *m_end;
    QList<RecordRef> m_records;
    QList<bool> m_open;
    QList<QString> m_strings;
};

} // namespace

QByteArray OfflinePageCodec::schemaFingerprint()
{
    return typeTable().fingerprint;
}

QByteArray OfflinePageCodec::encodeRecord(const RecordRef &record)
{
    if (!record)
        return QByteArray();
    Writer w;
    w.out.reserve(4096);
    w.out.append(MAGIC, 4);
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
    if (blob.size() < HEADER_SIZE || std::memcmp(blob.constData(), MAGIC, 4) != 0)
        return fail(QStringLiteral("not a stored page"));
    // Compared before the body is read, because the type indexes and the order of fields in it
    // mean nothing under another set of types.
    if (blob.mid(4, 8) != schemaFingerprint())
        return fail(QStringLiteral("stored under another version of the service contract"));
    Reader reader(blob.constData() + HEADER_SIZE, blob.constData() + blob.size());
    QVariant root;
    if (!reader.value(FieldKind::Record, nullptr, 0, &root))
        return fail(QStringLiteral("damaged stored page: %1").arg(reader.error));
    if (!reader.atEnd())
        return fail(QStringLiteral("damaged stored page: data after its end"));
    // Null when the root of the blob is Absent, which value() accepts like any other absent value.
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
    QSharedPointer<Tree> tree = qSharedPointerObjectCast<Tree>(record);
    if (!tree && error)
        *error = QStringLiteral("the stored record is a %1, not a page").arg(record->recordType().name());
    return tree;
}
