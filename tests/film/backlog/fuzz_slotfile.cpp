// Reads arbitrary bytes as a slot file, in both the load and the replay form.
// Whatever a load accepted must save and load back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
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

void ReadAll(const uint8_t* data, size_t size) {
    BackLog log;
    test::FakeBackLogHost host(&log);
    log.SetHost(&host);
    IFaceHolder<MemoryStream> in(new MemoryStream(data, size));
    if (log.Read(in.Get())) {
        std::vector<uint8_t> first = Saved(log);
        BackLog again;
        test::FakeBackLogHost host2(&again);
        again.SetHost(&host2);
        IFaceHolder<MemoryStream> back(new MemoryStream(first));
        if (!again.Read(back.Get())) std::abort();
        host2.LogMainScriptChange();
        host.LogMainScriptChange();
        if (Saved(again) != Saved(log)) std::abort();
    }

    BackLog replay;
    test::FakeBackLogHost host3(&replay);
    replay.SetHost(&host3);
    IFaceHolder<MemoryStream> in2(new MemoryStream(data, size));
    replay.Replay(in2.Get());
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
