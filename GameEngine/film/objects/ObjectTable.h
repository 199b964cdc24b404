#pragma once
// A script layer's drawable objects by name, with the layer's own draw list.
// Names may repeat (all colour fades are "Z"); objects of one name keep their
// insertion order and a lookup finds the oldest. Every walk goes in name order
// (by UTF-16 code unit, so "BGS10" comes before "BGS9", and "Z" after both).
// Engine thread only, under the layer's pass lock.

#include <cstdint>
#include <map>
#include <string>

#include "GameEngine/film/objects/ObjectBase.h"
#include "GameEngine/media/graphics/DXGraphicModuleList.h"
#include "common/IFaceHolder.h"

namespace FILM {

class ObjectTable {
public:
    ObjectTable();
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    // The oldest object under exactly that name (no reference added), or null.
    objectBase* Find(const char16_t* name) const;
    // Takes a reference; the object goes after any of the same name. False only
    // for a null name or object.
    bool Add(const char16_t* name, objectBase* object);

    void Animate(objectBase* object, uint32_t frame);
    void AnimateAll(uint32_t frame);
    // Removes the first finished object in name order (one per call), handing its
    // voices to the background "BGS<n>" and its release to the deferred release thread.
    void RemoveFinished(uint32_t frame, int backgroundNumber);
    void PassVoices(objectBase* object, std::u16string name, int backgroundNumber);
    // Rebuilds the draw list from the active, unfinished objects by priority.
    bool BuildDrawList(uint32_t frame);
    // Empties the draw list and hands every object to the deferred release thread.
    bool Clear();

    void SetOrigin(float x, float y, float scale);
    void Update(uint32_t frame);
    bool Pause(uint32_t frame);
    bool Resume(uint32_t frame);
    bool SetSpeed(float factor);
    bool Seek(uint64_t frame);
    void SetUserValue(uint32_t frame);

    // The layer draws this as part of its own frame.
    DXGraphicModuleList* GetDrawList() const { return m_drawList.Get(); }
    size_t Count() const { return m_objects.size(); }

private:
    template <class F>
    void ForEach(F call) {
        for (auto& entry : m_objects) call(entry.second.Get());
    }
    static void HandOver(IFaceHolder<objectBase>* holder);

    std::multimap<std::u16string, IFaceHolder<objectBase>> m_objects;
    IFaceHolder<DXGraphicModuleList> m_drawList;
    float m_originX = 0, m_originY = 0, m_scale = 1;
};

}  // namespace FILM
