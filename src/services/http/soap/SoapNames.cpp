#include "SoapNames.h"

#include <QList>

#include <unordered_map>

#include "services/valueObjects/RecordType.h"

namespace SoapNames {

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

const RecordType *recordTypeNamed(std::string_view name)
{
    static const QList<const RecordType *> types = RecordType::all();
    for (const RecordType *t : types) {
        // Type names are ASCII: compared with the reply's UTF-8 bytes as Latin-1, any byte beyond
        // ASCII makes them differ, as it should.
        if (QLatin1String(name.data(), qsizetype(name.size())) == t->name())
            return t;
    }
    return nullptr;
}

} // namespace SoapNames
