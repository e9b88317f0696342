/*
 * Turns the element under the cursor into a QVariant of the declared kind. value() is the way in:
 * it checks the depth, follows a reference and looks for an earlier result, then hands over to
 * plainValue(), which picks the path by kind. Records go to the record builder, which has to be
 * set beforehand; lists and untyped arrays come back to value() for each item; simple kinds end in
 * simple(). Errors are recorded in the cursor rather than returned, so callers have to ask
 * c.failed() before they use a result.
 */
#include "SoapValueReader.h"

#include <QVarLengthArray>

#include <cmath>

#include "services/http/soap/SoapRecordBuilder.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

using Kind = ServiceFault::Kind;
using namespace SoapNames;

// Whitespace, line breaks included, shrinks to single spaces, and a text of more than 40
// characters is cut there, so a bad value can't swamp the fault message.
QString quoted(const QString &text)
{
    QString t = text.simplified();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

QString SoapValueReader::Where::text() const
{
    if (!type || !field)
        return QStringLiteral("the result");
    return type->name() + QLatin1Char('.') + *field;
}

SoapValueReader::SoapValueReader(SoapReplyCursor &cursor, int maxListItems)
    : c(cursor)
    , m_maxListItems(maxListItems)
{ }

// *present turns false for a number or flag that is nil or blank, which is no fault. An invalid
// QVariant with *present still true is a nil record, list or untyped value, or the result of a
// failure.
QVariant SoapValueReader::value(const Type &type, const Where &where, bool *present)
{
    *present = true;
    if (atDepthLimit()) {
        c.fail(Kind::Refused,
            QStringLiteral("Reply value of %1 is nested more than %2 levels deep")
                .arg(where.text())
                .arg(MAX_VALUE_DEPTH));
        // The element is left even after a failure, so that the cursor's stack still matches the
        // caller's loop.
        c.skip();
        return {};
    }
    const Nested nested(*this);
    SoapElementInfo info = c.info();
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
        // The cursor now stands at the target, so its nil, type and arrayType count from here on,
        // not those of the referring element.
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
        // The kind is part of the key because the same element gives different values by kind: 1
        // is a text as String, a number as Int and true as Bool.
        key = { c.nodeKey(), int(type.kind) };
        const auto done = m_done.constFind(key);
        if (done != m_done.cend()) {
            c.skip();
            return *done;
        }
        // The key stays in the set while the element's content is decoded. If a field of record A
        // refers back to A, the second visit finds the key here and stops instead of recursing.
        if (m_inProgress.contains(key)) {
            c.fail(Kind::Decode,
                QStringLiteral("Reply value of %1 refers to itself (a reference cycle)").arg(where.text()));
            c.skip();
            return {};
        }
        m_inProgress.insert(key);
    }
    QVariant v = plainValue(type, info, where, present);
    // The key keeps its initial -1 when the element has no id; then there is nothing to remember.
    if (key.second >= 0) {
        m_inProgress.remove(key);
        m_done.insert(key, v);
    }
    return v;
}

QVariant SoapValueReader::plainValue(const Type &type, const SoapElementInfo &info, const Where &where, bool *present)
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
        // Int, Bool and Double have no null value of their own, so absence is reported through
        // *present.
        default:
            *present = false;
            return {};
        }
    }
    switch (type.kind) {
    case FieldKind::Record:
        return QVariant::fromValue(m_records->record(type.recordType));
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
    // plainText() only looks, so a hit has to skip() the element itself. Without a hit the element
    // is still entered, and the slower path below reads it again and reports any fault.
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

bool SoapValueReader::roomFor(qsizetype items, const Where &where)
{
    // Asked with the size before the append: with a limit of 100000, a list of 99999 takes one
    // more item and a list of 100000 is refused.
    if (items < m_maxListItems)
        return true;
    c.fail(Kind::Refused,
        QStringLiteral("Reply list %1 has more than %2 items; refused").arg(where.text()).arg(m_maxListItems));
    return false;
}

QVariant SoapValueReader::wrongShape(const Where &where)
{
    c.fail(Kind::Decode,
        QStringLiteral("Reply value of %1 holds elements where a simple value belongs").arg(where.text()));
    return {};
}

// A null RecordRef is still a valid QVariant, so a list of records holds the same type in each
// place, nil items included.
QVariant SoapValueReader::nullEntry(FieldKind kind)
{
    return kind == FieldKind::Record ? QVariant::fromValue(RecordRef()) : QVariant();
}

QVariant SoapValueReader::simple(FieldKind kind, QStringView text, const Where &where, bool *present)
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
        // A number outside the int range, such as 2147483648, fails the conversion too and becomes
        // a fault instead of being cut down.
        if (ok)
            return n;
        c.fail(Kind::Decode,
            QStringLiteral("Reply value of %1 is not a 32-bit integer: %2").arg(where.text(), quoted(t.toString())));
        return {};
    }
    case FieldKind::Bool:
        // Case matters: True or TRUE is a fault.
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
QVariant SoapValueReader::untyped(const SoapElementInfo &info, const Where &where)
{
    const std::string_view t = info.type;
    if (!t.empty()) {
        // A hint that names a known record type wins over the array check below.
        if (const RecordType *rt = recordTypeNamed(t))
            return QVariant::fromValue(m_records->record(rt));
        if (info.arrayType || t == "Array" || t == "resargs") {
            QVariantList items;
            while (c.enterNextChild()) {
                bool present = true;
                // Each item is read by its own hint, so one array may mix texts, numbers and
                // records.
                const QVariant v = value({ FieldKind::Untyped, nullptr, FieldKind::Untyped, nullptr }, where, &present);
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
    // These types can exceed an int, so the value decides: 7 comes back as int, 5000000000 as
    // qlonglong, and a text that doesn't fit 64 bits stays a text without a fault.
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

// Appends to *out what the element holds. True means that the element was itself one item, a
// record or a lone simple value; false means that its children were the items, that it was empty,
// or that reading failed, which c.failed() tells apart.
bool SoapValueReader::list(const Type &type, const SoapElementInfo &info, const Where &where, QVariantList *out)
{
    const bool container
        = info.arrayType || info.type == "Array" || info.type == "resargs" || startsWith(info.type, "ArrayOf");
    // Type describes one level of items only, so the items of a list within a list are read as
    // untyped.
    const Type element { type.elementKind, type.elementType, FieldKind::Untyped, nullptr };
    QString text;
    bool first = true;
    // Not a container but a record itself (one of repeated elements) when any of its children
    // names a field of the record: an unknown field may come first.
    std::optional<SoapRecordBuilder::Building> self;
    if (!container && type.elementKind == FieldKind::Record && type.elementType && c.holdsFieldOf(type.elementType)) {
        self.emplace(m_records->start(type.elementType));
        if (c.failed())
            return false;
    }
    // Text between a container's items is mere layout and is passed over; elsewhere it is
    // collected, since it may be the value itself.
    while (container ? c.enterNextChild() : c.enterNextChild(&text)) {
        first = false;
        if (self) {
            if (!m_records->field(*self))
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
        if (!m_records->finish(*self))
            return false;
        out->append(QVariant::fromValue(self->record));
        return true;
    }
    // Reached without any child element: in a literal list of texts, an element holding red is the
    // single item red. Blank text adds nothing.
    if (first && !container && type.elementKind != FieldKind::Record && !text.trimmed().isEmpty()) {
        bool present = true;
        const QVariant v = simple(type.elementKind, text, where, &present);
        if (present && v.isValid())
            out->append(v);
        return true;
    }
    return false;
}
