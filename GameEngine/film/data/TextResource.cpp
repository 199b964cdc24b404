/*
 * Keeps each line's name and text in two maps under the same running id, all behind one lock. Add
 * takes the next id, and Get copies both strings out whole.
 */
#include "GameEngine/film/data/TextResource.h"

#include <algorithm>

namespace FILM {

namespace {

bool CopyWhole(const std::map<int32_t, std::u16string>& table, int32_t id, char16_t* out, int capacity) {
    auto it = table.find(id);
    // An id missing from the table, a null buffer or a negative capacity gives false.
    if (it == table.end() || !out || capacity < 0) return false;
    const std::u16string& s = it->second;
    // The capacity must also hold the terminator, so a 5-character string needs 6 or more.
    if (s.size() >= static_cast<size_t>(capacity)) return false;
    std::copy(s.begin(), s.end(), out);
    out[s.size()] = u'\0';
    return true;
}

}  // namespace

TextResource* TextResource::Create() {
    auto* t = new TextResource();
    t->AddRef();
    return t;
}

void TextResource::Add(std::u16string_view name, std::u16string_view text) {
    CriticalSectionLock lock(m_lock);
    m_names[m_nextId] = std::u16string(name);
    m_texts[m_nextId] = std::u16string(text);
    ++m_nextId;
}

int32_t TextResource::GetLastId() const {
    CriticalSectionLock lock(m_lock);
    return m_nextId - 1;
}

bool TextResource::Get(int32_t id, char16_t* name, int nameCapacity, char16_t* text, int textCapacity) const {
    CriticalSectionLock lock(m_lock);
    // The name is copied first; when it fails, && skips the text.
    return CopyWhole(m_names, id, name, nameCapacity) && CopyWhole(m_texts, id, text, textCapacity);
}

}  // namespace FILM
