/*
 * Builds records from the elements of a reply. record() creates one and walks the element's
 * children; field() matches each child to a field by name and stores it, through direct() and a
 * typed setter where possible, else through the value reader and assign(). Items of lists sent as
 * repeated elements gather in the Building and reach the record in finish(), after the last child.
 * Errors are kept on the cursor: a null record alone does not mean failure, so callers ask
 * c.failed().
 */
#include "SoapRecordBuilder.h"

#include <optional>

namespace {
using Kind = ServiceFault::Kind;
using Where = SoapValueReader::Where;
} // namespace

SoapRecordBuilder::SoapRecordBuilder(SoapReplyCursor &cursor, SoapValueReader &values, int maxRecords)
    : c(cursor)
    , m_values(values)
    , m_maxRecords(maxRecords)
{ }

// Counts the records created for the reply, nested ones included, and refuses the one that goes
// over: with a limit of 1000 the 1001st fails. A record reused by nestedRecord() is not created
// again and costs nothing.
RecordRef SoapRecordBuilder::newRecord(const RecordType *type)
{
    if (++m_records > m_maxRecords) {
        c.fail(Kind::Refused, QStringLiteral("Reply holds more than %1 records; refused").arg(m_maxRecords));
        return {};
    }
    return type->create();
}

RecordRef SoapRecordBuilder::record(const RecordType *rt)
{
    // Without a type the element is passed over and the result is null, with no fault set.
    if (!rt) {
        c.skip();
        return {};
    }
    Building b(newRecord(rt), rt);
    if (!b.record)
        return {};
    // field() has to consume the child it is given, also when it ignores it, so that the next
    // round finds the following sibling.
    while (c.enterNextChild()) {
        if (!field(b))
            return {};
    }
    return finish(b) ? b.record : RecordRef();
}

// A record that is a field of another: the one decoded before from the same bytes, where it may
// be shared.
RecordRef SoapRecordBuilder::nestedRecord(const RecordType *type)
{
    size_t hash = 0;
    // The content hash is asked for last, so it is computed only for types that can be shared.
    if (!type || m_values.atDepthLimit() || !m_shared.shareable(type) || !c.contentHash(&hash))
        return record(type);
    if (const SoapSharedRecords::Kept *kept = m_shared.find(hash)) {
        // Equal hashes do not prove equal content, so type and content are compared too. The skip
        // leaves the cursor past the element, just as reading it would.
        if (kept->type == type && c.sameContent(kept->element)) {
            c.skip();
            return kept->record;
        }
        return record(type); // another element of the same hash keeps its place
    }
    // Taken before record() reads on, since the cursor will have moved by the time the record is
    // kept.
    const XmlNode element = c.element();
    RecordRef r = record(type);
    // A null or partly read record must not be kept, or later equal elements would receive it.
    if (r && !c.failed())
        m_shared.keep(hash, { type, element, r });
    return r;
}

// Assigns the lists gathered from repeated elements, which are complete only once all children are
// read.
bool SoapRecordBuilder::finish(Building &b)
{
    for (const auto &entry : b.collected) {
        // A single nil element means the list itself is null. Two nil elements, or a nil beside a
        // value, stay a list with null entries.
        const bool nilList = entry.onlyNil && entry.items->size() == 1;
        if (!assignList(b, entry.field, nilList ? PlainArray() : entry.items))
            return false;
    }
    return !c.failed();
}

// Calls `set` on the record being built; a setter's refusal becomes the reply's fault.
template<class Set> bool SoapRecordBuilder::guarded(Building &b, int index, Set &&set)
{
    // Only RecordError is turned into a fault; other exceptions pass through. The message names
    // the type and field, so the index must belong to b.type.
    try {
        set();
    } catch (const RecordError &e) {
        c.fail(Kind::Decode,
            QStringLiteral("Reply value of %1.%2 was refused: %3")
                .arg(b.type->name(), b.type->fields().at(index).name, e.message()));
        return false;
    }
    return true;
}

bool SoapRecordBuilder::assign(Building &b, int index, const QVariant &v)
{
    return guarded(b, index, [&] { b.record->setFieldValue(index, v); });
}

// A list, or none (null): through the field's typed setter where it has one.
bool SoapRecordBuilder::assignList(Building &b, int index, const PlainArray &items)
{
    // Both ways keep null apart from empty: no items becomes a null pointer or an invalid
    // QVariant, not an empty list.
    if (const FieldSetter::List set = b.type->fields().at(index).set.list) {
        return guarded(
            b, index, [&] { set(b.record.data(), items ? RecordList::wrap(items) : QSharedPointer<RecordList>()); });
    }
    return assign(b, index, items ? QVariant::fromValue(items) : QVariant());
}

