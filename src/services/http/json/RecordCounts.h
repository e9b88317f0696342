#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

class Record;

// A count for each record met, keyed by its address: what the weighing of JSON output knows of
// each record (open while its children are being counted, then its count), and the records the
// writer wrote. One flat table, probed in place: a node-based map took an allocation per record
// and cost large output a fifth of its time.
class RecordCounts
{
public:
    static constexpr qint64 OPEN = -1;

    // The entry of r, made (with `made` set, and OPEN) when r is new.
    qint64 &at(const Record *r, bool *made)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        size_t i = slot(r);
        while (m_slots[i].record && m_slots[i].record != r)
            i = (i + 1) & (m_slots.size() - 1);
        *made = !m_slots[i].record;
        if (*made) {
            m_slots[i] = { r, OPEN };
            ++m_used;
        }
        return m_slots[i].count;
    }
    // r's count, OPEN, or nothing when r was never met.
    std::optional<qint64> find(const Record *r) const
    {
        if (m_slots.empty())
            return std::nullopt;
        for (size_t i = slot(r); m_slots[i].record; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].record == r)
                return m_slots[i].count;
        }
        return std::nullopt;
    }

private:
    struct Slot
    {
        const Record *record = nullptr;
        qint64 count = 0;
    };
    size_t slot(const Record *r) const
    {
        // Records are aligned heap blocks: the low bits say nothing, the multiplication spreads the rest.
        return size_t((quintptr(r) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_slots.size() - 1);
    }
    void grow();

    std::vector<Slot> m_slots; // a power of two, at most half full
    size_t m_used = 0;
};
