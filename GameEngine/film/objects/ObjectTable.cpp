#include "GameEngine/film/objects/ObjectTable.h"

#include <utility>

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "platform/core/Format.h"

namespace FILM {

ObjectTable::ObjectTable() : m_drawList(new DXGraphicModuleList()) {}

ObjectTable::~ObjectTable() {
    m_drawList.Reset();
    m_objects.clear();
}

objectBase* ObjectTable::Find(const char16_t* name) const {
    if (!name) return nullptr;
    // lower_bound is the first of equal keys, which is the oldest (insertion order).
    auto it = m_objects.lower_bound(name);
    return it != m_objects.end() && it->first == name ? it->second.Get() : nullptr;
}

bool ObjectTable::Add(const char16_t* name, objectBase* object) {
    if (!name || !object) return false;
    // A multimap inserts after the entries of an equal key.
    m_objects.emplace(name, IFaceHolder<objectBase>(object));
    return true;
}

void ObjectTable::Animate(objectBase* object, uint32_t frame) {
    if (object) object->Animate(frame);
}

void ObjectTable::AnimateAll(uint32_t frame) {
    ForEach([&](objectBase* o) { Animate(o, frame); });
}

void ObjectTable::HandOver(IFaceHolder<objectBase>* holder) {
    // The table's own reference moves to the deferred release thread, so the
    // last release is never left to the table: destroying a picture joins its
    // loader.
    objDelete::Instance().PostRelease(holder->Detach());
}

void ObjectTable::RemoveFinished(uint32_t frame, int backgroundNumber) {
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        objectBase* o = it->second.Get();
        if (!o->IsFinished(frame)) continue;
        PassVoices(o, it->first, backgroundNumber);
        // Out of last frame's draw list too, so no reference stays behind here.
        m_drawList->Unregister(o);
        IFaceHolder<objectBase> leaving(std::move(it->second));
        m_objects.erase(it);
        HandOver(&leaving);
        return;
    }
}

void ObjectTable::PassVoices(objectBase* object, std::u16string name, int backgroundNumber) {
    (void)name;
    const std::u16string background = FormatLimited(11, u"BGS%d", backgroundNumber);
    if (objectBase* target = Find(background.c_str())) object->CopyVoicesTo(target, background.c_str());
}

bool ObjectTable::BuildDrawList(uint32_t frame) {
    m_drawList->Clear();
    ForEach([&](objectBase* o) {
        if (o->IsActive(frame) && !o->IsFinished(frame)) m_drawList->Register(o, o->GetPriority());
    });
    return true;
}

bool ObjectTable::Clear() {
    m_drawList->Clear();
    auto leaving = std::move(m_objects);
    m_objects.clear();
    for (auto& entry : leaving) HandOver(&entry.second);
    return true;
}

void ObjectTable::SetOrigin(float x, float y, float scale) {
    m_originX = x;
    m_originY = y;
    m_scale = scale;
    ForEach([&](objectBase* o) { o->SetOrigin(x, y, scale); });
}

void ObjectTable::Update(uint32_t frame) {
    ForEach([&](objectBase* o) { o->Update(frame); });
}

bool ObjectTable::Pause(uint32_t frame) {
    ForEach([&](objectBase* o) { o->Pause(frame); });
    return true;
}

bool ObjectTable::Resume(uint32_t frame) {
    ForEach([&](objectBase* o) { o->Resume(frame); });
    return true;
}

bool ObjectTable::SetSpeed(float factor) {
    ForEach([&](objectBase* o) { o->SetSpeed(factor); });
    return true;
}

bool ObjectTable::Seek(uint64_t frame) {
    ForEach([&](objectBase* o) { o->Seek(frame); });
    return true;
}

void ObjectTable::SetUserValue(uint32_t frame) {
    ForEach([&](objectBase* o) { o->SetUserValue(frame); });
}

}  // namespace FILM
