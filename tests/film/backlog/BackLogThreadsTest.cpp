/*
 * Runs a recorder thread that adds 400 lines, ten route points and four script changes to one
 * BackLog. Meanwhile the main thread keeps reading the newest entry, looking up a select record
 * and writing the whole log to memory streams. After the join the counts must be exact, so no read
 * or write done during recording may drop or duplicate an entry.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/film/data/TextResource.h"
#include "common/IFaceHolder.h"

using namespace FILM;

namespace {

// The engine thread logs lines and route points while the back-log view reads
// and a save writes the image from another thread.
TEST(BackLogThreads, ViewAndSaveWhileRecording) {
    BackLog log;
    IFaceHolder<TextResource> table;
    table.Attach(TextResource::Create());
    IFaceHolder<FlagsHash> flags;
    flags.Attach(FlagsHash::Create());
    std::atomic<bool> done{false};

    std::thread recorder([&] {
        for (int i = 0; i < 400; ++i) {
            table->Add(u"name", u"line");
            log.AddMessage(table.Get(), table->GetLastId());
            if (i % 40 == 0) {
                // The names run from SPA through SPJ, since i / 40 goes from 0 to 9. The ten route
                // points therefore have distinct names, which the final size check of 10 relies
                // on.
                const std::u16string name = u"SP" + std::u16string(1, static_cast<char16_t>(u'A' + i / 40));
                log.AddRoutePoint(u"path", name, flags.Get());
            }
            if (i % 100 == 0) log.AddScriptChange(u"script", 1.0f, flags.Get());
        }
        done = true;
    });
    int reads = 0;
    // The loop continues until the recorder is done and at least one pass has happened, so the
    // checks run even if the recorder finishes before this loop starts.
    while (!done || reads == 0) {
        char16_t name[16], text[16];
        int count = log.GetCount();
        if (count > 0) {
            // Every counted entry is added by AddMessage, so the newest one, whichever it is at
            // this moment, must give the same result and kind.
            EXPECT_EQ(log.GetText(count - 1, name, 16, text, 16), 1);
            EXPECT_EQ(log.GetKind(count - 1), 2);
        }
        log.GetSelectRecord(u"script");
        // A full image is written on every 50th pass, the first included, each while the recorder
        // may still be adding.
        if (reads % 50 == 0) {
            IFaceHolder<MemoryStream> image(new MemoryStream());
            EXPECT_TRUE(log.Write(image.Get()));
        }
        ++reads;
    }
    recorder.join();
    EXPECT_EQ(log.GetCount(), 400);
    EXPECT_EQ(log.GetRoutePointNames().size(), 10u);
}

}  // namespace
