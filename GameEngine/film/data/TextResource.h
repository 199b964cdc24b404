#pragma once
// The name and text of every message line a script has shown, under running
// ids 0, 1, 2 ..., so that the back log can refer to a line by id and read it
// after its script layer is gone.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

namespace FILM {

class TextResource : public InterfaceBase<IFace> {
public:
    TextResource() = default;
    static TextResource* Create();

    void Add(std::u16string_view name, std::u16string_view text);
    // The id of the latest line; -1 before the first.
    int32_t GetLastId() const;
    // Copies name and text of id with their terminators; false for an unknown id
    // or when either does not fit (a name or text is never cut). When the text
    // does not fit, the name buffer already holds the name.
    bool Get(int32_t id, char16_t* name, int nameCapacity, char16_t* text, int textCapacity) const;

protected:
    ~TextResource() override = default;

private:
    // The loader thread adds lines while the back-log view may read older ones.
    mutable CriticalSection m_lock;
    std::map<int32_t, std::u16string> m_texts;
    std::map<int32_t, std::u16string> m_names;
    int32_t m_nextId = 0;
};

}  // namespace FILM
