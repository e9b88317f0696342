#include "RecordJson.h"

#include <QLocale>
#include <QMetaProperty>
#include <QVector>

#include <cmath>
#include <unordered_map>
#include <utility>

#include "services/http/json/JsonOut.h"
#include "services/http/json/JsonString.h"
#include "services/http/json/RecordCounts.h"
#include "services/http/json/RecordValueTypes.h"
#include "services/http/json/WrittenRecords.h"
#include "services/valueObjects/FieldVisitor.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

// The walk over the values stays in this unit, beside its entry points, where the compiler sees
// every call of its helpers (with the writer in a unit of its own, output came 2 to 4 % slower).
namespace {

// Decoded values written as JSON (RecordJson): records as objects through their field visitors,
// lists as arrays, plain values as they are; and the budgets that bound what it writes.
class RecordJsonWriter : public FieldVisitor
{
public:
    static constexpr qsizetype MAX_OUTPUT = 64 * 1024 * 1024;
    // Twice the records a reply may bring (SoapReplyDecoder::MAX_RECORDS): room for the element
    // styles and other records that many records of a page share.
    static constexpr qint64 MAX_WRITTEN_RECORDS = 400000;
    // Output that comes to this many records notes the records it writes, and the first one it
    // writes a second time (records are shared) has the output weighed (WrittenRecords), once:
    // beyond what a usual page writes (the 300-column page: 19,000), and soon enough that shared
    // records are refused before much is written. A tree, however large, is never weighed: the
    // weighing cost as much as a quarter of writing a page of 75,000 records.
    static constexpr qint64 WEIGH_AFTER_RECORDS = 50000;
    // Records and lists inside each other: a reply nests 128 levels at most, so only records that
    // hold themselves come this deep.
    static constexpr int MAX_NESTING = 256;

    explicit RecordJsonWriter(int indent)
        : m_out(indent)
    { }

    // An absent value is written as null (in a list, where it keeps its place).
    void value(const QVariant &v) { value(v, v.userType()); }
    void value(const QVariant &v, int type);

    bool tooLarge() const { return m_tooLarge; }
    // The value being written, for the weighing.
    void setRoot(const QVariant *root) { m_root = root; }
    QList<QByteArray> take() { return m_out.take(); }

private:
    // What a record type's objects look like, worked out once per type: the keys as JSON, and
    // for a record whose label getter shows plain text, where "label" stands.
    struct Layout
    {
        QVector<QByteArray> keys;
        int label = -1;
        QByteArray displayLabel;
    };

    struct Nested
    {
        int &depth;
        explicit Nested(int &d)
            : depth(++d)
        { }
        ~Nested() { --depth; }
    };

    void record(const Record *r);

    // The fields of the record being written, as the record stores them.
    void string(int index, const QString &value) override;
    void integer(int index, int value) override;
    void boolean(int index, bool value) override;
    void number(int index, double value) override;
    void untyped(int index, const QVariant &value) override;
    void record(int index, const Record *value) override;
    void list(int index, const RecordList *value) override;

    void member(const QByteArray &key, const QVariant &v);
    void array(const QVariantList &items);
    const Layout &layoutOf(const Record &r);

