#include "SoapReplyDecoder.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <cmath>
#include <limits>

#include "services/http/soap/SoapNamespaces.h"
#include "services/http/soap/SoapXmlReader.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

using Kind = ServiceFault::Kind;

constexpr QStringView SOAP12_ENVELOPE = u"http://www.w3.org/2003/05/soap-envelope";

// What the decoder needs of an element's attributes, whatever their prefixes. The views stay
// valid until the cursor moves on.
struct ElementInfo
{
    QStringView type; // local part of xsi:type
    QStringView href; // without the leading '#'
    bool nil = false;
    bool arrayType = false; // carries SOAP-ENC:arrayType
};

bool isXsiNamespace(QStringView ns)
{
    return ns.endsWith(u"XMLSchema-instance");
}

QStringView localPart(QStringView qname)
{
    const qsizetype colon = qname.indexOf(u':');
    return colon < 0 ? qname.trimmed() : qname.mid(colon + 1).trimmed();
}

template<class Attrs> ElementInfo infoFrom(const Attrs &attrs)
{
    ElementInfo i;
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringView n = a.name();
        if (n == u"type") {
            if (isXsiNamespace(a.namespaceUri()))
                i.type = localPart(a.value());
        } else if (n == u"nil") {
            if (isXsiNamespace(a.namespaceUri())) {
                const QStringView v = a.value().trimmed();
                i.nil = v == u"true" || v == u"1";
            }
        } else if (n == u"arrayType") {
            i.arrayType = true;
        } else if (n == u"href" && a.namespaceUri().isEmpty()) {
            QStringView v = a.value();
            i.href = v.startsWith(u'#') ? v.mid(1) : v;
        }
    }
    return i;
}

// ---- cursors: one decoding logic walks the stream directly or, when the reply refers to
// elements by href, a small tree built from the same checked stream.
//
// Protocol: enterRoot()/enterNextChild() step into an element; reading it (readText, skip, or
// enterNextChild until false) leaves it again.

class StreamCursor
{
public:
    StreamCursor(const QByteArray &body, int maxDepth)
        : m_r(body, maxDepth, SoapReplyDecoder::MAX_ELEMENTS)
    { }

    bool enterRoot() { return m_r.next() == QXmlStreamReader::StartElement; }
    bool enterNextChild() { return m_r.next() == QXmlStreamReader::StartElement; }
    // Same, collecting the element's own text on the way.
    bool enterNextChild(QString *text)
    {
        for (auto t = m_r.nextToken(); t != QXmlStreamReader::Invalid; t = m_r.nextToken()) {
            if (t == QXmlStreamReader::StartElement)
                return true;
            if (t == QXmlStreamReader::EndElement)
                return false;
            if (t == QXmlStreamReader::Characters)
                *text += m_r.xml().text();
        }
        return false;
    }
    QStringView name() const { return m_r.name(); }
    QStringView ns() const { return m_r.namespaceUri(); }
    ElementInfo info()
    {
        ElementInfo i = infoFrom(m_r.xml().attributes());
        if (!i.href.isEmpty() && !m_needsTree) {
            // References need random access: stop here and let the tree cursor start over.
            m_needsTree = true;
            m_r.fail(Kind::Decode, QStringLiteral("reference"));
        }
        return i;
    }
    bool needsTree() const { return m_needsTree; }
    QString readText(int *children) { return m_r.readText(children); }
    QStringView readShortText(QVarLengthArray<char16_t, 64> &buffer, int *children)
    {
        return m_r.readShortText(buffer, children);
    }
    void skip() { m_r.skipElement(); }
    void drain()
    {
        while (m_r.next() != QXmlStreamReader::Invalid) { }
    }
    bool follow(QStringView) { return false; }
    int nodeKey() const { return -1; }
    bool hasId() const { return false; }
    bool failed() const { return m_r.hasError(); }
    ServiceFault error() const { return m_r.error(); }
    void fail(Kind kind, const QString &message) { m_r.fail(kind, message); }

private:
    SoapXmlReader m_r;
    bool m_needsTree = false;
};

