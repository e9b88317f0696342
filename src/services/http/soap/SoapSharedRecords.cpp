/*
 * Remembers for each record type asked about whether its records may be shared, and keeps decoded
 * records under the content hash of their element.
 */
#include "SoapSharedRecords.h"

bool SoapSharedRecords::shareable(const RecordType *type)
{
    const auto known = m_shareable.constFind(type);
    if (known != m_shareable.constEnd())
        return *known;
    bool plain = !type->fields().isEmpty();
    for (const FieldInfo &f : type->fields()) {
        switch (f.kind) {
        case FieldKind::String:
        case FieldKind::Int:
        case FieldKind::Bool:
        case FieldKind::Double:
            break;
        default:
            plain = false;
        }
    }
    m_shareable.insert(type, plain);
    return plain;
}

const SoapSharedRecords::Kept *SoapSharedRecords::find(size_t hash) const
{
    const auto it = m_kept.constFind(hash);
    return it == m_kept.constEnd() ? nullptr : &*it;
}

void SoapSharedRecords::keep(size_t hash, const Kept &kept)
{
    // At the limit nothing more goes in, not even under a known hash; below it, a repeated hash
    // replaces the older entry.
    if (m_kept.size() < MAX_KEPT)
        m_kept.insert(hash, kept);
}
