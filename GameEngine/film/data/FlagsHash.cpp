#include "GameEngine/film/data/FlagsHash.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "GameEngine/film/data/BinaryArchive.h"

namespace FILM {

FlagsHash* FlagsHash::Create() {
    auto* h = new FlagsHash();
    h->AddRef();
    return h;
}

FlagsHash::~FlagsHash() { ClearLocked(); }

FlagBase* FlagsHash::Get(const char16_t* name) {
    return Get(name ? std::u16string_view(name) : std::u16string_view());
}

FlagBase* FlagsHash::Get(std::u16string_view name) {
    CriticalSectionLock lock(m_lock);
    auto it = m_flags.find(name);
    if (it == m_flags.end()) {
        FlagBase* v = FlagBase::Create();  // the store's reference
        it = m_flags.emplace(std::u16string(name), v).first;
    }
    it->second->AddRef();
    return it->second;
}

void FlagsHash::ClearLocked() {
    for (auto& [name, value] : m_flags) value->Release();
    m_flags.clear();
}

void FlagsHash::Clear() {
    CriticalSectionLock lock(m_lock);
    ClearLocked();
}

bool FlagsHash::InsertLocked(std::u16string_view name, FlagBase* value) {
    if (!value) return false;
    value->AddRef();
    auto it = m_flags.find(name);
    if (it == m_flags.end()) {
        m_flags.emplace(std::u16string(name), value);
    } else {
        FlagBase* old = it->second;
        it->second = value;
        old->Release();
    }
    return true;
}

bool FlagsHash::Insert(std::u16string_view name, FlagBase* value) {
    CriticalSectionLock lock(m_lock);
    return InsertLocked(name, value);
}

FlagsHash* FlagsHash::Clone() const {
    FlagsHash* copy = Create();
    CriticalSectionLock lock(m_lock);
    // The copy is private to this call until it is returned, so filling it under
    // its own lock cannot meet another thread.
    CriticalSectionLock copyLock(copy->m_lock);
    // Copied in name order, so each name goes at the end without a search.
    for (const auto& [name, value] : m_flags) {
        FlagBase* v = FlagBase::Create();
        v->Assign(*value);
        copy->m_flags.emplace_hint(copy->m_flags.end(), name, v);  // takes the creation's reference
    }
    return copy;
}

bool FlagsHash::CopyFrom(const FlagsHash* source) {
    if (!source) return false;
    if (source == this) return true;
    // Copied from a private clone, so the source's lock and this store's lock are
    // never held together (two stores copying into each other cannot deadlock).
    FlagsHash* snapshot = source->Clone();
    {
        CriticalSectionLock lock(m_lock);
        for (const auto& [name, value] : snapshot->m_flags) InsertLocked(name, value);
    }
    snapshot->Release();
    return true;
}

size_t FlagsHash::Count() const {
    CriticalSectionLock lock(m_lock);
    return m_flags.size();
}

void FlagsHash::ForEach(const std::function<void(const std::u16string&, const FlagBase&)>& visit) const {
    CriticalSectionLock lock(m_lock);
    for (const auto& [name, value] : m_flags) visit(name, *value);
}

bool FlagsHash::Save(IByteStream* stream) const {
    if (!stream) return false;
    CriticalSectionLock lock(m_lock);
    if (stream->Write(kImageMagic, 4) != 4) return false;
    // A name the reader would refuse cannot be saved faithfully; such flags are
    // left out so that the rest of the image still loads.
    int32_t count = 0;
    for (const auto& entry : m_flags) count += entry.first.size() < kMaxNameUnits ? 1 : 0;
    BinaryArchive archive(stream);
    if (!archive.WriteVarInt(count)) return false;
    for (const auto& [name, value] : m_flags) {
        if (name.size() >= kMaxNameUnits) continue;
        if (!archive.WriteString(name)) return false;
        if (!value->Save(archive)) return false;
    }
    return true;
}

bool FlagsHash::Load(IByteStream* stream) {
    CriticalSectionLock lock(m_lock);
    ClearLocked();
    if (!stream) return false;
    char magic[4];
    if (stream->Read(magic, 4) != 4 || std::memcmp(magic, kImageMagic, 4) != 0) return false;
    BinaryArchive archive(stream);
    int32_t count;
    if (!archive.ReadVarInt(&count)) return false;
    // The count is only a loop bound: each record must really be there.
    std::u16string name;
    for (int32_t i = 0; i < count; ++i) {
        if (!archive.ReadString(name, kMaxNameUnits)) return false;
        FlagBase* v = FlagBase::Create();
        if (!v->Load(archive)) {
            v->Release();
            return false;
        }
        // Images are written in name order, so each name normally goes after the
        // last one: placed there directly, without a search of the whole store.
        if (!m_flags.empty() && std::prev(m_flags.end())->first < name)
            m_flags.emplace_hint(m_flags.end(), std::move(name), v);  // takes the creation's reference
        else {
            InsertLocked(name, v);
            v->Release();
        }
    }
    return true;
}

}  // namespace FILM