class TreeCursor
{
public:
    TreeCursor(const QByteArray &body, int maxDepth)
        : m_r(body, maxDepth, SoapReplyDecoder::MAX_ELEMENTS)
    {
        QVector<int> open;
        for (auto t = m_r.nextToken(); t != QXmlStreamReader::Invalid; t = m_r.nextToken()) {
            QXmlStreamReader &x = m_r.xml();
            if (t == QXmlStreamReader::StartElement) {
                Node n;
                n.name = x.name().toString();
                n.ns = x.namespaceUri().toString();
                n.attributes = x.attributes();
                const QStringView id = m_r.attribute(QStringView(), u"id");
                const int index = int(m_nodes.size());
                if (!id.isEmpty()) {
                    m_ids.insert(id.toString(), index);
                    n.hasId = true;
                }
                m_nodes.append(std::move(n));
                if (!open.isEmpty())
                    m_nodes[open.constLast()].children.append(index);
                open.append(index);
            } else if (t == QXmlStreamReader::EndElement) {
                open.removeLast();
            } else if (t == QXmlStreamReader::Characters && !open.isEmpty()) {
                m_nodes[open.constLast()].text += x.text();
            }
        }
    }

    bool enterRoot()
    {
        if (m_nodes.isEmpty() || m_r.hasError())
            return false;
        m_stack.append({ 0, 0 });
        return true;
    }
    bool enterNextChild()
    {
        if (m_stack.isEmpty())
            return false;
        Frame &f = m_stack.last();
        const Node &n = m_nodes.at(f.node);
        if (f.next < n.children.size()) {
            const int child = n.children.at(f.next++);
            m_stack.append({ child, 0 });
            return true;
        }
        m_stack.removeLast();
        return false;
    }
    bool enterNextChild(QString *text)
    {
        if (!m_stack.isEmpty() && m_stack.last().next == 0)
            *text = m_nodes.at(m_stack.last().node).text;
        return enterNextChild();
    }
    bool needsTree() const { return false; }
    QStringView readShortText(QVarLengthArray<char16_t, 64> &buffer, int *children)
    {
        const QString t = readText(children);
        buffer.clear();
        buffer.append(reinterpret_cast<const char16_t *>(t.constData()), t.size());
        return QStringView(buffer.constData(), buffer.size());
    }
    QStringView name() const { return m_nodes.at(m_stack.last().node).name; }
    QStringView ns() const { return m_nodes.at(m_stack.last().node).ns; }
    ElementInfo info() const { return infoFrom(m_nodes.at(m_stack.last().node).attributes); }
    QString readText(int *children)
    {
        const Node &n = m_nodes.at(m_stack.takeLast().node);
        *children = int(n.children.size());
        return n.text.isNull() ? QString(QLatin1String("")) : n.text;
    }
    void skip() { m_stack.removeLast(); }
    void drain() { }
    // Continues at the element that carries the id, in place of the referring one.
    bool follow(QStringView id)
    {
        const auto it = m_ids.constFind(id.toString());
        if (it == m_ids.cend())
            return false;
        m_stack.last() = { *it, 0 };
        return true;
    }
    int nodeKey() const { return m_stack.isEmpty() ? -1 : m_stack.last().node; }
    bool hasId() const { return !m_stack.isEmpty() && m_nodes.at(m_stack.last().node).hasId; }
    bool failed() const { return m_failed || m_r.hasError(); }
    ServiceFault error() const { return m_failed ? m_error : m_r.error(); }
    void fail(Kind kind, const QString &message)
    {
        if (!failed()) {
            m_failed = true;
            m_error = ServiceFault(kind, QStringLiteral("Decode"), message);
        }
    }

private:
    struct Node
    {
        QString name;
        QString ns;
        QXmlStreamAttributes attributes;
        QString text;
        QVector<int> children;
        bool hasId = false;
    };
    struct Frame
    {
        int node;
        int next;
    };

