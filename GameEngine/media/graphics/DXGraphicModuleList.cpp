// The ordered list of render modules.

#include "GameEngine/media/graphics/DXGraphicModuleList.h"

// Releases every module still registered.
DXGraphicModuleList::~DXGraphicModuleList() { Clear(); }

// Every module is called under the lock, even after one fails. Results are ANDed and only bit 0
// counts: results 1, 3, 1 give 1, but 1 then 2 gives 0.
template <class F>
int32_t DXGraphicModuleList::Broadcast(F call) {
    CriticalSectionLock lock(m_lock);
    int32_t result = 1;
    for (auto& [key, module] : m_modules) result &= call(module);
    return result & 1;
}

int32_t DXGraphicModuleList::OnLostDevice() {
    return Broadcast([](DXGraphicModule* m) { return m->OnLostDevice(); });
}

int32_t DXGraphicModuleList::OnResetDevice(IGfxDevice* device) {
    return Broadcast([device](DXGraphicModule* m) { return m->OnResetDevice(device); });
}

int32_t DXGraphicModuleList::PreRender() {
    return Broadcast([](DXGraphicModule* m) { return m->PreRender(); });
}

int32_t DXGraphicModuleList::Render() {
    return Broadcast([](DXGraphicModule* m) { return m->Render(); });
}

int32_t DXGraphicModuleList::PostRender() {
    return Broadcast([](DXGraphicModule* m) { return m->PostRender(); });
}

// The same module may be registered several times, and each entry holds its own reference.
int32_t DXGraphicModuleList::Register(DXGraphicModule* module, int32_t key) {
    if (!module) return 0;
    CriticalSectionLock lock(m_lock);
    module->AddRef();
    // A multimap inserts after every entry of an equal key.
    m_modules.emplace(key, module);
    return 1;
}

int32_t DXGraphicModuleList::Unregister(DXGraphicModule* module) {
    CriticalSectionLock lock(m_lock);
    // Searches in key order and stops at the first match; an absent module yields 0.
    for (auto it = m_modules.begin(); it != m_modules.end(); ++it) {
        if (it->second != module) continue;
        m_modules.erase(it);
        module->Release();
        return 1;
    }
    return 0;
}

int32_t DXGraphicModuleList::Clear() {
    CriticalSectionLock lock(m_lock);
    // The map is moved out and cleared, so the list is already empty while the modules are
    // released.
    auto modules = std::move(m_modules);
    m_modules.clear();
    for (auto& [key, module] : modules) module->Release();
    return 1;
}
