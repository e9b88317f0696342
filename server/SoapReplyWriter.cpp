/*
 * Turns an operation's result into the XML of a SOAP response, with the WSDL schema deciding
 * element names, types and order. response() writes the envelope and hands the result to
 * writeValue(), which picks writeScalar(), writeRecord() or writeList(); the last two call
 * writeValue() again for their fields and items. All of them append to one Buffer. A failure sets
 * the error text and returns false up the chain, and response() then discards what was written.
 * Schema types are prepared once per name and cached as Records.
 */
#include "SoapReplyWriter.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

// The reply as it is written: appends are a copy into room already there, the room grown
// geometrically; a reply of many small elements costs no call into QByteArray per element.
class SoapReplyWriter::Buffer
{
public:
    qsizetype size() const { return m_size; }
    // Takes back bytes already written, such as a half-written element; the room stays allocated.
    void truncate(qsizetype size) { m_size = size; }
    // Room for at least n more bytes at the end; commit() counts what was written there.
    char *room(qsizetype n)
    {
        // Doubling keeps the number of reallocations low, and the extra 4096 gives a small buffer
        // a useful start: 10 bytes into an empty buffer allocate 4106.
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(2 * m_bytes.size(), m_size + n + 4096));
        // The pointer holds only until the next call that may grow the buffer, and at most n bytes
        // may be written through it.
        return m_bytes.data() + m_size;
    }
    void commit(qsizetype n) { m_size += n; }
    Buffer &operator+=(QByteArrayView text)
    {
        std::memcpy(room(text.size()), text.data(), text.size());
        m_size += text.size();
        return *this;
    }
    // Text, escaped for &, < and > and written as UTF-8.
    void appendEscaped(QStringView text);
    void appendNumber(qlonglong n);
    QByteArray take()
    {
        // Cuts off the unused room, since m_bytes is normally larger than the text. m_size is not
        // reset, so the buffer is finished after this.
        m_bytes.resize(m_size);
        return std::move(m_bytes);
    }

private:
    template<typename Unit> void appendEscaped(const Unit *units, qsizetype count);

    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// Appends units that are single bytes in UTF-8 (ASCII text, or UTF-8 itself), escaping &, < and >.
template<typename Unit> void SoapReplyWriter::Buffer::appendEscaped(const Unit *units, qsizetype count)
{
    char *p = room(5 * count); // the worst case, every unit an "&amp;"
    char *const start = p;
    for (qsizetype i = 0; i < count; ++i) {
        // Loses nothing, as the caller passes either UTF-16 units below 0x80 or UTF-8 bytes. Bytes
        // of a multi-byte UTF-8 character are all 0x80 or above and cannot match a case below.
        const char c = char(units[i]);
        switch (c) {
        case '&':
            std::memcpy(p, "&amp;", 5);
            p += 5;
            break;
        case '<':
            std::memcpy(p, "&lt;", 4);
            p += 4;
            break;
        case '>':
            std::memcpy(p, "&gt;", 4);
            p += 4;
            break;
        default:
            *p++ = c;
        }
    }
    // Only the bytes really used are counted: "a<b" reserves 15 and commits 6.
    commit(p - start);
}

void SoapReplyWriter::Buffer::appendEscaped(QStringView text)
{
    const char16_t *units = text.utf16();
    // ASCII text, checked first, is narrowed unit by unit straight into the buffer; other text
    // needs a temporary UTF-8 copy.
    const bool ascii = std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x80; });
    if (ascii) {
        appendEscaped(units, text.size());
    } else {
        const QByteArray utf8 = text.toUtf8();
        appendEscaped(utf8.constData(), utf8.size());
    }
}

void SoapReplyWriter::Buffer::appendNumber(qlonglong n)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars() cannot
    // run out of room.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    *this += QByteArrayView(buf, end - buf);
}

namespace {

// The deepest nesting of records and lists that is written; the operation's return value is at
// depth 0.
constexpr int MAX_DEPTH = 64;

QByteArrayView xsdName(WsdlSchema::Kind kind)
{
    switch (kind) {
    case WsdlSchema::Kind::Int:
        return "xsd:int";
    case WsdlSchema::Kind::Double:
        return "xsd:double";
    case WsdlSchema::Kind::Boolean:
        return "xsd:boolean";
    case WsdlSchema::Kind::String:
    case WsdlSchema::Kind::Any: // an untyped value goes out as a string, as PHP sends it
    default:
        return "xsd:string";
    }
}

} // namespace

struct SoapReplyWriter::Record
{
    const WsdlSchema::ComplexType *type = nullptr;
    QByteArray typeAttribute; // ` xsi:type="ns1:Name">`
    QList<Element> elements; // one per field, in the schema's order
    QList<qsizetype> byName; // field indexes in the order of their names, as a QVariantMap keeps keys
};

