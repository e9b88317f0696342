#include "RecordJson.h"

#include <QLocale>
#include <QMetaProperty>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "services/valueObjects/FieldVisitor.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

constexpr qsizetype MAX_OUTPUT = 64 * 1024 * 1024;
// Twice the records a reply may bring (SoapReplyDecoder::MAX_RECORDS): room for the element
// styles and other records that many records of a page share.
constexpr qint64 MAX_WRITTEN_RECORDS = 400000;
// Output that comes to this many records notes the records it writes, and the first one it writes
// a second time (records are shared) has the output weighed (WrittenRecords), once: beyond what a
// usual page writes (the 300-column page: 19,000), and soon enough that shared records are
// refused before much is written. A tree, however large, is never weighed: the weighing cost as
// much as a quarter of writing a page of 75,000 records.
constexpr qint64 WEIGH_AFTER_RECORDS = 50000;
// Records and lists inside each other: a reply nests 128 levels at most, so only records that
// hold themselves come this deep.
constexpr int MAX_NESTING = 256;

// A string as a JSON string literal, in one pass from UTF-16: quotes, backslashes and control
// characters escaped (the short escapes where JSON has them), the rest as UTF-8; a lone surrogate becomes
// U+FFFD, so that no invalid text reaches the output.
// `o` has room for 6 bytes per unit and the quotes (the longest form of a unit is \u001F);
// returns the end of what was written.
char *jsonString(QStringView s, char *o)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    *o++ = '"';
    const char16_t *p = s.utf16();
    const char16_t *end = p + s.size();
    while (p < end) {
#if defined(__SSE2__)
        // Eight units at a time while they are printable ASCII that needs no escape: most text.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // As signed 16-bit numbers, units from 0x8000 are negative: below 0x20 as well.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E))),
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
            if (_mm_movemask_epi8(special))
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(v, v));
            o += 8;
            p += 8;
        }
        if (p == end)
            break;
#endif
        char32_t c = *p++;
        // DEL and the C1 controls escaped as well: a terminal takes U+009B for the start of a
        // control sequence as it takes ESC [.
        if (c < 0xA0) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                *o++ = char(c);
                continue;
            }
            *o++ = '\\';
            switch (c) {
            case '"':
                *o++ = '"';
                break;
            case '\\':
                *o++ = '\\';
                break;
            case '\b':
                *o++ = 'b';
                break;
            case '\f':
                *o++ = 'f';
                break;
            case '\n':
                *o++ = 'n';
                break;
            case '\r':
                *o++ = 'r';
                break;
            case '\t':
                *o++ = 't';
                break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = HEX[c >> 4];
                *o++ = HEX[c & 0xF];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else
                c = 0xFFFD;
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (c & 0x3F));
    }
    *o++ = '"';
    return o;
}

QByteArray jsonString(QStringView s)
{
    QByteArray out(s.size() * 6 + 2, Qt::Uninitialized);
    out.truncate(jsonString(s, out.data()) - out.data());
    return out;
}

// The meta-type ids of the container values, looked up once.
struct TypeIds
{
    int record = qMetaTypeId<RecordRef>();
    int list = qMetaTypeId<QSharedPointer<RecordList>>();
    int array = qMetaTypeId<PlainArray>();
};
const TypeIds &ids()
{
    static const TypeIds i;
    return i;
}

// A value that a record leaves out: never set, or (doubles) not a finite number.
bool isAbsent(const QVariant &v, int type)
{
    const TypeIds &i = ids();
    if (type == QMetaType::QString)
        return static_cast<const QString *>(v.constData())->isNull();
    if (type == i.record)
        return !*static_cast<const RecordRef *>(v.constData());
    if (type == i.list)
        return !*static_cast<const QSharedPointer<RecordList> *>(v.constData());
    if (type == i.array)
        return !*static_cast<const PlainArray *>(v.constData());
    if (type == QMetaType::Double || type == QMetaType::Float)
        return !std::isfinite(v.toDouble()); // NaN is a field never set; JSON has no infinities
    return type == QMetaType::UnknownType;
}

// What WrittenRecords knows of each record it met: open (its children being counted) or its count;
// and the records the writer wrote.
// One flat table, probed in place: a node-based map took an allocation per record and cost large
// output a fifth of its time.
class RecordCounts
{
public:
    static constexpr qint64 OPEN = -1;

