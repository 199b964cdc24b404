/*
 * Holds the installed opener atomically; with none installed, GetSoundFileOpener falls back to the
 * engine's opener.
 */
#include "GameEngine/media/sound/SoundFiles.h"

#include <atomic>

namespace {
std::atomic<SoundFileOpener*> g_opener{nullptr};
}

SoundFileOpener* GetSoundFileOpener() {
    SoundFileOpener* installed = g_opener.load();
    return installed ? installed : GetEngineSoundFileOpener();
}
void SetSoundFileOpener(SoundFileOpener* opener) { g_opener.store(opener); }
