/*
 * Implements a locked flag value. Every setter goes through Set, which also resets the attribute.
 * Getters convert the value under the lock with the shared conversion rules. Save and Load write
 * and read the value record through a BinaryArchive, and the stream overloads wrap one around the
 * stream.
 */
#include "GameEngine/film/data/FlagBase.h"

#include "GameEngine/film/data/BinaryArchive.h"

namespace FILM {

FlagBase* FlagBase::Create() {
    auto* v = new FlagBase();
    v->AddRef();
    return v;
}

void FlagBase::Set(Variant value) {
    MutexLock lock(m_lock);
    m_value = std::move(value);
    // Any new value puts the attribute back to -1, so an attribute is kept only through Assign or
    // a later SetAttribute.
    m_attribute = -1;
}

void FlagBase::SetBool(int b) { Set(Variant::FromBool(b != 0)); }
void FlagBase::SetInt(int32_t v) { Set(Variant::FromInt(v)); }
void FlagBase::SetString(const char16_t* s) { SetString(s ? std::u16string_view(s) : std::u16string_view()); }
void FlagBase::SetString(std::u16string_view s) { Set(Variant::FromString(std::u16string(s))); }
void FlagBase::SetFloat(float f) { Set(Variant::FromFloat(f)); }

void FlagBase::Assign(const FlagBase& source) {
    if (&source == this) return;
    // The source is copied under its own lock first, so the two locks never nest.
    int32_t attribute;
    Variant value;
    {
        MutexLock lock(source.m_lock);
        attribute = source.m_attribute;
        value = source.m_value;
    }
    MutexLock lock(m_lock);
    m_attribute = attribute;
    m_value = std::move(value);
}

bool FlagBase::Convert(VariantType type, uint32_t flags, Variant* out) const {
    MutexLock lock(m_lock);
    return ChangeVariantType(m_value, type, flags, out);
}

int32_t FlagBase::GetBool() const {
    Variant v;
    // A failed conversion reads as 0 (false), just as GetInt falls back to 0 and GetString to the
    // empty string.
    return Convert(VariantType::Bool, kVariantAlphaBool, &v) && v.BoolValue() ? -1 : 0;
}

int32_t FlagBase::GetInt() const {
    Variant v;
    return Convert(VariantType::Int, 0, &v) ? v.IntValue() : 0;
}

std::u16string FlagBase::GetString() const {
    Variant v;
    return Convert(VariantType::String, kVariantAlphaBool, &v) ? v.StringValue() : std::u16string();
}

FlagType FlagBase::GetType() const {
    MutexLock lock(m_lock);
    return static_cast<FlagType>(m_value.Type());
}

int32_t FlagBase::GetAttribute() const {
    MutexLock lock(m_lock);
    return m_attribute;
}

void FlagBase::SetAttribute(int32_t attribute) {
    MutexLock lock(m_lock);
    m_attribute = attribute;
}

float FlagBase::GetFloat() const {
    MutexLock lock(m_lock);
    // There is no conversion here: an integer 3 reads as 0.0f, unlike GetInt, which converts.
    return m_value.Type() == VariantType::Float ? m_value.FloatValue() : 0.0f;
}

bool FlagBase::Save(BinaryArchive& archive) const {
    MutexLock lock(m_lock);
    // The attribute comes first, then the type number, in the order Load reads them.
    if (!archive.WriteVarInt(m_attribute)) return false;
    if (!archive.WriteVarInt(static_cast<int32_t>(m_value.Type()))) return false;
    switch (m_value.Type()) {
    case VariantType::Int:
        return archive.WriteVarInt(m_value.IntValue());
    case VariantType::Bool:  // widened with its sign: -1 or 0
        return archive.WriteVarInt(m_value.BoolValue() ? -1 : 0);
    case VariantType::Float:
        return archive.WriteFloat(m_value.FloatValue());
    case VariantType::String: {
        // A string the reader would refuse is cut to the longest prefix it takes
        // (never splitting a surrogate pair), so the saved store loads back whole.
        std::u16string_view s = m_value.StringValue();
        // With kMaxStringUnits 1024, a 2000-unit string is cut to 1023 units. It is cut to 1022
        // when unit 1022, the last one kept, is a high surrogate.
        if (s.size() >= kMaxStringUnits) {
            size_t n = kMaxStringUnits - 1;
            if (s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
            s = s.substr(0, n);
        }
        return archive.WriteString(s);
    }
    // An Empty value has no body to write, so the call reports failure.
    case VariantType::Empty:
        break;
    }
    return false;
}

bool FlagBase::Load(BinaryArchive& archive) {
    MutexLock lock(m_lock);
    int32_t attribute, type;
    if (!archive.ReadVarInt(&attribute)) return false;
    m_attribute = attribute;  // taken over at once, as the format's readers expect
    if (!archive.ReadVarInt(&type)) return false;
    // Type numbers other than the four flag types fall out of the switch and fail, and m_value
    // keeps its previous content.
    switch (static_cast<FlagType>(type)) {
    case FlagType::Int: {
        int32_t v;
        if (!archive.ReadVarInt(&v)) return false;
        m_value = Variant::FromInt(v);
        return true;
    }
    case FlagType::Bool: {
        int32_t v;
        if (!archive.ReadVarInt(&v)) return false;
        // Any nonzero stored integer reads back as true, the -1 that Save writes included.
        m_value = Variant::FromBool(v != 0);
        return true;
    }
    case FlagType::Float: {
        float f;
        if (!archive.ReadFloat(&f)) return false;
        m_value = Variant::FromFloat(f);
        return true;
    }
    case FlagType::String: {
        std::u16string text;
        // On failure m_value keeps its old value, because text is assigned only after the whole
        // string has arrived.
        if (!archive.ReadString(text, kMaxStringUnits)) return false;
        m_value = Variant::FromString(std::move(text));
        return true;
    }
    }
    return false;
}

bool FlagBase::Save(IByteStream* stream) const {
    // The temporary archive holds a stream reference only for this call, and the record is written
    // at the stream's current position.
    BinaryArchive a(stream);
    return Save(a);
}

bool FlagBase::Load(IByteStream* stream) {
    BinaryArchive a(stream);
    return Load(a);
}

}  // namespace FILM
