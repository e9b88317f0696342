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
class SoapReplyDecoder
{
public:
    struct ResultType {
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

    static QVariant decode(const QByteArray &body, const ResultType &type, ServiceFault *fault,
                           int maxDepth = 128);
};
