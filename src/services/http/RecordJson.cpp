#include "RecordJson.h"

#include <QHash>
#include <QLocale>
#include <QMetaProperty>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <string>

#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

constexpr size_t MAX_OUTPUT = 64 * 1024 * 1024;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, so that no invalid text reaches the output.
void toUtf8(QStringView s, std::string &out)
{
    out.clear();
    out.reserve(size_t(s.size()) + 8);
    const char16_t *p = s.utf16();
    const char16_t *end = p + s.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else
                c = 0xFFFD;
        }
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
}

// A value that a record leaves out: never set, or (doubles) not a finite number.
bool isAbsent(const QVariant &v)
{
    if (!v.isValid())
        return true;
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<RecordRef>())
        return !v.value<RecordRef>();
    if (type == QMetaType::fromType<QSharedPointer<RecordList>>())
        return !v.value<QSharedPointer<RecordList>>();
    if (type == QMetaType::fromType<PlainArray>())
        return !v.value<PlainArray>();
    switch (type.id()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::Double:
    case QMetaType::Float:
        return !std::isfinite(v.toDouble()); // NaN is a field never set; JSON has no infinities
    default:
        return false;
    }
}

template<class W> class Writer
{
public:
    explicit Writer(W &w, const rapidjson::StringBuffer &out)
        : m_w(w)
        , m_out(out)
    { }

    // An absent value is written as null (in a list, where it keeps its place).
    void value(const QVariant &v)
    {
        if (isAbsent(v)) {
            m_w.Null();
            return;
        }
        const QMetaType type = v.metaType();
        if (type == QMetaType::fromType<RecordRef>())
            return record(v.value<RecordRef>());
        if (type == QMetaType::fromType<QSharedPointer<RecordList>>())
            return array(*v.value<QSharedPointer<RecordList>>()->array());
        if (type == QMetaType::fromType<PlainArray>())
            return array(*v.value<PlainArray>());
        switch (type.id()) {
        case QMetaType::QString:
            return string(v.toString());
        case QMetaType::Bool:
            m_w.Bool(v.toBool());
            return;
        case QMetaType::Int:
            m_w.Int(v.toInt());
            return;
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            m_w.Int64(v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            const QByteArray n = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            m_w.RawValue(n.constData(), size_t(n.size()), rapidjson::kNumberType);
            return;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return array(v.toList());
        default:
            return string(v.toString());
        }
    }

    bool tooLarge() const { return m_tooLarge; }

private:
    void record(const RecordRef &r)
    {
        // Records shared through references can make a small reply a huge tree of paths.
        if (m_tooLarge || m_out.GetSize() > MAX_OUTPUT) {
            m_tooLarge = true;
            m_w.Null();
            return;
        }
        m_w.StartObject();
        const RecordType &type = r->recordType();
        const QVector<QByteArray> &names = namesOf(type);
        const int raw = r->metaObject()->indexOfProperty("rawLabel");
        for (int i = 0; i < names.size(); ++i) {
            if (raw >= 0 && names.at(i) == "label") {
                member("label", r->metaObject()->property(raw).read(r.data()));
                member("displayLabel", r->fieldValue(i));
            } else {
                member(names.at(i), r->fieldValue(i));
            }
        }
        m_w.EndObject();
    }

    void member(const QByteArray &name, const QVariant &v)
    {
        if (isAbsent(v))
            return;
        m_w.Key(name.constData(), rapidjson::SizeType(name.size()));
        value(v);
    }

    void array(const QVariantList &items)
    {
        m_w.StartArray();
        for (const QVariant &item : items) {
            if (m_tooLarge)
                break;
            value(item);
        }
        m_w.EndArray();
    }

    void string(const QString &s)
    {
        toUtf8(s, m_scratch);
        m_w.String(m_scratch.data(), rapidjson::SizeType(m_scratch.size()));
    }

    // Field names as UTF-8, made once per type.
    const QVector<QByteArray> &namesOf(const RecordType &type)
    {
        auto it = m_names.find(&type);
        if (it == m_names.end()) {
            QVector<QByteArray> names;
            for (const FieldInfo &f : type.fields())
                names.append(f.name.toUtf8());
            it = m_names.insert(&type, names);
        }
        return *it;
    }

    W &m_w;
    const rapidjson::StringBuffer &m_out;
    std::string m_scratch;
    QHash<const RecordType *, QVector<QByteArray>> m_names;
    bool m_tooLarge = false;
};

template<class W> QByteArray run(const QVariant &value, W &w, rapidjson::StringBuffer &out, bool *tooLarge)
{
    Writer<W> writer(w, out);
    writer.value(value);
    if (tooLarge)
        *tooLarge = writer.tooLarge();
    if (writer.tooLarge())
        return QByteArray();
    return QByteArray(out.GetString(), qsizetype(out.GetSize()));
}

} // namespace

QByteArray RecordJson::write(const QVariant &value, int indent, bool *tooLarge)
{
    rapidjson::StringBuffer out;
    if (indent > 0) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
        w.SetIndent(' ', unsigned(indent));
        return run(value, w, out, tooLarge);
    }
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    return run(value, w, out, tooLarge);
}