SoapReplyWriter::SoapReplyWriter(const WsdlSchema &schema, const QString &targetNamespace)
    : m_schema(schema)
    , m_targetNamespace(targetNamespace)
{ }

SoapReplyWriter::~SoapReplyWriter() = default;

// Looks the type up in the cache and builds its Record on first use, or returns nullptr for a type
// the schema lacks. The cache holds shared pointers, so a Record stays in place while
// writeRecord() uses it, even when a nested type is added and the hash rearranges itself.
const SoapReplyWriter::Record *SoapReplyWriter::record(const QString &typeName) const
{
    const auto found = m_records.constFind(typeName);
    if (found != m_records.cend())
        return found->get();
    const auto *type = m_schema.type(typeName);
    if (!type)
        return nullptr;
    auto made = std::make_shared<Record>();
    made->type = type;
    made->typeAttribute = " xsi:type=\"ns1:" + typeName.toUtf8() + "\">";
    for (qsizetype i = 0; i < type->fields.size(); ++i) {
        made->elements.append(Element { type->fields.at(i).name, type->fields.at(i).name.toUtf8() });
        made->byName.append(i);
    }
    // The order must match that of QVariantMap's keys, because writeRecord() walks both side by
    // side. Fields of equal name end up next to each other, which that walk also relies on.
    std::stable_sort(made->byName.begin(), made->byName.end(),
        [type](qsizetype a, qsizetype b) { return type->fields.at(a).name < type->fields.at(b).name; });
    m_records.insert(typeName, made);
    return made.get();
}

QByteArray SoapReplyWriter::escape(const QString &text)
{
    Buffer out;
    out.appendEscaped(text);
    return out.take();
}

