#include "RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QMetaProperty>

#include <cmath>

#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

class Writer
{
public:
    explicit Writer(int indent)
        : m_indent(indent)
    { }

    // False when the value is absent and is to be left out.
    bool value(const QVariant &v, int level)
    {
        if (!v.isValid())
            return false;
        const QMetaType type = v.metaType();
        if (type == QMetaType::fromType<RecordRef>())
            return record(v.value<RecordRef>(), level);
        if (type == QMetaType::fromType<QSharedPointer<RecordList>>()) {
            const auto list = v.value<QSharedPointer<RecordList>>();
            return list && array(*list->array(), level);
        }
        if (type == QMetaType::fromType<PlainArray>()) {
            const auto a = v.value<PlainArray>();
            return a && array(*a, level);
        }
        switch (type.id()) {
        case QMetaType::QString: {
            const QString s = v.toString();
            if (s.isNull())
                return false;
            string(s);
            return true;
        }
        case QMetaType::Bool:
            m_out += v.toBool() ? "true" : "false";
            return true;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            m_out += QByteArray::number(v.toLongLong());
            return true;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                return false; // NaN is a field never set; JSON has no infinities
            m_out += QString::number(d, 'g', QLocale::FloatingPointShortest).toUtf8();
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return array(v.toList(), level);
        default:
            string(v.toString());
            return true;
        }
    }

    bool record(const RecordRef &r, int level)
    {
        if (!r || m_tooLarge)
            return false;
        // Records shared through references can make a small reply a huge tree of paths.
        if (m_out.size() > MAX_OUTPUT) {
            m_tooLarge = true;
            return false;
        }
        m_out += '{';
        bool first = true;
        auto member = [&](const QString &name, const QVariant &v) {
            const int mark = int(m_out.size());
            m_out += first ? "" : ",";
            newline(level + 1);
            string(name);
            m_out += m_indent > 0 ? ": " : ":";
            if (value(v, level + 1))
                first = false;
            else
                m_out.truncate(mark);
        };
        const RecordType &type = r->recordType();
        const int raw = r->metaObject()->indexOfProperty("rawLabel");
        for (int i = 0; i < type.fields().size(); ++i) {
            const QString &name = type.fields().at(i).name;
            if (raw >= 0 && name == u"label") {
                member(name, r->metaObject()->property(raw).read(r.data()));
                member(QStringLiteral("displayLabel"), r->fieldValue(i));
            } else {
                member(name, r->fieldValue(i));
            }
        }
        if (!first)
            newline(level);
        m_out += '}';
        return true;
    }

    bool array(const QVariantList &items, int level)
    {
        m_out += '[';
        bool first = true;
        for (const QVariant &item : items) {
            m_out += first ? "" : ",";
            first = false;
            newline(level + 1);
            // An absent entry keeps its place, so that positions stay as sent.
            if (!value(item, level + 1) && !m_tooLarge)
                m_out += "null";
        }
        if (!first)
            newline(level);
        m_out += ']';
        return true;
    }

    void string(const QString &s)
    {
        // QJsonDocument does the escaping; the surrounding array brackets are cut off.
        const QByteArray json = QJsonDocument(QJsonArray { s }).toJson(QJsonDocument::Compact);
        m_out += json.mid(1, json.size() - 2);
    }

    void newline(int level)
    {
        if (m_indent <= 0)
            return;
        m_out += '\n';
        m_out += QByteArray(level * m_indent, ' ');
    }

    static constexpr qsizetype MAX_OUTPUT = 64 * 1024 * 1024;
    QByteArray m_out;
    bool m_tooLarge = false;

private:
    int m_indent;
};

} // namespace

QByteArray RecordJson::write(const QVariant &value, int indent, bool *tooLarge)
{
    Writer w(indent);
    const bool present = w.value(value, 0);
    if (tooLarge)
        *tooLarge = w.m_tooLarge;
    if (w.m_tooLarge)
        return QByteArray();
    return present ? w.m_out : QByteArrayLiteral("null");
}
