// A whole script run through a layer: the first bytes choose the engine's
// modes, the rest is the script file. It is loaded from a loose file, played
// for a few seconds of ticks with a pick, a pause, a seek and a restart on the
// way, and released. Hostile commands and arguments must not crash it.
//
// A whole run per input (the script loaded through the stream engine's
// thread, then about a hundred ticks) keeps this target under a thousand
// inputs a second; the script file lies in memory (see FuzzFolder.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/system/Paths.h"
#include "LayerTestSupport.h"
#include "platform/core/Text.h"
#include "platform/core/Thread.h"
#include "tests/support/FuzzFolder.h"

namespace {

std::string GameRoot() {
    static const std::string root = [] {
        const std::string dir = mltest::MakeFuzzFolder("ml_layer_fuzz");
        std::filesystem::create_directories(dir + "/Script");
        std::filesystem::create_directories(dir + "/Packs");
        SetModuleDirectory(Utf8ToWide(dir));
        SetStartDirectory(Utf8ToWide(dir));
        ConfigureFileSystem({u".GPK", Utf8ToWide(dir + "/Packs/"), Utf8ToWide(dir + "/CD/"), false});
        GetStreamEngine().StartEngine();
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint8_t modes = data[0], state = data[1], extra = data[2], start = data[3];
    mltest::WriteFuzzFile(GameRoot() + "/Script/fuzz.tcs", data + 4, size - 4);
    layertest::FakeEngine engine;
    layertest::FakeHost host;
    host.engine = &engine;
    host.unicode = modes & 1;
    engine.useEnglish = (modes >> 1) & 1;
    engine.listMode = (modes >> 2) & 1;
    host.superSkip = (modes >> 3) & 1;
    host.jump = (modes >> 4) & 1;
    host.motionDevice = (modes >> 5) & 1;
    host.backSelect = (modes >> 6) & 1;
    host.changeKind = modes >> 7;
    engine.state = state % 7;
    static const float kSpeeds[] = {1.0f, 2.0f, 4.0f, 12.0f, 24.0f};
    engine.speedIndex = extra % 5;
    engine.speed = kSpeeds[extra % 5];
    engine.paused = (extra >> 3) & 1;
    for (int i = 0; i < 3; ++i) host.read[i] = (extra >> (4 + i)) & 1;

    layertest::LayerHandle layer(engine, host, start, engine.speed);
    engine.selectSource = layer.layer;
    if (layer.LoadAndWait(host.unicode && (extra & 0x80) ? u"../Script/fuzz" : u"fuzz") != 1) return 0;
    layer->SetPlacement(-0.5f, 74.5f, 1.0f);
    const uint32_t first = start;
    layer->Update(first + layertest::kLookAhead + 1);
    for (uint32_t t = first; t < first + 72; ++t) {
        layer.Tick(t);
        if (layer->GetPendingLineCount() != 0) {
            for (int i = -1; i < 3; ++i) (void)layer->GetPendingLine(i);
            layer->SetPendingLineCount(0);
        }
        if (layer->GetSelectCount() > 0 && !layer->HasSelectResult() && t >= layer->GetSelectStart())
            layer->SetSelectResult(engine.listMode ? layer->ChooseReadSelect(int(t % 3) - 1) : int(t % 3) - 1);
        if (t == first + 30) {
            layer->PausePlayback(t);
            layer->ResumePlayback(t);
            layer->SeekPlayback(t + 5, 1);
            layer->SetSpeed(2.0f);
        }
    }
    layer->ResetTime(first + 1000);
    layer.TicksTo(first + 1000, first + 1030);
    layer->ReleaseVoices();
    layer->StopAllSoundChannels();
    (void)layer->GetEndTime();
    (void)layer->GetChangeTarget();
    (void)layer->GetNextScriptName();
    return 0;
}
