// The ordered list of render modules.

#include <gtest/gtest.h>

#include "GameEngine/media/graphics/DXGraphicModuleList.h"
#include "common/IFaceHolder.h"
#include "tests/media/graphics/RecordingModule.h"

namespace {

using Calls = std::vector<std::string>;

TEST(ModuleListTest, AscendingKeysInEveryBroadcastAndResultsAnded) {
    CallLog log;
    IFaceHolder<DXGraphicModuleList> list(new DXGraphicModuleList());
    IFaceHolder<RecordingModule> a(new RecordingModule(&log, "8500")), b(new RecordingModule(&log, "0")),
        c(new RecordingModule(&log, "10000"));
    list->Register(a.Get(), 8500);
    list->Register(b.Get(), 0);
    list->Register(c.Get(), 10000);
    // Registering takes a reference: the count is 2, one for the holder and one for the list.
    EXPECT_EQ(a->RefCount(), 2);

    struct Broadcast {
        const char* name;
        int32_t (*call)(DXGraphicModuleList*);
        // This names the module field that sets what each module returns for this broadcast.
        int32_t RecordingModule::*result;
    } broadcasts[] = {
        {"lost", [](DXGraphicModuleList* l) { return l->OnLostDevice(); }, &RecordingModule::lostResult},
        {"reset", [](DXGraphicModuleList* l) { return l->OnResetDevice(nullptr); }, &RecordingModule::resetResult},
        {"pre", [](DXGraphicModuleList* l) { return l->PreRender(); }, &RecordingModule::preResult},
        {"render", [](DXGraphicModuleList* l) { return l->Render(); }, &RecordingModule::renderResult},
        {"post", [](DXGraphicModuleList* l) { return l->PostRender(); }, &RecordingModule::postResult},
    };
    for (const auto& bc : broadcasts) {
        SCOPED_TRACE(bc.name);
        std::string n = bc.name;
        log.calls.clear();
        EXPECT_EQ(bc.call(list.Get()), 1);
        EXPECT_EQ(log.calls, (Calls{n + " 0", n + " 8500", n + " 10000"}));
        // A failure (or a result without bit 0) fails the broadcast, yet every module is called.
        for (int32_t bad : {0, 2}) {
            b.Get()->*bc.result = bad;
            log.calls.clear();
            EXPECT_EQ(bc.call(list.Get()), 0);
            EXPECT_EQ(log.calls.size(), 3u);
            b.Get()->*bc.result = 1;
        }
    }
}

TEST(ModuleListTest, EqualKeysRegistrationAndRemoval) {
    CallLog log;
    IFaceHolder<DXGraphicModuleList> list(new DXGraphicModuleList());
    IFaceHolder<RecordingModule> a(new RecordingModule(&log, "a")), b(new RecordingModule(&log, "b"));
    // A null module is refused with 0.
    EXPECT_EQ(list->Register(nullptr, 5), 0);
    list->Register(b.Get(), 5);
    list->Register(a.Get(), 5);
    // The key-1 entry runs first. Among the key-5 entries, b and a run in the order they were
    // registered.
    list->Register(b.Get(), 1);  // twice: two entries
    list->Render();
    EXPECT_EQ(log.calls, (Calls{"render b", "render b", "render a"}));
    // Each entry holds its own reference, so b has 3: its holder plus two entries.
    EXPECT_EQ(b->RefCount(), 3);
    // Removal takes the entry with the lowest key first.
    ASSERT_EQ(list->Unregister(b.Get()), 1);
    log.calls.clear();
    list->Render();
    EXPECT_EQ(log.calls, (Calls{"render b", "render a"}));
    IFaceHolder<RecordingModule> stranger(new RecordingModule(&log, "x"));
    // A module that was never registered gives 0.
    EXPECT_EQ(list->Unregister(stranger.Get()), 0);
    // Clear drops every reference the list held, so each count goes back to the holder's one.
    list->Clear();
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 1);
    // Broadcasting over an empty list succeeds.
    EXPECT_EQ(list->Render(), 1);  // empty list
}

}  // namespace