    // The entry of r, made (with `made` set) when r is new.
    qint64 &at(const Record *r, bool *made)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        size_t i = slot(r);
        while (m_slots[i].record && m_slots[i].record != r)
            i = (i + 1) & (m_slots.size() - 1);
        *made = !m_slots[i].record;
        if (*made) {
            m_slots[i] = { r, OPEN };
            ++m_used;
        }
        return m_slots[i].count;
    }
    // r's count, OPEN, or nothing when r was never met.
    std::optional<qint64> find(const Record *r) const
    {
        if (m_slots.empty())
            return std::nullopt;
        for (size_t i = slot(r); m_slots[i].record; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].record == r)
                return m_slots[i].count;
        }
        return std::nullopt;
    }

private:
    struct Slot
    {
        const Record *record = nullptr;
        qint64 count = 0;
    };
    size_t slot(const Record *r) const
    {
        // Records are aligned heap blocks: the low bits say nothing, the multiplication spreads the rest.
        return size_t((quintptr(r) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_slots.size() - 1);
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(1024, m_slots.size() * 2)));
        for (const Slot &s : old) {
            if (!s.record)
                continue;
            size_t i = slot(s.record);
            while (m_slots[i].record)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // a power of two, at most half full
    size_t m_used = 0;
};

// How many records the output would hold. A record is written out wherever it is reached, so
// the records that a reply's references share can make a small reply a huge tree of paths (a
// diamond of 40 levels: 41 records, 2^40 paths) or, holding themselves, an endless one. Counted
// over the distinct records, each once (remembered), without recursion: as long as there are
// distinct records, whatever the output would be.
class WrittenRecords : private FieldVisitor
{
public:
    explicit WrittenRecords(qint64 limit)
        : m_limit(limit)
    { }

    // At most limit + 1; -1 when a record holds itself.
    qint64 of(const QVariant &value)
    {
        gather(value, 0);
        qint64 total = 0;
        const std::vector<const Record *> roots = std::exchange(m_children, {});
        for (const Record *r : roots) {
            const qint64 n = count(r);
            if (n < 0 || m_cycle)
                return -1;
            total = capped(total + n);
        }
        return m_cycle ? -1 : total;
    }

private:
    struct Frame
    {
        const Record *record;
        size_t begin; // its children in m_children
        size_t next;
        size_t end;
        qint64 sum;
    };

    qint64 capped(qint64 n) const { return std::min(n, m_limit + 1); }

    qint64 count(const Record *root)
    {
        if (const std::optional<qint64> done = m_counts.find(root))
            return *done == RecordCounts::OPEN ? -1 : *done;
        std::vector<Frame> stack;
        enter(root, stack);
        while (!stack.empty()) {
            Frame &top = stack.back();
            if (top.next < top.end) {
                const Record *child = m_children[top.next++];
                bool made = false;
                const qint64 known = m_counts.at(child, &made);
                if (made)
                    enter(child, stack); // `top` is not used after this
                else if (known == RecordCounts::OPEN)
                    return -1;
                else
                    top.sum = capped(top.sum + known);
                continue;
            }
            const Frame finished = top;
            stack.pop_back();
            m_children.resize(finished.begin);
            bool made = false;
            m_counts.at(finished.record, &made) = finished.sum;
            if (!stack.empty())
                stack.back().sum = capped(stack.back().sum + finished.sum);
        }
        return *m_counts.find(root);
    }

    // r is in the table as open.
    void enter(const Record *r, std::vector<Frame> &stack)
    {
        bool made = false;
        m_counts.at(r, &made);
        const size_t begin = m_children.size();
        r->visitFields(*this);
        stack.push_back(Frame { r, begin, begin, m_children.size(), 1 });
    }