// At a field's element that is the usual kind: no reference, no id, not nil. Reads its value
// and hands it to the field's typed setter, without a QVariant. False with *handled false
// where the general way (the value reader, assign()) must take the element.
bool SoapRecordBuilder::direct(Building &b, int index, const FieldInfo &f, const Where &where, bool *handled)
{
    *handled = false;
    // Nothing has been read from the element when this or the next two checks give up, so field()
    // can still pass it to the general way.
    if (m_values.atDepthLimit() || c.hasId())
        return false;
    switch (f.kind) {
    case FieldKind::String:
    case FieldKind::Int:
    case FieldKind::Bool:
    case FieldKind::Double:
    case FieldKind::Record:
        break;
    default:
        return false;
    }
    const SoapElementInfo info = c.info(false);
    if (info.nil || !info.href.empty())
        return false;
    *handled = true;
    // From here on the element is dealt with in this method: false now means the reply failed, no
    // longer that another way should be tried.
    int children = 0;
    switch (f.kind) {
    case FieldKind::String:
        if (const FieldSetter::String set = f.set.string) {
            const QString text = c.readText(&children);
            // A string field takes text only; child elements inside it are an error, not ignored.
            if (children > 0) {
                m_values.wrongShape(where);
                return false;
            }
            return guarded(b, index, [&] { set(b.record.data(), text); });
        }
        break;
    case FieldKind::Int:
    case FieldKind::Bool: {
        const bool isInt = f.kind == FieldKind::Int;
        std::string_view plain;
        // plainText() leaves the cursor on the element. If the text parses, skip() moves past it;
        // if not, or if there is no typed setter, plainValue() below can still read the same
        // element.
        if ((isInt ? f.set.integer != nullptr : f.set.boolean != nullptr) && c.plainText(&plain)) {
            if (isInt) {
                if (const std::optional<int> n = SoapValueReader::plainInt(plain)) {
                    c.skip();
                    return guarded(b, index, [&] { f.set.integer(b.record.data(), *n); });
                }
            } else if (const std::optional<bool> flag = SoapValueReader::plainBool(plain)) {
                c.skip();
                return guarded(b, index, [&] { f.set.boolean(b.record.data(), *flag); });
            }
        }
        break;
    }
    case FieldKind::Record:
        if (const FieldSetter::RecordValue set = f.set.record) {
            RecordRef r;
            {
                // The inner block ends the nesting as soon as the record is read, before the
                // setter runs.
                const SoapValueReader::Nested nested(m_values);
                r = nestedRecord(f.recordType);
            }
            // Tells a failed read from a null record, which is a valid value and goes to the
            // setter.
            if (c.failed())
                return false;
            return guarded(b, index, [&] { set(b.record.data(), r); });
        }
        break;
    default:
        break;
    }
    // The rest (a double, a number in another form, an error): as the general way reads it.
    bool present = true;
    QVariant v;
    {
        const SoapValueReader::Nested nested(m_values);
        v = m_values.plainValue({ f.kind, f.recordType, f.elementKind, f.elementType }, info, where, &present);
    }
    if (c.failed())
        return false;
    // A value that is not present leaves the field as it was created and is no error.
    return !present || assign(b, index, v);
}

// Reads one child element into the record; false ends the record.
bool SoapRecordBuilder::field(Building &b)
{
    using SoapNames::sameBytes;
    const std::string_view name = c.name();
    const std::vector<std::string> &names = *b.names;
    // Elements mostly follow the order of the fields, so the one after the last match is tried
    // first and the full search runs only on a miss. If field 2 was last, field 3 is found with
    // one comparison; a repeat of field 2 or a jump to field 5 takes the search.
    int index = b.next < int(names.size()) && sameBytes(names[size_t(b.next)], name)
        ? b.next
        : SoapNames::fieldIndex(names, name);
    if (index >= 0)
        b.next = index + 1;
    // An element the type has no field for is skipped, not refused.
    if (index < 0) {
        c.skip();
        return !c.failed();
    }
    const FieldInfo &f = b.type->fields().at(index);
    const Where where { b.type, &f.name };
    if (f.kind == FieldKind::List) {
        const SoapElementInfo info = c.info();
        // A list given by reference is not handled here; direct() declines lists, so it ends in
        // m_values.value() below.
        if (info.href.empty()) {
            Collected *target = nullptr;
            for (auto &entry : b.collected) {
                if (entry.field == index)
                    target = &entry;
            }
            // The entry is made only when an item needs it, because an existing entry marks the
            // field as sent in repeated elements. Append may move the entries, so the pointer is
            // taken again afterwards.
            auto collect = [&]() -> Collected & {
                if (!target) {
                    b.collected.append({ index, PlainArray::create() });
                    target = &b.collected.last();
                }
                return *target;
            };
            if (info.nil) {
                // A nil element among repeated ones is a nil item, in its place.
                c.skip();
                Collected &entry = collect();
                if (!m_values.roomFor(entry.items->size(), where))
                    return false;
                entry.items->append(SoapValueReader::nullEntry(f.elementKind));
                return !c.failed();
            }
            PlainArray array = PlainArray::create();
            const bool literal
                = m_values.list({ f.kind, f.recordType, f.elementKind, f.elementType }, info, where, array.data());
            if (c.failed())
                return false;
            // Once a field has an entry, later elements add to it whatever their form, so a nil
            // item before them is not lost.
            if (literal || target) {
                // One element of a list sent as repeated elements.
                Collected &entry = collect();
                if (!m_values.roomFor(entry.items->size(), where))
                    return false;
                entry.items->append(*array);
                entry.onlyNil = false;
                return true;
            }
            // The element was a whole array: it is assigned at once and leaves no entry for
            // finish().
            return assignList(b, index, array);
        }
    }
    bool handled = false;
    const bool done = direct(b, index, f, where, &handled);
    if (handled)
        return done;
    // What is left are references, elements with an id, nil values, the depth limit and the kinds
    // direct() does not take.
    bool present = true;
    const QVariant v = m_values.value({ f.kind, f.recordType, f.elementKind, f.elementType }, where, &present);
    if (c.failed())
        return false;
    return !present || assign(b, index, v);
}
