#pragma once

#include <QVarLengthArray>

#include <string>
#include <vector>

#include "services/http/soap/SoapReplyCursor.h"
#include "services/http/soap/SoapSharedRecords.h"
#include "services/http/soap/SoapValueReader.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

// Makes the records of a reply: a new record of the declared type (within the reply's record
// budget), then each child element that names a field assigned through the field's typed setter,
// the usual simple values and nested records read straight from the element, the rest through
// the value reader. A list sent as repeated elements is collected and assigned once, at the end.
// A setter's refusal becomes the reply's fault. A nested record of plain values that came before
// is shared (SoapSharedRecords).
class SoapRecordBuilder
{
public:
    // A list sent as repeated elements, collected while its record is filled.
    struct Collected
    {
        int field;
        PlainArray items;
        bool onlyNil = true; // one nil element alone is a nil list, not a list of one nil item
    };
    // A record being filled.
    struct Building
    {
        Building(RecordRef record, const RecordType *type)
            : record(std::move(record))
            , type(type)
            , names(&SoapNames::namesOf(type))
        { }
        RecordRef record;
        const RecordType *type;
        const std::vector<std::string> *names; // the fields' names as UTF-8
        QVarLengthArray<Collected, 4> collected;
        int next = 0; // the field expected next
    };

    SoapRecordBuilder(SoapReplyCursor &cursor, SoapValueReader &values, int maxRecords);
    SoapRecordBuilder(const SoapRecordBuilder &) = delete;
    SoapRecordBuilder &operator=(const SoapRecordBuilder &) = delete;

    // At an element: the record of type `type` it holds, filled; null after a failure.
    RecordRef record(const RecordType *type);

    // The same in steps, for an element that is itself one record of a literal list: start(),
    // field() at each child element, finish(). A null record (and a fault) past the budget.
    Building start(const RecordType *type) { return Building(newRecord(type), type); }
    // At a child element of the record being built.
    bool field(Building &b);
    bool finish(Building &b);

private:
    RecordRef newRecord(const RecordType *type);
    RecordRef nestedRecord(const RecordType *type);
    template<class Set> bool guarded(Building &b, int index, Set &&set);
    bool assign(Building &b, int index, const QVariant &v);
    bool assignList(Building &b, int index, const PlainArray &items);
    bool direct(Building &b, int index, const FieldInfo &f, const SoapValueReader::Where &where, bool *handled);

    SoapReplyCursor &c;
    SoapValueReader &m_values;
    SoapSharedRecords m_shared;
    const int m_maxRecords;
    int m_records = 0;
};
