// The caption block at the end of a slot file, from untrusted bytes. The first
// byte picks the form: even, the rest is the whole slot file; odd, the rest is
// the block's two strings behind the smallest back-log image, followed by their
// true length and the block's mark, so the strings' own encoding is reached at
// once. Whatever the reader takes must write out and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameEngine/film/savedata/SlotCaption.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "common/IFaceHolder.h"
#include "tests/film/savedata/FuzzSaveFolder.h"

using namespace FILM;

namespace {

// The smallest back-log image: its mark and the end record.
const std::vector<uint8_t> kBareImage = {'S', 'L', 'o', 'g', 0};

// Reads the caption block of "Save/slot.dat" as the save slots do; false when it has none.
bool ReadCaption(const std::vector<uint8_t>& file, SlotCaption* caption) {
    fuzzsave::WriteSaveFile("slot.dat", file.data(), file.size());
    IFaceHolder<WritableFile> f;
    f.Attach(new WritableFile());
    f->AddRef();
    if (!f->Open(u"/Save/slot.dat", 0)) std::abort();  // the file was just written
    return caption->ReadFrom(f.Get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsave::Root();
    if (size < 1) return 0;
    std::vector<uint8_t> file;
    if (data[0] % 2 == 0) {
        file.assign(data + 1, data + size);
    } else {
        file = kBareImage;
        file.insert(file.end(), data + 1, data + size);
        const uint32_t body = static_cast<uint32_t>(size - 1);
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(body >> (8 * i)));
        file.insert(file.end(), {'S', 'C', 'a', 'p'});
    }
    SlotCaption read;
    if (!ReadCaption(file, &read)) return 0;

    // Texts the writer refuses (too long) stop here; any other must come back whole.
    std::vector<uint8_t> again = kBareImage;
    if (!read.AppendTo(again)) return 0;
    SlotCaption back;
    if (!ReadCaption(again, &back)) std::abort();
    if (back.caption != read.caption || back.comment != read.comment) std::abort();
    return 0;
}
