// Reads arbitrary bytes as an archive of mixed fields until the first failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/FlagBase.h"
#include "GameEngine/film/data/MemoryStream.h"

using namespace FILM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The stream gets one reference here and drops it at the end, after the archive's scope has
    // closed.
    auto* s = new MemoryStream(data, size);
    s->AddRef();
    {
        BinaryArchive a(s);
        char16_t buf[64];
        std::u16string text;
        int32_t v;
        float f;
        uint16_t u;
        uint8_t b;
        FlagBase* flag = FlagBase::Create();
        for (int step = 0;; ++step) {
            bool ok = true;
            // The steps cycle through six kinds of read, so every field kind follows every other,
            // and the loop ends at the first failed read.
            switch (step % 6) {
            case 0: ok = a.ReadVarInt(&v); break;
            case 1: ok = a.ReadString(buf, 64); break;
            case 2: ok = a.ReadString(text, 1024); break;
            case 3: ok = a.ReadFloat(&f) && a.ReadU16(&u) && a.ReadU8(&b); break;
            case 4: ok = flag->Load(a); break;
            // Reads the flag loaded in step 4 as each type and never stops the loop.
            case 5: (void)flag->GetInt(), (void)flag->GetBool(), (void)flag->GetString(); break;
            }
            if (!ok) break;
        }
        // The flag and the archive go before the stream's last reference is dropped.
        flag->Release();
    }
    s->Release();
    return 0;
}
