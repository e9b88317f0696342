#pragma once

#include <QString>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/http/soap/SoapXmlReader.h"

class RecordType;

// The names and short words of a reply, compared as the UTF-8 bytes the reader gives. They are
// short and asked about on nearly every element: the comparisons are inline, without a library call.
namespace SoapNames {

inline bool isXsiNamespace(std::string_view ns)
{
    constexpr std::string_view XSI = "XMLSchema-instance";
    return ns.size() >= XSI.size() && ns.substr(ns.size() - XSI.size()) == XSI;
}

inline std::string_view trimmed(std::string_view v)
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
inline Split split(const char *qname)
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

inline bool startsWith(std::string_view v, std::string_view prefix)
{
    return v.substr(0, prefix.size()) == prefix;
}

inline bool sameBytes(std::string_view a, std::string_view b)
{
    return SoapXmlReader::sameBytes(a, b);
}

inline QString toQString(std::string_view v)
{
    return SoapXmlReader::fromUtf8(v.data(), qsizetype(v.size()));
}

// The field names of a type as UTF-8, made once per type and thread.
const std::vector<std::string> &namesOf(const RecordType *type);

inline int fieldIndex(const std::vector<std::string> &names, std::string_view name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (sameBytes(names[i], name))
            return int(i);
    }
    return -1;
}

inline int fieldIndex(const RecordType *type, std::string_view name)
{
    return fieldIndex(namesOf(type), name);
}

// The record type of that name (an xsi:type hint's local part), or null.
const RecordType *recordTypeNamed(std::string_view name);

} // namespace SoapNames
