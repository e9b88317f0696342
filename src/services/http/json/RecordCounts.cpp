/*
 * Doubles the table, from 1024 slots up, and probes each record in anew, since its slot depends on
 * the table's size.
 */
#include "RecordCounts.h"

#include <algorithm>
#include <utility>

void RecordCounts::grow()
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(1024, m_slots.size() * 2)));
    for (const Slot &s : old) {
        if (!s.record)
            continue;
        size_t i = slot(s.record);
        while (m_slots[i].record)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = s;
    }
}