// PHP's 14-significant-digit form: 1, 0.5, 0.33333333333333, 1.0E-5, 1.0E+25.
QByteArray SoapReplyWriter::formatDouble(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Covers negative zero too, which is written without its sign.
    if (value == 0)
        return "0";
    char buf[64];
    // One digit before the point and 13 after make the 14 significant digits. 12.5 gives
    // "1.2500000000000e+01", from which the steps below take the digits "125" and the exponent 1.
    std::snprintf(buf, sizeof buf, "%.13e", value);
    QByteArray text(buf);
    const bool negative = text.startsWith('-');
    if (negative)
        text.remove(0, 1);
    const int e = text.indexOf('e');
    QByteArray digits = text.left(e);
    digits.remove(1, 1); // the decimal point
    const int exponent = text.mid(e + 1).toInt();
    // Trailing zeros carry no value; one digit must remain for the layouts below.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray result;
    // Very small and very large values take the exponent form, with ".0" added to a single digit:
    // 1e14 becomes "1.0E+14", while 0.0001, with exponent -4, is still written out.
    if (exponent < -4 || exponent >= 14) {
        result = digits.left(1) + '.' + (digits.size() > 1 ? digits.mid(1) : QByteArray("0")) + 'E'
            + (exponent < 0 ? '-' : '+') + QByteArray::number(std::abs(exponent));
    } else if (exponent < 0) {
        // Zeros fill the gap after the point: 0.05 has the digit "5" and exponent -2, so one zero
        // goes between.
        result = "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        // A whole number gets back the zeros removed above: 1500 has the digits "15" and exponent
        // 3, so two are appended.
        result = digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
        // The point falls inside the digits: "125" with exponent 1 becomes "12.5".
        result = digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
    return negative ? '-' + result : result;
}

QByteArray SoapReplyWriter::fault(const QString &faultcode, const QString &faultstring)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>"
        + escape(faultcode) + "</faultcode><faultstring>" + escape(faultstring)
        + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

// Returns the whole envelope, or an empty array with *error set when the operation is unknown or
// the result does not fit its output type. error may be null.
QByteArray SoapReplyWriter::response(const QString &operation, const QVariant &result, QString *error) const
{
    const auto *op = m_schema.operation(operation);
    if (!op) {
        if (error)
            *error = QStringLiteral("operation %1 is not in the WSDL").arg(operation);
        return {};
    }
    // PHP declares xsi and SOAP-ENC in the order the reply first uses them.
    const QByteArrayView xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    const QByteArrayView enc = " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"";
    // The declarations stand in the opening tag, ahead of the body that uses them, so their order
    // has to be worked out from the result beforehand.
    const bool xsiFirst = xsiBeforeEncoding(op->output.type, result, 0);
    const QByteArray opName = escape(operation);
    Buffer out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"";
    // escape() leaves quotes alone, which is fine between tags, but here a quote would end the
    // attribute.
    out += escape(m_targetNamespace).replace('"', "&quot;");
    out += "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
    out += xsiFirst ? xsi : enc;
    out += xsiFirst ? enc : xsi;
    out += " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:";
    out += opName;
    out += "Response>";
    QString failure;
    static const Element returnElement { QStringLiteral("return"), QByteArrayLiteral("return") };
    if (!writeValue(out, returnElement, op->output.type, result, &failure, 0)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(operation, failure);
        return {};
    }
    out += "</ns1:";
    out += opName;
    out += "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    return out.take();
}

// A record's own xsi:type is set after its children, an array's SOAP-ENC:arrayType before them.
bool SoapReplyWriter::xsiBeforeEncoding(const WsdlSchema::TypeRef &type, const QVariant &value, int depth) const
{
    // An invalid value is written as nil or as a plain scalar, and both use only xsi. Past the
    // depth limit the answer does not matter, because writeValue() fails there as well.
    if (depth > MAX_DEPTH || !value.isValid())
        return true;
    if (type.kind == WsdlSchema::Kind::List)
        return false;
    if (type.kind != WsdlSchema::Kind::Record)
        return true;
    const auto *record = m_schema.type(type.record);
    if (!record || record->fields.isEmpty())
        return true;
    const auto &first = record->fields.first();
    const QVariantMap map = value.toMap();
    const auto it = map.constFind(first.name);
    if (it == map.cend()) // a missing field is written as its empty value: an empty list or nil
        return first.type.kind != WsdlSchema::Kind::List;
    // The first field is the first thing written inside the record, so it decides, through as many
    // nested records as it takes.
    return xsiBeforeEncoding(first.type, it.value(), depth + 1);
}

// An invalid value is written as 0, false or empty text, not as nil as for records and lists. On
// failure the element's opening tag is removed again.
bool SoapReplyWriter::writeScalar(
    Buffer &out, const Element &element, WsdlSchema::Kind kind, const QVariant &value, QString *error) const
{
    const qsizetype start = out.size();
    out += "<";
    out += element.utf8;
    out += " xsi:type=\"";
    out += xsdName(kind);
    out += "\">";
    switch (kind) {
    case WsdlSchema::Kind::Int: {
        qlonglong n = 0;
        // The usual case reads the int in place, with no conversion and no range check needed.
        if (value.typeId() == QMetaType::Int) {
            n = *static_cast<const int *>(value.constData());
        } else {
            bool ok = false;
            n = value.isValid() ? value.toLongLong(&ok) : 0;
            // The schema type is xsd:int, so a wider value such as 2147483648 is refused, not cut
            // down.
            if ((value.isValid() && !ok) || n < INT_MIN || n > INT_MAX) {
                out.truncate(start);
                *error = QStringLiteral("%1: %2 is not a 32-bit integer").arg(element.name, value.toString());
                return false;
            }
        }
        out.appendNumber(n);
        break;
    }
    case WsdlSchema::Kind::Double: {
        bool ok = false;
        const double d = value.isValid() ? value.toDouble(&ok) : 0.0;
        if (value.isValid() && !ok) {
            out.truncate(start);
            *error = QStringLiteral("%1: %2 is not a number").arg(element.name, value.toString());
            return false;
        }
        out += formatDouble(d);
        break;
    }
    case WsdlSchema::Kind::Boolean:
        // No conversion is tried: a number such as 1 is an error here.
        if (value.isValid() && value.typeId() != QMetaType::Bool) {
            out.truncate(start);
            *error = QStringLiteral("%1: not a boolean").arg(element.name);
            return false;
        }
        out += value.toBool() ? QByteArrayView("true") : QByteArrayView("false");
        break;
    default:
        if (value.typeId() == QMetaType::QString) {
            out.appendEscaped(*static_cast<const QString *>(value.constData()));
            break;
        }
        // toString() would turn these into empty text and hide a result that does not match the
        // schema.
        if (value.isValid()
            && (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)) {
            out.truncate(start);
            *error = QStringLiteral("%1: a record or list where text belongs").arg(element.name);
            return false;
        }
        out.appendEscaped(value.toString());
    }
    out += "</";
    out += element.utf8;
    out += ">";
    return true;
}

// Writes the fields in the schema's order, whatever the map holds. Keys the type does not know are
// an error, whereas fields missing from the map get an empty value.
bool SoapReplyWriter::writeRecord(Buffer &out, const Element &element, const QString &typeName, const QVariant &value,
    QString *error, int depth) const
{
    if (!value.isValid()) {
        out += "<";
        out += element.utf8;
        out += " xsi:nil=\"true\"/>";
        return true;
    }
    const Record *record = this->record(typeName);
    if (!record) {
        *error = QStringLiteral("type %1 is not in the WSDL").arg(typeName);
        return false;
    }
    if (value.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("%1: a %2 must be a record").arg(element.name, typeName);
        return false;
    }
    const auto &map = *static_cast<const QVariantMap *>(value.constData());
    const auto &fields = record->type->fields;
    // Both the map's keys and byName are in name order: one walk finds every field's value.
    QVarLengthArray<const QVariant *, 32> values(fields.size(), nullptr);
    // With fields id, label and children, byName runs children, id, label. For a map of id and
    // label, the key id skips children and matches, then label matches; children keeps its
    // nullptr.
    qsizetype next = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Mostly the key is the next field by name; equality is the cheaper test.
        while (next < record->byName.size() && fields.at(record->byName.at(next)).name != it.key()
            && fields.at(record->byName.at(next)).name < it.key())
            ++next;
        // The walk has passed the place where the key would be, so the type has no such field.
        if (next == record->byName.size() || fields.at(record->byName.at(next)).name != it.key()) {
            *error = QStringLiteral("field %1 is not in type %2").arg(it.key(), typeName);
            return false;
        }
        // Gives the value to every field of that name, should the schema repeat it. The stored
        // pointers go into the caller's map, which stays unchanged meanwhile.
        for (qsizetype same = next; same < record->byName.size() && fields.at(record->byName.at(same)).name == it.key();
             ++same)
            values[record->byName.at(same)] = &it.value();
    }
    out += "<";
    out += element.utf8;
    out += record->typeAttribute;
    // Static, because fieldValue points at them. A missing list is written as an empty array, a
    // missing record as nil.
    static const QVariant missing;
    static const QVariant emptyList = QVariantList();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const auto &field = fields.at(i);
        const QVariant *fieldValue = values[i];
        if (!fieldValue)
            fieldValue = field.type.kind == WsdlSchema::Kind::List ? &emptyList : &missing;
        if (!writeValue(out, record->elements.at(i), field.type, *fieldValue, error, depth + 1))
            return false;
    }
    out += "</";
    out += element.utf8;
    out += ">";
    return true;
}