    // The records a value holds, through lists of any nesting.
    void gather(const QVariant &v, int depth)
    {
        const TypeIds &i = ids();
        const int type = v.userType();
        if (type == i.record) {
            if (const Record *r = static_cast<const RecordRef *>(v.constData())->data())
                m_children.push_back(r);
        } else if (type == i.list) {
            if (const RecordList *l = static_cast<const QSharedPointer<RecordList> *>(v.constData())->data())
                gather(*l->array(), depth);
        } else if (type == i.array) {
            if (const QVariantList *a = static_cast<const PlainArray *>(v.constData())->data())
                gather(*a, depth);
        } else if (type == QMetaType::QVariantList) {
            gather(*static_cast<const QVariantList *>(v.constData()), depth);
        }
    }
    void gather(const QVariantList &items, int depth)
    {
        // Lists inside lists only by a shared array that holds itself come this deep.
        if (depth >= MAX_LIST_NESTING) {
            m_cycle = true;
            return;
        }
        for (const QVariant &item : items)
            gather(item, depth + 1);
    }

    void string(int, const QString &) override { }
    void integer(int, int) override { }
    void boolean(int, bool) override { }
    void number(int, double) override { }
    void untyped(int, const QVariant &value) override { gather(value, 0); }
    void record(int, const Record *value) override
    {
        if (value)
            m_children.push_back(value);
    }
    void list(int, const RecordList *value) override
    {
        if (value)
            gather(*value->array(), 0);
    }

    static constexpr int MAX_LIST_NESTING = 256;
    const qint64 m_limit;
    std::vector<const Record *> m_children; // the children of every record on the stack, in turn
    RecordCounts m_counts;
    bool m_cycle = false;
};

// JSON text as bytes, straight into pieces of a fixed size: commas, line breaks and indentation
// as values come. Indented output has one member or element per line, "key": value, and [] / {}
// when empty. A piece that is full stays as it is and the next one is started: one growing buffer
// was copied at every doubling and touched twice the memory it finally held, which made large
// output slower per byte than small.
class JsonOut
{
public:
    static constexpr qsizetype FIRST_PIECE_BYTES = 64 * 1024;
    static constexpr qsizetype PIECE_BYTES = 1024 * 1024;

    explicit JsonOut(int indent)
        : m_indent(indent)
    {
        startPiece(FIRST_PIECE_BYTES);
    }

    void beginObject()
    {
        prefix();
        put('{');
        m_empty.push_back(true);
    }
    void beginArray()
    {
        prefix();
        put('[');
        m_empty.push_back(true);
    }
    void end(char bracket)
    {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty)
            newline();
        put(bracket);
    }
    // `quotedKey` is the key as a JSON string, without the colon.
    void key(const QByteArray &quotedKey)
    {
        prefix();
        put(quotedKey);
        put(m_indent > 0 ? QByteArrayView(": ") : QByteArrayView(":"));
        m_afterKey = true;
    }
    void raw(QByteArrayView text)
    {
        prefix();
        put(text);
    }
    void integer(qint64 n)
    {
        prefix();
        char *o = room(24);
        m_at = std::to_chars(o, o + 24, n).ptr;
    }
    void string(QStringView s)
    {
        prefix();
        m_at = jsonString(s, room(size_t(s.size()) * 6 + 2));
    }
    // Bytes written so far.
    qsizetype size() const { return m_before + (m_at - m_pieces.back().constData()); }
    QList<QByteArray> take()
    {
        closePiece();
        return std::move(m_pieces);
    }

private:
    // The current piece's bytes from m_at to m_end are room, never initialised.
    char *room(size_t n)
    {
        if (size_t(m_end - m_at) < n) {
            closePiece();
            startPiece(std::max(PIECE_BYTES, qsizetype(n)));
        }
        return m_at;
    }
    void startPiece(qsizetype bytes)
    {
        m_pieces.append(QByteArray(bytes, Qt::Uninitialized));
        m_at = m_pieces.back().data();
        m_end = m_at + bytes;
    }
    // The current piece cut to what it holds.
    void closePiece()
    {
        QByteArray &piece = m_pieces.back();
        const qsizetype used = m_at - piece.constData();
        m_before += used;
        piece.truncate(used);
        m_at = m_end = piece.data() + used;
    }
    void put(char c)
    {
        *room(1) = c;
        ++m_at;
    }
    void put(QByteArrayView text)
    {
        std::memcpy(room(size_t(text.size())), text.data(), size_t(text.size()));
        m_at += text.size();
    }
    void prefix()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_empty.empty())
            return;
        if (!m_empty.back())
            put(',');
        m_empty.back() = false;
        newline();
    }
    void newline()
    {
        if (m_indent <= 0)
            return;
        const size_t n = m_empty.size() * size_t(m_indent);
        char *o = room(n + 1);
        *o = '\n';
        std::memset(o + 1, ' ', n);
        m_at += n + 1;
    }

    QList<QByteArray> m_pieces; // the last one is being written
    qsizetype m_before = 0; // bytes in the pieces before the last
    char *m_at = nullptr;
    char *m_end = nullptr;
    std::vector<bool> m_empty; // per open object or array: nothing written in it yet
    int m_indent;
    bool m_afterKey = false;
};

