/*
 * Hashes names with FNV-1a followed by a final mix, and files them in a linearly probed table that
 * doubles before an insert would fill more than half its slots. Each slot keeps the upper half of
 * the hash as a tag, so a full name comparison happens only when the tags match.
 */
#include "GameEngine/frame/files/PackNameTable.h"

namespace PACKFILE {

uint64_t PackNameTable::Hash(std::u16string_view name) {
    // FNV-1a over the units, then mixed so that every bit of the result
    // depends on every unit.
    uint64_t h = 0xcbf29ce484222325ull;
    for (char16_t c : name) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

size_t PackNameTable::SlotOf(std::u16string_view name, uint64_t hash) const {
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = uint32_t(hash >> 32);
    // The table size is a power of two, so the mask wraps the probe. The loop ends because at
    // least half the slots stay empty.
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.value == kNone || (s.tag == tag && NameOf(s) == name)) return i;
    }
}

void PackNameTable::Grow() {
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot& s : old)
        if (s.value != kNone) m_slots[SlotOf(NameOf(s), Hash(NameOf(s)))] = s;
}

uint32_t PackNameTable::Insert(std::u16string_view name, uint32_t value) {
    // For example, 64 slots hold up to 32 names; the 33rd insert doubles the table to 128 slots.
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    const uint64_t hash = Hash(name);
    Slot& s = m_slots[SlotOf(name, hash)];
    if (s.value == kNone && value != kNone) {
        s = {uint32_t(hash >> 32), value, uint32_t(m_names.size()), uint32_t(name.size())};
        m_names.insert(m_names.end(), name.begin(), name.end());
        ++m_used;
    }
    return s.value;
}

uint32_t PackNameTable::Find(std::u16string_view name) const {
    if (m_slots.empty()) return kNone;
    return m_slots[SlotOf(name, Hash(name))].value;
}

void PackNameTable::Clear() {
    m_slots.clear();
    m_names.clear();
    m_used = 0;
}

}  // namespace PACKFILE
