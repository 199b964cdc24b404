// Reads arbitrary bytes as a slot file, in both the load and the replay form,
// and checks them as the save screen does before a load.
//
// What a load or a replay accepts, the check accepts too: a slot the check
// refuses is one that cannot be loaded.
//
// Whatever a load accepted is a play: saved, it must load again; and from then
// on saving and loading must be stable. (The first save is not yet the same
// bytes as the input: route points are numbered anew in reading order, flag
// images lose repeated names, and the script change is logged when its script
// begins to play, which the host does here as the engine would.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/backlog/BackLogImageCheck.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "tests/film/backlog/FakeBackLogHost.h"

using namespace FILM;

namespace {

class QuietBoxes : public IMessageBoxSink {
public:
    int Show(std::u16string_view, std::u16string_view, uint32_t) override { return kIdOk; }
};

std::vector<uint8_t> Saved(const BackLog& log) {
    IFaceHolder<MemoryStream> out(new MemoryStream());
    if (!log.Write(out.Get())) std::abort();
    return out->Bytes();
}

// Loads bytes as the engine's game start does; false when the load is refused.
bool Load(const uint8_t* data, size_t size, std::vector<uint8_t>* savedAfter) {
    BackLog log;
    test::FakeBackLogHost host(&log);
    log.SetHost(&host);
    IFaceHolder<MemoryStream> in(new MemoryStream(data, size));
    if (!log.Read(in.Get())) return false;
    // The restored script begins to play and logs its change.
    if (host.loadedFlags) host.LogMainScriptChange();
    *savedAfter = Saved(log);
    return true;
}

bool Checked(const uint8_t* data, size_t size) {
    IFaceHolder<MemoryStream> in(new MemoryStream(data, size));
    return IsWholeBackLogImage(in.Get());
}

void ReadAll(const uint8_t* data, size_t size) {
    const bool whole = Checked(data, size);
    std::vector<uint8_t> first, second, third;
    if (Load(data, size, &first)) {
        if (!whole) std::abort();
        if (!Load(first.data(), first.size(), &second)) std::abort();
        // Only the route points' numbers may change, and those keep their sizes.
        if (second.size() != first.size()) std::abort();
        if (!Load(second.data(), second.size(), &third)) std::abort();
        if (third != second) std::abort();
    }

    BackLog replay;
    test::FakeBackLogHost host(&replay);
    replay.SetHost(&host);
    IFaceHolder<MemoryStream> in(new MemoryStream(data, size));
    if (replay.Replay(in.Get()) && !whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietBoxes boxes;
    static bool once = [] {
        SetMessageBoxSink(&boxes);
        SetDebugSink([](std::u16string_view) {});
        return true;
    }();
    (void)once;

    ReadAll(data, size);
    // The same bytes as the records after a right magic, to reach them sooner.
    std::vector<uint8_t> withMagic = {'S', 'L', 'o', 'g'};
    withMagic.insert(withMagic.end(), data, data + size);
    ReadAll(withMagic.data(), withMagic.size());
    return 0;
}