class Writer : public FieldVisitor
{
public:
    explicit Writer(int indent)
        : m_out(indent)
    { }

    // An absent value is written as null (in a list, where it keeps its place).
    void value(const QVariant &v) { value(v, v.userType()); }
    void value(const QVariant &v, int type)
    {
        if (isAbsent(v, type))
            return m_out.raw("null");
        const TypeIds &i = ids();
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

    void record(const Record *r)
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

    // The fields of the record being written, as the record stores them.
    void string(int index, const QString &value) override
    {
        if (!value.isNull()) {
            m_out.key(m_layout->keys.at(index));
            m_out.string(value);
        }
        // The label as the screens show it, beside the text the server sent.
        if (index == m_layout->label)
            member(m_layout->displayLabel, m_record->fieldValue(index));
    }
    void integer(int index, int value) override
    {
        m_out.key(m_layout->keys.at(index));
        m_out.integer(value);
    }
    void boolean(int index, bool value) override
    {
        m_out.key(m_layout->keys.at(index));
        m_out.raw(value ? "true" : "false");
    }
    void number(int index, double value) override
    {
        if (!std::isfinite(value)) // NaN is a field never set; JSON has no infinities
            return;
        m_out.key(m_layout->keys.at(index));
        m_out.raw(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    void untyped(int index, const QVariant &value) override { member(m_layout->keys.at(index), value); }
    void record(int index, const Record *value) override
    {
        if (!value)
            return;
        m_out.key(m_layout->keys.at(index));
        record(value);
    }
    void list(int index, const RecordList *value) override
    {
        if (!value)
            return;
        m_out.key(m_layout->keys.at(index));
        array(*value->array());
    }

    void member(const QByteArray &key, const QVariant &v)
    {
        const int type = v.userType();
        if (isAbsent(v, type))
            return;
        m_out.key(key);
        value(v, type);
    }

    void array(const QVariantList &items)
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

    const Layout &layoutOf(const Record &r)
    {
        const RecordType *type = &r.recordType();
        if (type == m_lastType)
            return *m_lastLayout;
        auto it = m_layouts.find(type);
        if (it == m_layouts.end()) {
            Layout layout;
            for (const FieldInfo &f : type->fields())
                layout.keys.append(jsonString(f.name));
            if (r.metaObject()->indexOfProperty("rawLabel") >= 0) {
                layout.label = type->indexOf(u"label");
                layout.displayLabel = jsonString(u"displayLabel");
            }
            it = m_layouts.emplace(type, std::move(layout)).first;
        }
        m_lastType = type;
        m_lastLayout = &it->second;
        return it->second;
    }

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

    struct Nested
    {
        int &depth;
        explicit Nested(int &d)
            : depth(++d)
        { }
        ~Nested() { --depth; }
    };
};

} // namespace

QList<QByteArray> RecordJson::writePieces(const QVariant &value, int indent, bool *tooLarge)
{
    Writer w(indent);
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
    static constexpr char HEX[] = "0123456789ABCDEF";
    const auto special = [](const char *p, const char *end) {
        return *p == 0x7F || (uchar(*p) == 0xC2 && p + 1 < end && uchar(p[1]) >= 0x80 && uchar(p[1]) <= 0x9F);
    };
    const char *begin = json.constData();
    const char *end = begin + json.size();
    const char *p = std::find_if(begin, end, [&](const char &c) { return special(&c, end); });
    if (p == end)
        return json;
    QByteArray out;
    out.reserve(json.size() + 16);
    out.append(begin, p - begin);
    while (p < end) {
        if (!special(p, end)) {
            out.append(*p++);
            continue;
        }
        const uchar c = *p == 0x7F ? 0x7F : uchar(p[1]);
        p += c == 0x7F ? 1 : 2;
        const char escape[] = { '\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF] };
        out.append(escape, sizeof escape);
    }
    return out;
}
