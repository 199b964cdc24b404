#include "GameEngine/media/sound/SoundFiles.h"

#include <atomic>

namespace {
std::atomic<SoundFileOpener*> g_opener{nullptr};
}

SoundFileOpener* GetSoundFileOpener() { return g_opener.load(); }
void SetSoundFileOpener(SoundFileOpener* opener) { g_opener.store(opener); }
