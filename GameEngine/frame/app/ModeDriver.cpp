#include "GameEngine/frame/app/ModeDriver.h"

#include "GameEngine/frame/app/StandInModeDriver.h"

namespace {
IModeDriver* g_installed = nullptr;
}

IModeDriver& GetModeDriver() { return g_installed ? *g_installed : StandInModeDriver::Instance(); }

void SetModeDriver(IModeDriver* driver) { g_installed = driver; }
