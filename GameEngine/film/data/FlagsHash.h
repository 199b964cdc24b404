#pragma once
// A store of named flag values, ordered by name in UTF-16 code-unit order, and
// its file form, the flag image:
//   "FlgH", VarInt count, then count times: String name, value record.
// The image has no length and no terminator, so other data may follow it.
//
// Every operation holds the store's lock for its whole duration; value
// operations inside take the values' own locks (store first, value second).
// No operation holds two store locks at once.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "GameEngine/film/data/ByteStream.h"
#include "GameEngine/film/data/FlagBase.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

namespace FILM {

class FlagsHash : public InterfaceBase<IFace> {
public:
    static constexpr char kImageMagic[4] = {'F', 'l', 'g', 'H'};
    // Names of this many units or more cannot be read back from an image.
    static constexpr uint32_t kMaxNameUnits = 1024;

    FlagsHash() = default;
    // A new empty store with one reference for the caller.
    static FlagsHash* Create();

    // Get-or-create: the value under name, entered as the integer 0 when absent.
    // The caller receives its own reference.
    FlagBase* Get(const char16_t* name);
    FlagBase* Get(std::u16string_view name);
    void Clear();
    // A whole copy of this store (new value objects); one reference for the caller.
    FlagsHash* Clone() const;
    // Copies every flag of source over this store (new value objects); flags
    // that source lacks stay. False for a null source.
    bool CopyFrom(const FlagsHash* source);
    // Makes the entry under name hold value (a reference of its own), releasing
    // the object held before. False for a null value.
    bool Insert(std::u16string_view name, FlagBase* value);

    size_t Count() const;
    // Calls visit for every flag in name order, under the store's lock.
    void ForEach(const std::function<void(const std::u16string& name, const FlagBase& value)>& visit) const;

    // The flag image at the stream's position.
    bool Save(IByteStream* stream) const;
    // Clears the store, then reads an image; on failure the store keeps the flags
    // read before it.
    bool Load(IByteStream* stream);

protected:
    ~FlagsHash() override;

private:
    bool InsertLocked(std::u16string_view name, FlagBase* value);
    void ClearLocked();

    mutable CriticalSection m_lock;
    std::map<std::u16string, FlagBase*, std::less<>> m_flags;
};

}  // namespace FILM