    SoapXmlReader m_r;
    QVector<Node> m_nodes;
    QHash<QString, int> m_ids;
    QVector<Frame> m_stack;
    bool m_failed = false;
    ServiceFault m_error;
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
        int key = -1;
        if (!info.href.isEmpty()) {
            if (!c.follow(info.href)) {
                c.fail(Kind::Decode,
                    QStringLiteral("Reply value of %1 refers to #%2, which the reply does not contain")
                        .arg(where.text(), info.href.toString()));
                c.skip();
                return {};
            }
            info = c.info();
        }
        // An element that others may refer to is decoded once, so they all share its value.
        if (c.hasId()) {
            key = c.nodeKey() * 8 + int(type.kind);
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
        if (key >= 0) {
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
        QVarLengthArray<char16_t, 64> buffer;
        const QStringView text = c.readShortText(buffer, &children);
        if (children > 0)
            return wrongShape(where);
        return simple(type.kind, text, where, present);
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
        const QStringView t = info.type;
        if (!t.isEmpty()) {
            if (const RecordType *rt = RecordType::byName(t))
                return QVariant::fromValue(record(rt, where));
            if (info.arrayType || t == u"Array" || t == u"resargs") {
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
        if (t == u"int" || t == u"short" || t == u"byte" || t == u"unsignedShort" || t == u"unsignedByte")
            kind = FieldKind::Int;
        else if (t == u"boolean")
            kind = FieldKind::Bool;
        else if (t == u"double" || t == u"float" || t == u"decimal")
            kind = FieldKind::Double;
        int children = 0;
        const QString text = c.readText(&children);
        if (t == u"long" || t == u"integer" || t == u"unsignedInt" || t == u"unsignedLong") {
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
        RecordRef record;
        const RecordType *type;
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
        Building b { newRecord(rt), rt, {} };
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
            if (!assign(b, entry.field, nilList ? QVariant() : QVariant::fromValue(entry.items)))
                return false;
        }
        return !c.failed();
    }

    bool assign(Building &b, int index, const QVariant &v)
    {
        try {
            b.record->setFieldValue(index, v);
        } catch (const RecordError &e) {
            c.fail(Kind::Decode,
                QStringLiteral("Reply value of %1.%2 was refused: %3")
                    .arg(b.type->name(), b.type->fields().at(index).name, e.message()));
            return false;
        }
        return true;
    }

    // At a child element of the record being built.
    bool field(Building &b)
    {
        const QVector<FieldInfo> &fields = b.type->fields();
        int index = b.next < fields.size() && fields.at(b.next).name == c.name() ? b.next : b.type->indexOf(c.name());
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
            if (info.href.isEmpty()) {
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
                return assign(b, index, QVariant::fromValue(array));
            }
        }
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
            = info.arrayType || info.type == u"Array" || info.type == u"resargs" || info.type.startsWith(u"ArrayOf");
        const Type element { type.elementKind, type.elementType, FieldKind::Untyped, nullptr };
        QString text;
        bool first = true;
        std::optional<Building> self;
        while (container ? c.enterNextChild() : c.enterNextChild(&text)) {
            if (first) {
                first = false;
                if (!container && type.elementKind == FieldKind::Record && type.elementType && c.name() != u"item"
                    && type.elementType->indexOf(c.name()) >= 0)
                    self.emplace(Building { newRecord(type.elementType), type.elementType, {} });
                if (c.failed())
                    return false;
            }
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
            if (c.name() == u"faultcode")
                code = c.readText(&children).trimmed();
            else if (c.name() == u"faultstring")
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
        if (c.name() != u"Envelope" || c.ns() != SoapNs::Envelope) {
            c.fail(Kind::Malformed,
                c.ns() == SOAP12_ENVELOPE
                    ? QStringLiteral("Reply is a SOAP 1.2 envelope; only SOAP 1.1 is spoken")
                    : QStringLiteral("Reply is not a SOAP envelope (root element %1)").arg(c.name()));
            return {};
        }
        QVariant result;
        bool sawBody = false;
        while (c.enterNextChild()) {
            if (c.name() != u"Body" || c.ns() != SoapNs::Envelope || sawBody) {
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
                if (c.name() == u"Fault" && c.ns() == SoapNs::Envelope)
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
        QString firstName;
        QVariant result;
        PlainArray array;
        while (c.enterNextChild()) {
            if (firstName.isNull()) {
                firstName = c.name().toString();
            } else if (type.kind != FieldKind::List || c.name() != firstName) {
                c.skip();
                continue;
            }
            if (type.kind == FieldKind::List) {
                const ElementInfo info = c.info();
                if (!array)
                    array = PlainArray::create();
                else if (!roomFor(array->size(), where))
                    return {};
                if (info.nil || !info.href.isEmpty()) {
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
        if (type.kind == FieldKind::List)
            return array ? QVariant::fromValue(RecordList::wrap(array)) : QVariant();
        return result;
    }

private:
    C &c;
    QHash<int, QVariant> m_done;
    QSet<int> m_inProgress;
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
        // Straight from the stream, unless the reply turns out to use references.
        StreamCursor cursor(body, maxDepth);
        v = run(cursor, type, fault);
        if (cursor.needsTree()) {
            styles.discard();
            *fault = ServiceFault();
            TreeCursor tree(body, maxDepth);
            v = run(tree, type, fault);
        }
    }
    if (!fault->isFault())
        styles.commit();
    return v;
}