    JsonOut m_out;
    std::unordered_map<const RecordType *, Layout> m_layouts; // node-based: references stay valid
    const RecordType *m_lastType = nullptr;
    const Layout *m_lastLayout = nullptr;
    const Record *m_record = nullptr; // the record whose fields are being written
    const Layout *m_layout = nullptr;
    bool m_tooLarge = false;
    qint64 m_records = 0;
    int m_depth = 0;
    const QVariant *m_root = nullptr;
    RecordCounts m_written; // from WEIGH_AFTER_RECORDS on, until the weighing
    bool m_weighed = false;
};

void RecordJsonWriter::value(const QVariant &v, int type)
{
    if (RecordValueTypes::isAbsent(v, type))
        return m_out.raw("null");
    const RecordValueTypes &i = RecordValueTypes::ids();
    if (type == QMetaType::QString)
        return m_out.string(*static_cast<const QString *>(v.constData()));
    if (type == i.record)
        return record(static_cast<const RecordRef *>(v.constData())->data());
    if (type == i.list)
        return array(*(*static_cast<const QSharedPointer<RecordList> *>(v.constData()))->array());
    if (type == i.array)
        return array(**static_cast<const PlainArray *>(v.constData()));
    switch (type) {
    case QMetaType::Bool:
        return m_out.raw(v.toBool() ? "true" : "false");
    case QMetaType::Int:
        return m_out.integer(*static_cast<const int *>(v.constData()));
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return m_out.integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return m_out.raw(QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
    case QMetaType::QVariantList:
        return array(*static_cast<const QVariantList *>(v.constData()));
    case QMetaType::QStringList:
        return array(v.toList());
    default:
        return m_out.string(v.toString());
    }
}

void RecordJsonWriter::record(const Record *r)
{
    // A record is written wherever it stands: records that a reply's references share can
    // make a small reply a huge tree of paths (a diamond of 40 levels: 41 records, 2^40
    // paths), and records that hold themselves an endless one. The budgets end both: the
    // weighing at the first record written twice after WEIGH_AFTER_RECORDS, the depth at once.
    if (++m_records >= WEIGH_AFTER_RECORDS && m_root && !m_weighed) {
        bool made = false;
        m_written.at(r, &made);
        if (!made) {
            m_weighed = true;
            const qint64 all = WrittenRecords(MAX_WRITTEN_RECORDS).of(*m_root);
            m_tooLarge = all < 0 || all > MAX_WRITTEN_RECORDS;
        }
    }
    if (m_tooLarge || m_out.size() > MAX_OUTPUT || m_records > MAX_WRITTEN_RECORDS || m_depth >= MAX_NESTING) {
        m_tooLarge = true;
        return m_out.raw("null");
    }
    const Nested nested(m_depth);
    m_out.beginObject();
    const Record *outerRecord = std::exchange(m_record, r);
    const Layout *outerLayout = std::exchange(m_layout, &layoutOf(*r));
    r->visitFields(*this);
    m_record = outerRecord;
    m_layout = outerLayout;
    m_out.end('}');
}

void RecordJsonWriter::string(int index, const QString &value)
{
    if (!value.isNull()) {
        m_out.key(m_layout->keys.at(index));
        m_out.string(value);
    }
    // The label as the screens show it, beside the text the server sent.
    if (index == m_layout->label)
        member(m_layout->displayLabel, m_record->fieldValue(index));
}

void RecordJsonWriter::integer(int index, int value)
{
    m_out.key(m_layout->keys.at(index));
    m_out.integer(value);
}

void RecordJsonWriter::boolean(int index, bool value)
{
    m_out.key(m_layout->keys.at(index));
    m_out.raw(value ? "true" : "false");
}

void RecordJsonWriter::number(int index, double value)
{
    if (!std::isfinite(value)) // NaN is a field never set; JSON has no infinities
        return;
    m_out.key(m_layout->keys.at(index));
    m_out.raw(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void RecordJsonWriter::untyped(int index, const QVariant &value)
{
    member(m_layout->keys.at(index), value);
}

void RecordJsonWriter::record(int index, const Record *value)
{
    if (!value)
        return;
    m_out.key(m_layout->keys.at(index));
    record(value);
}

void RecordJsonWriter::list(int index, const RecordList *value)
{
    if (!value)
        return;
    m_out.key(m_layout->keys.at(index));
    array(*value->array());
}

void RecordJsonWriter::member(const QByteArray &key, const QVariant &v)
{
    const int type = v.userType();
    if (RecordValueTypes::isAbsent(v, type))
        return;
    m_out.key(key);
    value(v, type);
}

void RecordJsonWriter::array(const QVariantList &items)
{
    if (m_depth >= MAX_NESTING) {
        m_tooLarge = true;
        return m_out.raw("null");
    }
    const Nested nested(m_depth);
    m_out.beginArray();
    for (const QVariant &item : items) {
        if (m_tooLarge)
            break;
        value(item);
    }
    m_out.end(']');
}

const RecordJsonWriter::Layout &RecordJsonWriter::layoutOf(const Record &r)
{
    const RecordType *type = &r.recordType();
    if (type == m_lastType)
        return *m_lastLayout;
    auto it = m_layouts.find(type);
    if (it == m_layouts.end()) {
        Layout layout;
        for (const FieldInfo &f : type->fields())
            layout.keys.append(JsonString::quoted(f.name));
        if (r.metaObject()->indexOfProperty("rawLabel") >= 0) {
            layout.label = type->indexOf(u"label");
            layout.displayLabel = JsonString::quoted(u"displayLabel");
        }
        it = m_layouts.emplace(type, std::move(layout)).first;
    }
    m_lastType = type;
    m_lastLayout = &it->second;
    return it->second;
}

} // namespace

QList<QByteArray> RecordJson::writePieces(const QVariant &value, int indent, bool *tooLarge)
{
    RecordJsonWriter w(indent);
    w.setRoot(&value);
    w.value(value);
    if (tooLarge)
        *tooLarge = w.tooLarge();
    return w.tooLarge() ? QList<QByteArray>() : w.take();
}

QByteArray RecordJson::write(const QVariant &value, int indent, bool *tooLarge)
{
    QList<QByteArray> pieces = writePieces(value, indent, tooLarge);
    if (pieces.size() <= 1)
        return pieces.isEmpty() ? QByteArray() : std::move(pieces.first());
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    QByteArray whole;
    whole.reserve(size);
    for (QByteArray &piece : pieces) {
        whole.append(piece);
        piece = QByteArray();
    }
    return whole;
}

QByteArray RecordJson::escapeControls(QByteArray json)
{
    return JsonString::escapeControls(std::move(json));
}
