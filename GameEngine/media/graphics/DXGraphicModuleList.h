#pragma once
// The ordered list of render modules: called in ascending key order (equal keys
// in registration order), results combined by bitwise AND from 1. The list is a
// render module itself, so lists nest.

#include <map>

#include "common/DXGraphicModule.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

class DXGraphicModuleList : public InterfaceBase<DXGraphicModule> {
public:
    DXGraphicModuleList() = default;

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    int32_t Render() override;
    int32_t PostRender() override;

    // Adds a reference to the module; a null module is refused.
    int32_t Register(DXGraphicModule* module, int32_t key);
    // Removes the first entry (lowest key) holding the module and releases it.
    int32_t Unregister(DXGraphicModule* module);
    int32_t Clear();

protected:
    ~DXGraphicModuleList() override;

private:
    template <class F>
    int32_t Broadcast(F call);

    CriticalSection m_lock;
    std::multimap<int32_t, DXGraphicModule*> m_modules;
};
