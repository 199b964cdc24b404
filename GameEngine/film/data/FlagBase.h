#pragma once
// A typed value of the script engine: a signed 32-bit integer, a float, a UTF-16
// string or a boolean, readable as any of integer, boolean or string through the
// shared text/value conversion rules. Each value carries a signed attribute that
// travels with copies and flag images. Every operation holds the value's own
// lock for its whole duration; no operation holds two value locks at once.

#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/film/data/ByteStream.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/core/Variant.h"

namespace FILM {

class BinaryArchive;

// Type numbers as stored in flag images.
enum class FlagType : int32_t {
    Int = static_cast<int32_t>(VariantType::Int),
    Float = static_cast<int32_t>(VariantType::Float),
    String = static_cast<int32_t>(VariantType::String),
    Bool = static_cast<int32_t>(VariantType::Bool),
};

class FlagBase : public InterfaceBase<IFace> {
public:
    // Strings of this many units or more are refused by the reader; the writer
    // cuts longer ones so that every saved value loads back.
    static constexpr uint32_t kMaxStringUnits = 1024;

    FlagBase() = default;
    // A new value (the integer 0, attribute -1) with one reference for the caller.
    static FlagBase* Create();

    void SetBool(int b);
    void SetInt(int32_t v);
    void SetString(const char16_t* s);
    void SetString(std::u16string_view s);
    // Only for values read back from images and for tests: the engine never sets
    // a float itself.
    void SetFloat(float f);
    // Copies attribute and value of source (a deep copy).
    void Assign(const FlagBase& source);

    // -1 for true, 0 for false.
    int32_t GetBool() const;
    int32_t GetInt() const;
    std::u16string GetString() const;

    FlagType GetType() const;
    int32_t GetAttribute() const;
    void SetAttribute(int32_t attribute);
    // The stored float (0 when the value holds another type).
    float GetFloat() const;

    // The value record: attribute, type, value.
    bool Save(BinaryArchive& archive) const;
    bool Load(BinaryArchive& archive);
    bool Save(IByteStream* stream) const;
    bool Load(IByteStream* stream);

protected:
    ~FlagBase() override = default;

private:
    // Sets the value and resets the attribute, as every setter does.
    void Set(Variant value);
    // m_value converted to type (flags as the conversion rules take them).
    bool Convert(VariantType type, uint32_t flags, Variant* out) const;

    mutable Mutex m_lock;
    int32_t m_attribute = -1;
    Variant m_value = Variant::FromInt(0);
};

}  // namespace FILM
