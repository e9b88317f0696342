#include "SoapReplyDecoder.h"

#include <optional>
#include <string_view>

#include "core/PrintableText.h"
#include "services/http/soap/HeapReserve.h"
#include "services/http/soap/SoapNamespaces.h"
#include "services/http/soap/SoapRecordBuilder.h"
#include "services/http/soap/SoapReplyCursor.h"
#include "services/http/soap/SoapValueReader.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"

namespace {

using Kind = ServiceFault::Kind;
using Type = SoapValueReader::Type;
using Where = SoapValueReader::Where;

constexpr std::string_view SOAP12_ENVELOPE = "http://www.w3.org/2003/05/soap-envelope";

// At a SOAP fault: its code and message.
ServiceFault fault(SoapReplyCursor &c)
{
    QString code, message;
    int children = 0;
    while (c.enterNextChild()) {
        if (c.name() == "faultcode")
            code = c.readText(&children).trimmed();
        else if (c.name() == "faultstring")
            message = c.readText(&children).trimmed();
        else
            c.skip();
    }
    if (message.size() > 2000)
        message = message.left(2000) + QStringLiteral("...");
    if (message.isEmpty())
        message = QStringLiteral("The server reported a fault without a message");
    return ServiceFault(Kind::Soap, code, message);
}

// At the response wrapper: its first child is the result; a list may come as repeated ones.
QVariant response(SoapReplyCursor &c, SoapValueReader &values, const SoapReplyDecoder::ResultType &rt)
{
    if (!rt.hasResult) {
        c.skip();
        return {};
    }
    const Type type { rt.kind, rt.recordType, rt.elementKind, rt.elementType };
    const Where where;
    std::optional<std::string_view> firstName;
    QVariant result;
    PlainArray array;
    while (c.enterNextChild()) {
        if (!firstName) {
            firstName = c.name();
        } else if (type.kind != FieldKind::List || c.name() != *firstName) {
            c.skip();
            continue;
        }
        if (type.kind == FieldKind::List) {
            const SoapElementInfo info = c.info();
            if (!array)
                array = PlainArray::create();
            else if (!values.roomFor(array->size(), where))
                return {};
            if (info.nil || !info.href.empty()) {
                bool present = true;
                const PlainArray referred = values.value(type, where, &present).value<PlainArray>();
                if (referred)
                    array->append(*referred);
            } else {
                values.list(type, info, where, array.data());
            }
        } else {
            bool present = true;
            result = values.value(type, where, &present);
            if (!present)
                result = QVariant();
        }
        if (c.failed())
            return {};
    }
    // A list result is a list: a document/literal reply without hits sends no element at all.
    if (type.kind == FieldKind::List)
        return QVariant::fromValue(RecordList::wrap(array ? array : PlainArray::create()));
    return result;
}

// The envelope and its body: the result, or a SOAP fault in *soapFault.
QVariant envelope(
    SoapReplyCursor &c, SoapValueReader &values, const SoapReplyDecoder::ResultType &type, ServiceFault *soapFault)
{
    if (!c.enterRoot()) {
        if (!c.failed())
            c.fail(Kind::Malformed, QStringLiteral("Reply holds no XML document"));
        return {};
    }
    if (c.name() != "Envelope" || c.ns() != SoapNs::Utf8::Envelope) {
        c.fail(Kind::Malformed,
            c.ns() == SOAP12_ENVELOPE
                ? QStringLiteral("Reply is a SOAP 1.2 envelope; only SOAP 1.1 is spoken")
                : QStringLiteral("Reply is not a SOAP envelope (root element %1)").arg(SoapNames::toQString(c.name())));
        return {};
    }
    QVariant result;
    bool sawBody = false;
    while (c.enterNextChild()) {
        if (c.name() != "Body" || c.ns() != SoapNs::Utf8::Envelope || sawBody) {
            c.skip();
            continue;
        }
        sawBody = true;
        bool sawResponse = false;
        while (c.enterNextChild()) {
            if (sawResponse) {
                c.skip(); // trailing multiRef elements: reached through their ids
                continue;
            }
            sawResponse = true;
            if (c.name() == "Fault" && c.ns() == SoapNs::Utf8::Envelope) {
                *soapFault = fault(c);
            } else if (c.name() == "Fault") {
                // Not a SOAP fault, and no response either: nothing to take for a result.
                c.fail(Kind::Malformed,
                    QStringLiteral("Reply body holds no response, only a Fault of namespace %1 (not a SOAP 1.1 fault)")
                        .arg(PrintableText::line(SoapNames::toQString(c.ns()), 100)));
                return {};
            } else {
                result = response(c, values, type);
            }
            if (c.failed())
                return {};
        }
        if (!sawResponse && !c.failed())
            c.fail(Kind::Malformed, QStringLiteral("Reply body is empty"));
    }
    c.drain();
    if (!sawBody && !c.failed())
        c.fail(Kind::Malformed, QStringLiteral("Reply has no SOAP body"));
    return result;
}

} // namespace

QVariant SoapReplyDecoder::decode(QByteArray body, const ResultType &type, ServiceFault *fault, int maxDepth)
{
    *fault = ServiceFault();
    // The tree and the records of a large reply take some 1.75 times its size: the heap takes that
    // from the kernel at once (a first decode faulted page by page for a third of its time).
    if (body.size() >= RESERVE_FROM_BYTES)
        HeapReserve::prepare(size_t(body.size()) * 7 / 4);
    // Styles register themselves as they are decoded; only a reply without fault may keep them.
    Elementstyle::PendingRegistrations styles;
    QVariant v;
    {
        SoapReplyCursor cursor(std::move(body), maxDepth, MAX_ELEMENTS);
        SoapValueReader values(cursor, MAX_LIST_ITEMS);
        SoapRecordBuilder records(cursor, values, MAX_RECORDS);
        values.setRecordBuilder(&records);
        ServiceFault soapFault;
        v = envelope(cursor, values, type, &soapFault);
        if (cursor.failed()) {
            *fault = cursor.error();
            v = QVariant();
        } else if (soapFault.isFault()) {
            *fault = soapFault;
            v = QVariant();
        }
    }
    if (!fault->isFault())
        styles.commit();
    return v;
}
