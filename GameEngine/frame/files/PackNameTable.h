#pragma once
// The names of a pack's entries in one hash table: open addressing over a flat
// array of slots, the names themselves kept side by side in one block. A
// lookup hashes the name once and compares it only with a name whose hash
// matches, so it costs the same however many names the pack holds and however
// alike they are, and it touches two places in memory: its slot and the name.

#include <cstdint>
#include <string_view>
#include <vector>

namespace PACKFILE {

class PackNameTable {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Enters name with value unless the name is there already; either way the
    // value now held for the name. kNone is no value.
    uint32_t Insert(std::u16string_view name, uint32_t value);
    // The value held for name, or kNone.
    uint32_t Find(std::u16string_view name) const;

    size_t Size() const { return m_used; }
    void Clear();

    // The hash a name is filed under: its upper half is kept as the slot's
    // tag, its low bits pick the first slot looked at.
    static uint64_t Hash(std::u16string_view name);

private:
    struct Slot {
        uint32_t tag = 0;       // the hash's upper half
        uint32_t value = kNone; // kNone: the slot is empty
        uint32_t offset = 0;    // of the name in m_names
        uint32_t length = 0;
    };

    // The slot that holds name, or the empty slot where it would go.
    size_t SlotOf(std::u16string_view name, uint64_t hash) const;
    std::u16string_view NameOf(const Slot& slot) const { return {m_names.data() + slot.offset, slot.length}; }
    void Grow();

    std::vector<Slot> m_slots;  // a power of two long, at most half of them used
    std::vector<char16_t> m_names;
    size_t m_used = 0;
};

}  // namespace PACKFILE
