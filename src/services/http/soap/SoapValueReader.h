#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QVariant>

#include <limits>
#include <optional>
#include <string_view>

#include "services/http/soap/SoapNames.h"
#include "services/http/soap/SoapReplyCursor.h"
#include "services/valueObjects/FieldInfo.h"

class SoapRecordBuilder;

// Reads the value at an element as a declared kind: a simple value from its text, a record (handed
// to the record builder), a list or SOAP-ENC array, or an untyped value by its xsi:type hint.
// It follows href references, so that every element that carries an id is decoded once and
// shared by all that refer to it, and refuses a reference cycle, a value nested too deep and a
// list beyond its budget. Failures go to the cursor (the first sticks); nothing throws.
class SoapValueReader
{
public:
    struct Type
    {
        FieldKind kind;
        const RecordType *recordType;
        FieldKind elementKind;
        const RecordType *elementType;
    };

    // Where a value sits, for messages; only turned into text when something goes wrong.
    struct Where
    {
        const RecordType *type = nullptr;
        const QString *field = nullptr;
        QString text() const;
    };

    // References can chain values deeper than the XML itself is nested: the same bound holds.
    static constexpr int MAX_VALUE_DEPTH = 128;

    SoapValueReader(SoapReplyCursor &cursor, int maxListItems);
    SoapValueReader(const SoapValueReader &) = delete;
    SoapValueReader &operator=(const SoapValueReader &) = delete;
    // The builder of the records that values hold; set before the first read.
    void setRecordBuilder(SoapRecordBuilder *records) { m_records = records; }

    // At an element: its value as `type`. *present is false when nothing is to be assigned
    // (a nil or empty number leaves the field's default).
    QVariant value(const Type &type, const Where &where, bool *present);
    // The same for an element whose attributes were read, that neither refers nor is referred to.
    QVariant plainValue(const Type &type, const SoapElementInfo &info, const Where &where, bool *present);
    // At a list element: appends its elements to *out. Returns true when the element was not a
    // container but itself one element of a literal list.
    bool list(const Type &type, const SoapElementInfo &info, const Where &where, QVariantList *out);

    // False (and a fault) when a list that holds `items` already may take no more.
    bool roomFor(qsizetype items, const Where &where);
    // A fault for child elements where a simple value belongs; an invalid value.
    QVariant wrongShape(const Where &where);
    // The entry that keeps a nil or empty item's place in a list.
    static QVariant nullEntry(FieldKind kind);

    // Values nested in the one being read, as a record's fields are: within MAX_VALUE_DEPTH.
    bool atDepthLimit() const { return m_depth >= MAX_VALUE_DEPTH; }
    class Nested
    {
    public:
        explicit Nested(SoapValueReader &reader)
            : m_depth(reader.m_depth)
        {
            ++m_depth;
        }
        ~Nested() { --m_depth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        int &m_depth;
    };

    // The common forms of a number or flag, read from the bytes; anything else (an empty value,
    // an error) goes the general way, which says what is wrong.
    static std::optional<int> plainInt(std::string_view v)
    {
        v = SoapNames::trimmed(v);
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
        using SoapNames::is;
        v = SoapNames::trimmed(v);
        if (is(v, "true") || is(v, "1"))
            return true;
        if (is(v, "false") || is(v, "0"))
            return false;
        return std::nullopt;
    }

private:
    QVariant simple(FieldKind kind, QStringView text, const Where &where, bool *present);
    QVariant untyped(const SoapElementInfo &info, const Where &where);

    SoapReplyCursor &c;
    SoapRecordBuilder *m_records = nullptr;
    const int m_maxListItems;
    // Values of elements that carry an id, by element and kind: decoded once, then shared.
    QHash<QPair<quintptr, int>, QVariant> m_done;
    QSet<QPair<quintptr, int>> m_inProgress;
    int m_depth = 0;
};
