#include "SoapReplyWriter.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int MAX_DEPTH = 64;

const char *xsdName(WsdlSchema::Kind kind)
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

SoapReplyWriter::SoapReplyWriter(const WsdlSchema &schema, const QString &targetNamespace)
    : m_schema(schema), m_targetNamespace(targetNamespace)
{
}

QByteArray SoapReplyWriter::escape(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// PHP's 14-significant-digit form: 1, 0.5, 0.33333333333333, 1.0E-5, 1.0E+25.
QByteArray SoapReplyWriter::formatDouble(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.13e", value);
    QByteArray text(buf);
    const bool negative = text.startsWith('-');
    if (negative)
        text.remove(0, 1);
    const int e = text.indexOf('e');
    QByteArray digits = text.left(e);
    digits.remove(1, 1); // the decimal point
    const int exponent = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray result;
    if (exponent < -4 || exponent >= 14) {
        result = digits.left(1) + '.' + (digits.size() > 1 ? digits.mid(1) : QByteArray("0")) + 'E'
                 + (exponent < 0 ? '-' : '+') + QByteArray::number(std::abs(exponent));
    } else if (exponent < 0) {
        result = "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        result = digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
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

QByteArray SoapReplyWriter::response(const QString &operation, const QVariant &result, QString *error) const
{
    const auto *op = m_schema.operation(operation);
    if (!op) {
        if (error)
            *error = QStringLiteral("operation %1 is not in the WSDL").arg(operation);
        return {};
    }
    QByteArray body;
    QString failure;
    if (!writeValue(body, QStringLiteral("return"), op->output.type, result, &failure, 0)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(operation, failure);
        return {};
    }
    // PHP declares xsi and SOAP-ENC in the order the reply first uses them.
    const QByteArray xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    const QByteArray enc = " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"";
    const bool xsiFirst = xsiBeforeEncoding(op->output.type, result, 0);
    const QByteArray opName = escape(operation);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\""
           + escape(m_targetNamespace).replace('"', "&quot;")
           + "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"" + (xsiFirst ? xsi + enc : enc + xsi)
           + " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:" + opName
           + "Response>" + body + "</ns1:" + opName + "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

// A record's own xsi:type is set after its children, an array's SOAP-ENC:arrayType before them.
bool SoapReplyWriter::xsiBeforeEncoding(const WsdlSchema::TypeRef &type, const QVariant &value, int depth) const
{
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
    return xsiBeforeEncoding(first.type, it.value(), depth + 1);
}

bool SoapReplyWriter::writeScalar(QByteArray &out, const QString &element, WsdlSchema::Kind kind,
                                  const QVariant &value, QString *error) const
{
    QByteArray text;
    switch (kind) {
    case WsdlSchema::Kind::Int: {
        bool ok = false;
        const qlonglong n = value.isValid() ? value.toLongLong(&ok) : 0;
        if ((value.isValid() && !ok) || n < INT_MIN || n > INT_MAX) {
            *error = QStringLiteral("%1: %2 is not a 32-bit integer").arg(element, value.toString());
            return false;
        }
        text = QByteArray::number(n);
        break;
    }
    case WsdlSchema::Kind::Double: {
        bool ok = false;
        const double d = value.isValid() ? value.toDouble(&ok) : 0.0;
        if (value.isValid() && !ok) {
            *error = QStringLiteral("%1: %2 is not a number").arg(element, value.toString());
            return false;
        }
        text = formatDouble(d);
        break;
    }
    case WsdlSchema::Kind::Boolean:
        if (value.isValid() && value.typeId() != QMetaType::Bool) {
            *error = QStringLiteral("%1: not a boolean").arg(element);
            return false;
        }
        text = value.toBool() ? "true" : "false";
        break;
    default:
        if (value.isValid() && (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)) {
            *error = QStringLiteral("%1: a record or list where text belongs").arg(element);
            return false;
        }
        text = escape(value.toString());
    }
    out += '<' + element.toUtf8() + " xsi:type=\"" + xsdName(kind) + "\">" + text + "</" + element.toUtf8() + '>';
    return true;
}

bool SoapReplyWriter::writeRecord(QByteArray &out, const QString &element, const QString &typeName,
                                  const QVariant &value, QString *error, int depth) const
{
    if (!value.isValid()) {
        out += '<' + element.toUtf8() + " xsi:nil=\"true\"/>";
        return true;
    }
    const auto *record = m_schema.type(typeName);
    if (!record) {
        *error = QStringLiteral("type %1 is not in the WSDL").arg(typeName);
        return false;
    }
    if (value.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("%1: a %2 must be a record").arg(element, typeName);
        return false;
    }
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const bool known = std::any_of(record->fields.cbegin(), record->fields.cend(),
                                       [&](const WsdlSchema::Field &f) { return f.name == it.key(); });
        if (!known) {
            *error = QStringLiteral("field %1 is not in type %2").arg(it.key(), typeName);
            return false;
        }
    }
    out += '<' + element.toUtf8() + " xsi:type=\"ns1:" + typeName.toUtf8() + "\">";
    for (const auto &field : record->fields) {
        const auto it = map.constFind(field.name);
        QVariant fieldValue;
        if (it != map.cend())
            fieldValue = it.value();
        else if (field.type.kind == WsdlSchema::Kind::List)
            fieldValue = QVariantList();
        if (!writeValue(out, field.name, field.type, fieldValue, error, depth + 1))
            return false;
    }
    out += "</" + element.toUtf8() + '>';
    return true;
}

bool SoapReplyWriter::writeValue(QByteArray &out, const QString &element, const WsdlSchema::TypeRef &type,
                                 const QVariant &value, QString *error, int depth) const
{
    if (depth > MAX_DEPTH) {
        *error = QStringLiteral("nested too deeply");
        return false;
    }
    if (type.kind == WsdlSchema::Kind::Record)
        return writeRecord(out, element, type.record, value, error, depth);
    if (type.kind != WsdlSchema::Kind::List)
        return writeScalar(out, element, type.kind, value, error);

    if (!value.isValid()) {
        out += '<' + element.toUtf8() + " xsi:nil=\"true\"/>";
        return true;
    }
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        *error = QStringLiteral("%1: a list must be a QVariantList").arg(element);
        return false;
    }
    const QVariantList items = value.toList();
    out += '<' + element.toUtf8() + " SOAP-ENC:arrayType=\"xsd:ur-type[" + QByteArray::number(items.size())
           + "]\" xsi:type=\"ns1:resargs\"";
    if (items.isEmpty()) {
        out += "/>";
        return true;
    }
    out += '>';
    WsdlSchema::TypeRef itemType;
    itemType.kind = type.itemKind;
    itemType.record = type.itemRecord;
    for (const auto &item : items) {
        if (!writeValue(out, QStringLiteral("item"), itemType, item, error, depth + 1))
            return false;
    }
    out += "</" + element.toUtf8() + '>';
    return true;
}
