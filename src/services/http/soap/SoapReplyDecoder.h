#pragma once

#include <QByteArray>
#include <QVariant>

#include "services/http/ServiceFault.h"
#include "services/valueObjects/FieldInfo.h"
#include "services/valueObjects/OperationInfo.h"

// Decodes a SOAP 1.1 reply envelope into the declared result of its operation, guided by the
// record metadata (RecordType fields) and assigning every field through the record's setter.
//
// Takes what SOAP stacks send, whatever their prefixes: rpc/encoded (xsi:type on every value,
// SOAP-ENC arrays with item children and arrayType) and document/literal (no type hints, lists as
// repeated elements), xsi:nil, href/id multi-references (inline or as trailing multiRef
// elements). Unknown elements are ignored. A SOAP fault, malformed or truncated XML, a DTD,
// nesting deeper than maxDepth, a value that doesn't fit its field, or a reference cycle end in a
// fault; nothing throws.
//
// Results: a record as RecordRef, a list as QSharedPointer<RecordList> (elements RecordRef, int
// or QString), simple values as QString / int / bool / double; absent as an invalid QVariant.
//
// This is the entry: the envelope, its body and a SOAP fault. The work is shared by
// SoapReplyCursor (the walk over the checked document, its id index and shared texts),
// SoapValueReader (values, references and lists) and SoapRecordBuilder (records and their fields).
class SoapReplyDecoder
{
public:
    struct ResultType
    {
        bool hasResult = true;
        FieldKind kind = FieldKind::Untyped;
        const RecordType *recordType = nullptr;
        FieldKind elementKind = FieldKind::Untyped;
        const RecordType *elementType = nullptr;

        // The declared result of an operation; an unknown operation gives an untyped result.
        static ResultType of(const OperationInfo *operation)
        {
            ResultType t;
            if (!operation)
                return t;
            t.hasResult = operation->hasResult;
            t.kind = operation->resultKind;
            t.recordType = operation->resultType;
            t.elementKind = operation->elementKind;
            t.elementType = operation->elementType;
            return t;
        }
    };

    // The budget of one reply, set from what a real page can hold. The 5.8 MB page of 300 columns
    // of 20 bullet lines holds 19 000 records in 128 000 elements (45 bytes each), so a real page
    // at the 32 MB reply cap holds some 110 000 records in 750 000 elements, and one list filling
    // it with small records (a Link takes ~330 bytes) some 100 000 items. Empty items take 7 bytes:
    // without a budget, 32 MB of them made 4.6 million records (1.4 GB).
    static constexpr int MAX_ELEMENTS = 1000000;
    static constexpr int MAX_RECORDS = 200000;
    static constexpr int MAX_LIST_ITEMS = 100000;
    // Replies from this size on have the heap's pages prepared first (HeapReserve).
    static constexpr qsizetype RESERVE_FROM_BYTES = 256 * 1024;

    // The body is parsed in place: handed over alone (moved in), it is not copied.
    static QVariant decode(QByteArray body, const ResultType &type, ServiceFault *fault, int maxDepth = 128);
};