bool SoapReplyWriter::writeList(Buffer &out, const Element &element, const WsdlSchema::TypeRef &type,
    const QVariant &value, QString *error, int depth) const
{
    // An invalid value is nil, which differs from a valid list with no items, written further down
    // with an arrayType of size 0.
    if (!value.isValid()) {
        out += "<";
        out += element.utf8;
        out += " xsi:nil=\"true\"/>";
        return true;
    }
    QVariantList converted;
    const QVariantList *items = nullptr;
    if (value.typeId() == QMetaType::QVariantList) {
        items = static_cast<const QVariantList *>(value.constData());
    } else if (value.typeId() == QMetaType::QStringList) {
        // converted is declared outside the branches so that items can still point to it in the
        // loop.
        converted = value.toList();
        items = &converted;
    } else {
        *error = QStringLiteral("%1: a list must be a QVariantList").arg(element.name);
        return false;
    }
    out += "<";
    out += element.utf8;
    out += " SOAP-ENC:arrayType=\"xsd:ur-type[";
    // The count goes into the opening tag, before the items: two items give "xsd:ur-type[2]".
    out.appendNumber(items->size());
    out += "]\" xsi:type=\"ns1:resargs\"";
    if (items->isEmpty()) {
        out += "/>";
        return true;
    }
    out += ">";
    // The list's type describes its items in two separate members; writeValue() needs them as a
    // type of their own.
    WsdlSchema::TypeRef itemType;
    itemType.kind = type.itemKind;
    itemType.record = type.itemRecord;
    static const Element item { QStringLiteral("item"), QByteArrayLiteral("item") };
    for (const auto &value : *items) {
        if (!writeValue(out, item, itemType, value, error, depth + 1))
            return false;
    }
    out += "</";
    out += element.utf8;
    out += ">";
    return true;
}

// The one way into the three writers, so the depth limit holds for every nested value. error must
// not be null here, nor in the writers.
bool SoapReplyWriter::writeValue(Buffer &out, const Element &element, const WsdlSchema::TypeRef &type,
    const QVariant &value, QString *error, int depth) const
{
    if (depth > MAX_DEPTH) {
        *error = QStringLiteral("nested too deeply");
        return false;
    }
    if (type.kind == WsdlSchema::Kind::Record)
        return writeRecord(out, element, type.record, value, error, depth);
    if (type.kind == WsdlSchema::Kind::List)
        return writeList(out, element, type, value, error, depth);
    return writeScalar(out, element, type.kind, value, error);
}
