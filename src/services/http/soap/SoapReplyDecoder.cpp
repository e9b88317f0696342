#include "SoapReplyDecoder.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/http/soap/SoapNamespaces.h"
#include "services/http/soap/SoapXmlReader.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

using Kind = ServiceFault::Kind;

constexpr std::string_view SOAP12_ENVELOPE = "http://www.w3.org/2003/05/soap-envelope";

// What the decoder needs of an element's attributes, whatever their prefixes. The views point
// into the document.
struct ElementInfo
{
    std::string_view type; // local part of xsi:type
    std::string_view href; // without the leading '#'
    bool nil = false;
    bool arrayType = false; // carries SOAP-ENC:arrayType
};

bool isXsiNamespace(std::string_view ns)
{
    constexpr std::string_view XSI = "XMLSchema-instance";
    return ns.size() >= XSI.size() && ns.substr(ns.size() - XSI.size()) == XSI;
}

std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
        v.remove_suffix(1);
    return v;
}

// Against a literal: the size first, then a comparison the compiler does inline.
template<size_t N> bool is(std::string_view v, const char (&literal)[N])
{
    return v.size() == N - 1 && std::memcmp(v.data(), literal, N - 1) == 0;
}

// A qualified name's prefix and local part, in one pass.
struct Split
{
    std::string_view prefix;
    std::string_view local;
};
Split split(const char *qname)
{
    const char *colon = nullptr;
    const char *p = qname;
    for (; *p; ++p) {
        if (*p == ':' && !colon)
            colon = p;
    }
    if (!colon)
        return { {}, std::string_view(qname, size_t(p - qname)) };
    return { std::string_view(qname, size_t(colon - qname)), std::string_view(colon + 1, size_t(p - colon - 1)) };
}

bool startsWith(std::string_view v, std::string_view prefix)
{
    return v.substr(0, prefix.size()) == prefix;
}

QString toQString(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// Field and type names are ASCII: compared with the reply's UTF-8 bytes as Latin-1, any byte
// beyond ASCII makes them differ, as it should.
bool sameName(const QString &name, std::string_view bytes)
{
    return QLatin1String(bytes.data(), qsizetype(bytes.size())) == name;
}

// The field names of a type as UTF-8, made once per type and thread.
const std::vector<std::string> &namesOf(const RecordType *type)
{
    thread_local std::unordered_map<const RecordType *, std::vector<std::string>> cache;
    auto it = cache.find(type);
    if (it == cache.end()) {
        std::vector<std::string> names;
        for (const FieldInfo &f : type->fields())
            names.push_back(f.name.toStdString());
        it = cache.emplace(type, std::move(names)).first;
    }
    return it->second;
}

bool sameBytes(std::string_view a, std::string_view b)
{
    return SoapXmlReader::sameBytes(a, b);
}

int fieldIndex(const std::vector<std::string> &names, std::string_view name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (sameBytes(names[i], name))
            return int(i);
    }
    return -1;
}

int fieldIndex(const RecordType *type, std::string_view name)
{
    return fieldIndex(namesOf(type), name);
}

const RecordType *recordTypeNamed(std::string_view name)
{
    static const QList<const RecordType *> types = RecordType::all();
    for (const RecordType *t : types) {
        if (sameName(t->name(), name))
            return t;
    }
    return nullptr;
}

// ---- the cursor over the checked document.
//
// Protocol: enterRoot()/enterNextChild() step into an element; reading it (readText, skip, or
// enterNextChild until false) leaves it again. follow() continues at the element that carries
// an id, in place of the referring one.

class DomCursor
{
public:
    DomCursor(const QByteArray &body, int maxDepth)
        : m_r(body, maxDepth, SoapReplyDecoder::MAX_ELEMENTS)
    { }

