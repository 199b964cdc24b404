// Loads arbitrary bytes as a flag image; whatever loads must save and load back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/MemoryStream.h"

using namespace FILM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* in = new MemoryStream(data, size);
    in->AddRef();
    FlagsHash* h = FlagsHash::Create();
    // The load result is ignored, because a failed load keeps the records read so far and those
    // must round-trip as well.
    h->Load(in);
    h->ForEach([](const std::u16string&, const FlagBase& v) {
        (void)v.GetInt();
        (void)v.GetBool();
        (void)v.GetString();
    });
    auto* out = new MemoryStream();
    out->AddRef();
    // Saving what was loaded must succeed, and reloading the saved bytes after Rewind must give
    // the same count; abort makes the fuzzer report any mismatch.
    if (!h->Save(out)) std::abort();
    out->Rewind();
    FlagsHash* back = FlagsHash::Create();
    if (!back->Load(out) || back->Count() != h->Count()) std::abort();
    back->Release();
    out->Release();
    h->Release();
    in->Release();
    return 0;
}