    bool enterRoot()
    {
        const XmlNode root = m_r.root();
        if (!root)
            return false;
        m_stack.push_back({ root, root.firstChild() });
        return true;
    }
    // Into the next child element; with `text`, the element's own text passed over is collected.
    bool enterNextChild(QString *text = nullptr)
    {
        if (m_stack.empty())
            return false;
        Frame &f = m_stack.back();
        for (XmlNode n = f.next; n; n = n.nextSibling()) {
            if (n.type() == pugi::node_element) {
                f.next = n.nextSibling();
                m_stack.push_back({ n, n.firstChild() });
                return true;
            }
            if (!text)
                continue;
            if (n.type() == pugi::node_pcdata)
                *text += SoapXmlReader::decoded(n.value());
            else if (n.type() == pugi::node_cdata)
                *text += QString::fromUtf8(n.value());
        }
        m_stack.pop_back();
        return false;
    }
    std::string_view name() const { return SoapXmlReader::localName(node().name()); }
    std::string_view ns() const { return m_r.namespaceOf(node()); }
    ElementInfo info() const
    {
        ElementInfo i;
        const XmlNode n = node();
        for (XmlAttribute a = n.firstAttribute(); a; a = a.nextAttribute()) {
            const Split name = split(a.name());
            if (is(name.local, "type")) {
                if (isXsi(n, name.prefix))
                    i.type = trimmed(split(a.value()).local);
            } else if (is(name.local, "nil")) {
                if (isXsi(n, name.prefix)) {
                    const std::string_view v = trimmed(a.value());
                    i.nil = is(v, "true") || is(v, "1");
                }
            } else if (is(name.local, "arrayType")) {
                i.arrayType = true;
            } else if (is(name.local, "href") && name.prefix.empty()) {
                const std::string_view v = a.value();
                i.href = startsWith(v, "#") ? v.substr(1) : v;
            }
        }
        return i;
    }
    QString readText(int *children)
    {
        std::string_view plain;
        if (plainText(&plain)) {
            *children = 0;
            m_stack.pop_back();
            return plain.size() <= MAX_SHARED_TEXT ? sharedText(plain) : toQString(plain);
        }
        const QString text = SoapXmlReader::text(node(), children);
        m_stack.pop_back();
        return text;
    }
    // The element's text as it stands in the document, when it has no child elements and its
    // text needs no decoding (one run, no references): the usual number, flag or short word.
    bool plainText(std::string_view *out) const
    {
        XmlNode n = node().firstChild();
        if (!n) {
            *out = {};
            return true;
        }
        const pugi::xml_node_type t = n.type();
        if (n.nextSibling() || (t != pugi::node_pcdata && t != pugi::node_cdata))
            return false;
        // Texts are short: one loop finds the end and any reference, without two library calls.
        const char *v = n.value();
        const char *end = v;
        if (t == pugi::node_pcdata) {
            while (*end && *end != '&')
                ++end;
            if (*end)
                return false;
        } else {
            end += std::strlen(v);
        }
        *out = std::string_view(v, size_t(end - v));
        return true;
    }
    QStringView readShortText(QVarLengthArray<char16_t, 64> &buffer, int *children)
    {
        const QStringView text = SoapXmlReader::shortText(node(), buffer, children);
        m_stack.pop_back();
        return text;
    }
    // Whether the element has a child element that names a field of `type`.
    bool holdsFieldOf(const RecordType *type) const
    {
        for (XmlNode n = node().firstChild(); n; n = n.nextSibling()) {
            if (n.type() == pugi::node_element && fieldIndex(type, SoapXmlReader::localName(n.name())) >= 0)
                return true;
        }
        return false;
    }
    void skip() { m_stack.pop_back(); }
    void drain() { m_stack.clear(); }
    bool follow(std::string_view id)
    {
        if (!m_idsIndexed)
            indexIds();
        const auto it = m_ids.constFind(QByteArray::fromRawData(id.data(), qsizetype(id.size())));
        if (it == m_ids.cend())
            return false;
        m_stack.back() = { *it, it->firstChild() };
        return true;
    }
    // Texts that repeat (types, states, addresses of owners) share one string within a reply: a
    // small table that the latest text of each slot holds, so that it stays the same size and
    // costs a few byte comparisons.
    QString sharedText(std::string_view text)
    {
        if (text.empty())
            return QString(QLatin1String(""));
        size_t hash = text.size();
        for (char ch : text)
            hash = hash * 31 + static_cast<unsigned char>(ch);
        SharedText &slot = m_texts[hash % SHARED_TEXT_SLOTS];
        if (!sameBytes(slot.key, text)) {
            slot.key = text;
            slot.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        return slot.text;
    }
    quintptr nodeKey() const { return m_stack.empty() ? 0 : quintptr(node().key()); }
    bool hasId() const { return m_r.hasIds() && SoapXmlReader::attribute(node(), "id") != nullptr; }
    bool failed() const { return m_r.hasError(); }
    ServiceFault error() const { return m_r.error(); }
    void fail(Kind kind, const QString &message) { m_r.fail(kind, message); }

private:
    struct Frame
    {
        XmlNode node;
        XmlNode next; // the next child to look at
    };

    XmlNode node() const { return m_stack.back().node; }
    // Whether a prefix at an element stands for the XML Schema instance namespace; the answer for
    // the last prefix asked about is kept (replies use one, on nearly every element).
    bool isXsi(XmlNode element, std::string_view prefix) const
    {
        if (prefix.empty())
            return false;
        if (m_r.flatNamespaces() && sameBytes(prefix, m_xsiPrefix))
            return m_xsiAnswer;
        const bool answer = isXsiNamespace(m_r.resolvePrefix(element, prefix));
        if (m_r.flatNamespaces()) {
            m_xsiPrefix = prefix;
            m_xsiAnswer = answer;
        }
        return answer;
    }
    // Only replies that use references pay for the index.
    void indexIds()
    {
        m_idsIndexed = true;
        XmlNode root = m_r.root();
        for (XmlNode n = root; n;) {
            if (n.type() == pugi::node_element) {
                if (const char *id = SoapXmlReader::attribute(n, "id"))
                    m_ids.insert(QByteArray::fromRawData(id, qsizetype(std::strlen(id))), n);
                if (XmlNode child = n.firstChild()) {
                    n = child;
                    continue;
                }
            }
            while (n && n != root && !n.nextSibling())
                n = n.parent();
            if (!n || n == root)
                break;
            n = n.nextSibling();
        }
    }

    static constexpr size_t MAX_SHARED_TEXT = 40;
    static constexpr size_t SHARED_TEXT_SLOTS = 509;
    struct SharedText
    {
        std::string_view key; // points into the document
        QString text;
    };

    SoapXmlReader m_r;
    std::vector<Frame> m_stack;
    std::vector<SharedText> m_texts = std::vector<SharedText>(SHARED_TEXT_SLOTS);
    QHash<QByteArray, XmlNode> m_ids;
    bool m_idsIndexed = false;
    mutable std::string_view m_xsiPrefix;
    mutable bool m_xsiAnswer = false;
};

// ---- the decoding logic

QString quoted(const QString &text)
{
    QString t = text.simplified();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Where a value sits, for messages; only turned into text when something goes wrong.
struct Where
{
    const RecordType *type = nullptr;
    const QString *field = nullptr;
    QString text() const
    {
        if (!type || !field)
            return QStringLiteral("the result");
        return type->name() + QLatin1Char('.') + *field;
    }
};

template<class C> class Decoder
{
public:
    explicit Decoder(C &c)
        : c(c)
    { }

    struct Type
    {
        FieldKind kind;
        const RecordType *recordType;
        FieldKind elementKind;
        const RecordType *elementType;
    };

    // At an element: its value as `type`. *present is false when nothing is to be assigned
    // (a nil or empty number leaves the field's default).
    QVariant value(const Type &type, const Where &where, bool *present)
    {
        *present = true;
        // References can chain values deeper than the XML itself is nested: the same bound holds.
        if (m_depth >= MAX_VALUE_DEPTH) {
            c.fail(Kind::Refused,
                QStringLiteral("Reply value of %1 is nested more than %2 levels deep")
                    .arg(where.text())
                    .arg(MAX_VALUE_DEPTH));
            c.skip();
            return {};
        }
        ++m_depth;
        struct Leave
        {
            int &depth;
            ~Leave() { --depth; }
        } leave { m_depth };
        ElementInfo info = c.info();
        QPair<quintptr, int> key { 0, -1 };
        if (!info.href.empty()) {
            const QString id = toQString(info.href);
            if (!c.follow(info.href)) {
                c.fail(Kind::Decode,
                    QStringLiteral("Reply value of %1 refers to #%2, which the reply does not contain")
                        .arg(where.text(), id));
                c.skip();
                return {};
            }
            info = c.info();
            // A reference to an element that holds nothing of the record would make an
            // all-default record out of a wrong or forged id.
            if (type.kind == FieldKind::Record && type.recordType && !info.nil && !c.holdsFieldOf(type.recordType)) {
                c.fail(Kind::Decode,
                    QStringLiteral("Reply value of %1 refers to #%2, which holds no field of %3")
                        .arg(where.text(), id, type.recordType->name()));
                c.skip();
                return {};
            }
        }
        // An element that others may refer to is decoded once, so they all share its value.
        if (c.hasId()) {
            key = { c.nodeKey(), int(type.kind) };
            const auto done = m_done.constFind(key);
            if (done != m_done.cend()) {
                c.skip();
                return *done;
            }
            if (m_inProgress.contains(key)) {
                c.fail(Kind::Decode,
                    QStringLiteral("Reply value of %1 refers to itself (a reference cycle)").arg(where.text()));
                c.skip();
                return {};
            }
            m_inProgress.insert(key);
        }
        QVariant v = plainValue(type, info, where, present);
        if (key.second >= 0) {
            m_inProgress.remove(key);
            m_done.insert(key, v);
        }
        return v;
    }

    QVariant plainValue(const Type &type, const ElementInfo &info, const Where &where, bool *present)
    {
        if (info.nil) {
            c.skip();
            switch (type.kind) {
            case FieldKind::String:
                return QString();
            case FieldKind::Record:
            case FieldKind::List:
            case FieldKind::Untyped:
                return QVariant();
            default:
                *present = false;
                return {};
            }
        }
        switch (type.kind) {
        case FieldKind::Record:
            return QVariant::fromValue(record(type.recordType, where));
        case FieldKind::List: {
            PlainArray array = PlainArray::create();
            list(type, info, where, array.data());
            return QVariant::fromValue(array);
        }
        case FieldKind::Untyped:
            return untyped(info, where);
        default:
            break;
        }
        int children = 0;
        if (type.kind == FieldKind::String) {
            const QString text = c.readText(&children);
            if (children > 0)
                return wrongShape(where);
            return text;
        }
        std::string_view plain;
        if ((type.kind == FieldKind::Int || type.kind == FieldKind::Bool) && c.plainText(&plain)) {
            if (type.kind == FieldKind::Int) {
                if (const std::optional<int> n = plainInt(plain)) {
                    c.skip();
                    return *n;
                }
            } else if (const std::optional<bool> flag = plainBool(plain)) {
                c.skip();
                return *flag;
            }
        }
        QVarLengthArray<char16_t, 64> buffer;
        const QStringView text = c.readShortText(buffer, &children);
        if (children > 0)
            return wrongShape(where);
        return simple(type.kind, text, where, present);
    }

    // The common forms of a number or flag, read from the bytes; anything else (an empty value,
    // an error) goes the general way, which says what is wrong.
    static std::string_view trimmedBytes(std::string_view v)
    {
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
            v.remove_suffix(1);
        return v;
    }
    static std::optional<int> plainInt(std::string_view v)
    {
        v = trimmedBytes(v);
        const bool negative = !v.empty() && v.front() == '-';
        if (!v.empty() && (v.front() == '-' || v.front() == '+'))
            v.remove_prefix(1);
        if (v.empty() || v.size() > 10)
            return std::nullopt;
        qint64 n = 0;
        for (char d : v) {
            if (d < '0' || d > '9')
                return std::nullopt;
            n = n * 10 + (d - '0');
        }
        n = negative ? -n : n;
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(n);
    }
    static std::optional<bool> plainBool(std::string_view v)
    {
        v = trimmedBytes(v);
        if (is(v, "true") || is(v, "1"))
            return true;
        if (is(v, "false") || is(v, "0"))
            return false;
        return std::nullopt;
    }

    RecordRef newRecord(const RecordType *type)
    {
        if (++m_records > SoapReplyDecoder::MAX_RECORDS) {
            c.fail(Kind::Refused,
                QStringLiteral("Reply holds more than %1 records; refused").arg(SoapReplyDecoder::MAX_RECORDS));
            return {};
        }
        return type->create();
    }

    // False (and a fault) when a list that holds `items` already may take no more.
    bool roomFor(qsizetype items, const Where &where)
    {
        if (items < SoapReplyDecoder::MAX_LIST_ITEMS)
            return true;
        c.fail(Kind::Refused,
            QStringLiteral("Reply list %1 has more than %2 items; refused")
                .arg(where.text())
                .arg(SoapReplyDecoder::MAX_LIST_ITEMS));
        return false;
    }

    QVariant wrongShape(const Where &where)
    {
        c.fail(Kind::Decode,
            QStringLiteral("Reply value of %1 holds elements where a simple value belongs").arg(where.text()));
        return {};
    }

    QVariant simple(FieldKind kind, QStringView text, const Where &where, bool *present)
    {
        if (kind == FieldKind::String)
            return text.toString();
        const QStringView t = text.trimmed();
        if (t.isEmpty()) {
            *present = false;
            return {};
        }
        bool ok = false;
        switch (kind) {
        case FieldKind::Int: {
            const int n = t.toInt(&ok);
            if (ok)
                return n;
            c.fail(Kind::Decode,
                QStringLiteral("Reply value of %1 is not a 32-bit integer: %2")
                    .arg(where.text(), quoted(t.toString())));
            return {};
        }
        case FieldKind::Bool:
            if (t == u"true" || t == u"1")
                return true;
            if (t == u"false" || t == u"0")
                return false;
            c.fail(Kind::Decode,
                QStringLiteral("Reply value of %1 is not a boolean: %2").arg(where.text(), quoted(t.toString())));
            return {};
        case FieldKind::Double: {
            if (t == u"INF")
                return std::numeric_limits<double>::infinity();
            if (t == u"-INF")
                return -std::numeric_limits<double>::infinity();
            if (t == u"NaN")
                return std::numeric_limits<double>::quiet_NaN();
            const double d = t.toDouble(&ok);
            if (ok)
                return d;
            c.fail(Kind::Decode,
                QStringLiteral("Reply value of %1 is not a number: %2").arg(where.text(), quoted(t.toString())));
            return {};
        }
        default:
            return text.toString();
        }
    }

    // Untyped: the xsi:type hint decides; without one the text is taken.
    QVariant untyped(const ElementInfo &info, const Where &where)
    {
        const std::string_view t = info.type;
        if (!t.empty()) {
            if (const RecordType *rt = recordTypeNamed(t))
                return QVariant::fromValue(record(rt, where));
            if (info.arrayType || t == "Array" || t == "resargs") {
                QVariantList items;
                while (c.enterNextChild()) {
                    bool present = true;
                    const QVariant v
                        = value({ FieldKind::Untyped, nullptr, FieldKind::Untyped, nullptr }, where, &present);
                    if (c.failed() || !roomFor(items.size(), where))
                        return {};
                    items.append(v);
                }
                return items;
            }
        }
        FieldKind kind = FieldKind::String;
        if (t == "int" || t == "short" || t == "byte" || t == "unsignedShort" || t == "unsignedByte")
            kind = FieldKind::Int;
        else if (t == "boolean")
            kind = FieldKind::Bool;
        else if (t == "double" || t == "float" || t == "decimal")
            kind = FieldKind::Double;
        int children = 0;
        const QString text = c.readText(&children);
        if (t == "long" || t == "integer" || t == "unsignedInt" || t == "unsignedLong") {
            bool ok = false;
            const qlonglong n = text.trimmed().toLongLong(&ok);
            if (!ok)
                return text;
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return int(n);
            return n;
        }
        bool present = true;
        const QVariant v = simple(kind, text, where, &present);
        return present ? v : QVariant();
    }

    // A list sent as repeated elements, collected while its record is filled.
    struct Collected
    {
        int field;
        PlainArray items;
        bool onlyNil = true; // one nil element alone is a nil list, not a list of one nil item
    };
    // A record being filled: literal lists (repeated elements) are collected and assigned at the end.
    struct Building
    {
        Building(RecordRef record, const RecordType *type)
            : record(std::move(record))
            , type(type)
            , names(&namesOf(type))
        { }
        RecordRef record;
        const RecordType *type;
        const std::vector<std::string> *names; // the fields' names as UTF-8
        QVarLengthArray<Collected, 4> collected;
        int next = 0; // the field expected next
    };

    // The entry that keeps a nil or empty item's place in a list.
    static QVariant nullEntry(FieldKind kind)
    {
        return kind == FieldKind::Record ? QVariant::fromValue(RecordRef()) : QVariant();
    }

    RecordRef record(const RecordType *rt, const Where &where)
    {
        if (!rt) {
            c.skip();
            return {};
        }
        Building b(newRecord(rt), rt);
        if (!b.record)
            return {};
        while (c.enterNextChild()) {
            if (!field(b))
                return {};
        }
        return finish(b) ? b.record : RecordRef();
        Q_UNUSED(where);
    }

    bool finish(Building &b)
    {
        for (const auto &entry : b.collected) {
            const bool nilList = entry.onlyNil && entry.items->size() == 1;
            if (!assignList(b, entry.field, nilList ? PlainArray() : entry.items))
                return false;
        }
        return !c.failed();
    }

    // Calls `set` on the record being built; a setter's refusal becomes the reply's fault.
    template<class Set> bool guarded(Building &b, int index, Set &&set)
    {
        try {
            set();
        } catch (const RecordError &e) {
            c.fail(Kind::Decode,
                QStringLiteral("Reply value of %1.%2 was refused: %3")
                    .arg(b.type->name(), b.type->fields().at(index).name, e.message()));
            return false;
        }
        return true;
    }

    bool assign(Building &b, int index, const QVariant &v)
    {
        return guarded(b, index, [&] { b.record->setFieldValue(index, v); });
    }

    // A list, or none (null): through the field's typed setter where it has one.
    bool assignList(Building &b, int index, const PlainArray &items)
    {
        if (const FieldSetter::List set = b.type->fields().at(index).set.list) {
            return guarded(b, index,
                [&] { set(b.record.data(), items ? RecordList::wrap(items) : QSharedPointer<RecordList>()); });
        }
        return assign(b, index, items ? QVariant::fromValue(items) : QVariant());
    }

    // At a field's element that is the usual kind: no reference, no id, not nil. Reads its value
    // and hands it to the field's typed setter, without a QVariant. False with *handled false
    // where the general way (value(), assign()) must take the element.
    bool direct(Building &b, int index, const FieldInfo &f, const Where &where, bool *handled)
    {
        *handled = false;
        if (m_depth >= MAX_VALUE_DEPTH || c.hasId())
            return false;
        switch (f.kind) {
        case FieldKind::String:
        case FieldKind::Int:
        case FieldKind::Bool:
        case FieldKind::Double:
        case FieldKind::Record:
            break;
        default:
            return false;
        }
        const ElementInfo info = c.info();
        if (info.nil || !info.href.empty())
            return false;
        *handled = true;
        int children = 0;
        switch (f.kind) {
        case FieldKind::String:
            if (const FieldSetter::String set = f.set.string) {
                const QString text = c.readText(&children);
                if (children > 0) {
                    wrongShape(where);
                    return false;
                }
                return guarded(b, index, [&] { set(b.record.data(), text); });
            }
            break;
        case FieldKind::Int:
        case FieldKind::Bool: {
            const bool isInt = f.kind == FieldKind::Int;
            std::string_view plain;
            if ((isInt ? f.set.integer != nullptr : f.set.boolean != nullptr) && c.plainText(&plain)) {
                if (isInt) {
                    if (const std::optional<int> n = plainInt(plain)) {
                        c.skip();
                        return guarded(b, index, [&] { f.set.integer(b.record.data(), *n); });
                    }
                } else if (const std::optional<bool> flag = plainBool(plain)) {
                    c.skip();
                    return guarded(b, index, [&] { f.set.boolean(b.record.data(), *flag); });
                }
            }
            break;
        }
        case FieldKind::Record:
            if (const FieldSetter::RecordValue set = f.set.record) {
                ++m_depth;
                const RecordRef r = record(f.recordType, where);
                --m_depth;
                if (c.failed())
                    return false;
                return guarded(b, index, [&] { set(b.record.data(), r); });
            }
            break;
        default:
            break;
        }
        // The rest (a double, a number in another form, an error): as the general way reads it.
        bool present = true;
        ++m_depth;
        const QVariant v = plainValue({ f.kind, f.recordType, f.elementKind, f.elementType }, info, where, &present);
        --m_depth;
        if (c.failed())
            return false;
        return !present || assign(b, index, v);
    }

    // At a child element of the record being built.
    bool field(Building &b)
    {
        const std::string_view name = c.name();
        const std::vector<std::string> &names = *b.names;
        int index
            = b.next < int(names.size()) && sameBytes(names[size_t(b.next)], name) ? b.next : fieldIndex(names, name);
        if (index >= 0)
            b.next = index + 1;
        if (index < 0) {
            c.skip();
            return !c.failed();
        }
        const FieldInfo &f = b.type->fields().at(index);
        const Where where { b.type, &f.name };
        if (f.kind == FieldKind::List) {
            const ElementInfo info = c.info();
            if (info.href.empty()) {
                Collected *target = nullptr;
                for (auto &entry : b.collected) {
                    if (entry.field == index)
                        target = &entry;
                }
                auto collect = [&]() -> Collected & {
                    if (!target) {
                        b.collected.append({ index, PlainArray::create() });
                        target = &b.collected.last();
                    }
                    return *target;
                };
                if (info.nil) {
                    // A nil element among repeated ones is a nil item, in its place.
                    c.skip();
                    Collected &entry = collect();
                    if (!roomFor(entry.items->size(), where))
                        return false;
                    entry.items->append(nullEntry(f.elementKind));
                    return !c.failed();
                }
                PlainArray array = PlainArray::create();
                const bool literal
                    = list({ f.kind, f.recordType, f.elementKind, f.elementType }, info, where, array.data());
                if (c.failed())
                    return false;
                if (literal || target) {
                    // One element of a list sent as repeated elements.
                    Collected &entry = collect();
                    if (!roomFor(entry.items->size(), where))
                        return false;
                    entry.items->append(*array);
                    entry.onlyNil = false;
                    return true;
                }
                return assignList(b, index, array);
            }
        }
        bool handled = false;
        const bool done = direct(b, index, f, where, &handled);
        if (handled)
            return done;
        bool present = true;
        const QVariant v = value({ f.kind, f.recordType, f.elementKind, f.elementType }, where, &present);
        if (c.failed())
            return false;
        return !present || assign(b, index, v);
    }

    // At a list element: appends its elements to *out. Returns true when the element was not a
    // container but itself one element of a literal list.
    bool list(const Type &type, const ElementInfo &info, const Where &where, QVariantList *out)
    {
        const bool container
            = info.arrayType || info.type == "Array" || info.type == "resargs" || startsWith(info.type, "ArrayOf");
        const Type element { type.elementKind, type.elementType, FieldKind::Untyped, nullptr };
        QString text;
        bool first = true;
        // Not a container but a record itself (one of repeated elements) when any of its children
        // names a field of the record: an unknown field may come first.
        std::optional<Building> self;
        if (!container && type.elementKind == FieldKind::Record && type.elementType
            && c.holdsFieldOf(type.elementType)) {
            self.emplace(newRecord(type.elementType), type.elementType);
            if (c.failed())
                return false;
        }
        while (container ? c.enterNextChild() : c.enterNextChild(&text)) {
            first = false;
            if (self) {
                if (!field(*self))
                    return false;
                continue;
            }
            bool present = true;
            const QVariant v = value(element, where, &present);
            if (c.failed() || !roomFor(out->size(), where))
                return false;
            // A nil or empty item keeps its place: positions in a list are what callers keep.
            out->append(present && v.isValid() ? v : nullEntry(element.kind));
        }
        if (self) {
            if (!finish(*self))
                return false;
            out->append(QVariant::fromValue(self->record));
            return true;
        }
        if (first && !container && type.elementKind != FieldKind::Record && !text.trimmed().isEmpty()) {
            bool present = true;
            const QVariant v = simple(type.elementKind, text, where, &present);
            if (present && v.isValid())
                out->append(v);
            return true;
        }
        return false;
    }

    void fault(ServiceFault *out)
    {
        QString code, message;
        int children = 0;
        while (c.enterNextChild()) {
            if (c.name() == "faultcode")
                code = c.readText(&children).trimmed();
            else if (c.name() == "faultstring")
                message = c.readText(&children).trimmed();
            else
                c.skip();
        }
        if (message.size() > 2000)
            message = message.left(2000) + QStringLiteral("...");
        if (message.isEmpty())
            message = QStringLiteral("The server reported a fault without a message");
        *out = ServiceFault(Kind::Soap, code, message);
    }

    QVariant envelope(const SoapReplyDecoder::ResultType &type, ServiceFault *faultOut)
    {
        if (!c.enterRoot()) {
            if (!c.failed())
                c.fail(Kind::Malformed, QStringLiteral("Reply holds no XML document"));
            return {};
        }
        if (c.name() != "Envelope" || c.ns() != SoapNs::Utf8::Envelope) {
            c.fail(Kind::Malformed,
                c.ns() == SOAP12_ENVELOPE
                    ? QStringLiteral("Reply is a SOAP 1.2 envelope; only SOAP 1.1 is spoken")
                    : QStringLiteral("Reply is not a SOAP envelope (root element %1)").arg(toQString(c.name())));
            return {};
        }
        QVariant result;
        bool sawBody = false;
        while (c.enterNextChild()) {
            if (c.name() != "Body" || c.ns() != SoapNs::Utf8::Envelope || sawBody) {
                c.skip();
                continue;
            }
            sawBody = true;
            bool sawResponse = false;
            while (c.enterNextChild()) {
                if (sawResponse) {
                    c.skip(); // trailing multiRef elements: reached through their ids
                    continue;
                }
                sawResponse = true;
                if (c.name() == "Fault" && c.ns() == SoapNs::Utf8::Envelope)
                    fault(faultOut);
                else
                    result = response(type);
                if (c.failed())
                    return {};
            }
            if (!sawResponse && !c.failed())
                c.fail(Kind::Malformed, QStringLiteral("Reply body is empty"));
        }
        c.drain();
        if (!sawBody && !c.failed())
            c.fail(Kind::Malformed, QStringLiteral("Reply has no SOAP body"));
        return result;
    }

    // At the response wrapper: its first child is the result; a list may come as repeated ones.
    QVariant response(const SoapReplyDecoder::ResultType &rt)
    {
        if (!rt.hasResult) {
            c.skip();
            return {};
        }
        const Type type { rt.kind, rt.recordType, rt.elementKind, rt.elementType };
        const Where where;
        std::optional<std::string_view> firstName;
        QVariant result;
        PlainArray array;
        while (c.enterNextChild()) {
            if (!firstName) {
                firstName = c.name();
            } else if (type.kind != FieldKind::List || c.name() != *firstName) {
                c.skip();
                continue;
            }
            if (type.kind == FieldKind::List) {
                const ElementInfo info = c.info();
                if (!array)
                    array = PlainArray::create();
                else if (!roomFor(array->size(), where))
                    return {};
                if (info.nil || !info.href.empty()) {
                    bool present = true;
                    const PlainArray referred = value(type, where, &present).template value<PlainArray>();
                    if (referred)
                        array->append(*referred);
                } else {
                    list(type, info, where, array.data());
                }
            } else {
                bool present = true;
                result = value(type, where, &present);
                if (!present)
                    result = QVariant();
            }
            if (c.failed())
                return {};
        }
        // A list result is a list: a document/literal reply without hits sends no element at all.
        if (type.kind == FieldKind::List)
            return QVariant::fromValue(RecordList::wrap(array ? array : PlainArray::create()));
        return result;
    }

private:
    C &c;
    QHash<QPair<quintptr, int>, QVariant> m_done;
    QSet<QPair<quintptr, int>> m_inProgress;
    static constexpr int MAX_VALUE_DEPTH = 128;
    int m_depth = 0;
    int m_records = 0;
};

template<class C> QVariant run(C &cursor, const SoapReplyDecoder::ResultType &type, ServiceFault *fault)
{
    Decoder<C> decoder(cursor);
    ServiceFault soapFault;
    QVariant v = decoder.envelope(type, &soapFault);
    if (cursor.failed()) {
        *fault = cursor.error();
        return {};
    }
    if (soapFault.isFault()) {
        *fault = soapFault;
        return {};
    }
    return v;
}

} // namespace

QVariant SoapReplyDecoder::decode(const QByteArray &body, const ResultType &type, ServiceFault *fault, int maxDepth)
{
    *fault = ServiceFault();
    // Styles register themselves as they are decoded; only a reply without fault may keep them.
    Elementstyle::PendingRegistrations styles;
    QVariant v;
    {
        DomCursor cursor(body, maxDepth);
        v = run(cursor, type, fault);
    }
    if (!fault->isFault())
        styles.commit();
    return v;
}
