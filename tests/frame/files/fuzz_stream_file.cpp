// Streamed files from untrusted bytes: a loose file (with its optional header
// record) read through the ring of a streamed file, refilled by hand as the
// prefetch thread would, with seeks back and forth and large reads that go
// straight to the file. The first byte picks the ring size and the second the
// seek target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "GameEngine/frame/files/FileReader.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "tests/frame/files/FuzzGameFolder.h"

namespace {

// Refills and reads until the stream ends or nothing moves any more.
void Drain(StreamFileBase* base, uint32_t refill) {
    uint8_t buf[512];
    for (int rounds = 0; rounds < 4096; ++rounds) {
        const bool filled = base->Refill(refill);
        const uint32_t available = base->GetAvailable();
        if (available) base->Read(buf, std::min<uint32_t>(available, sizeof buf));
        if (!filled && !available) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRoot();
    if (size < 2) return 0;
    const uint32_t ring = 64u << (data[0] % 8);  // 64 bytes to 8 KiB
    const uint8_t seekByte = data[1];
    data += 2;
    size -= 2;
    FuzzWriteFile("stream.bin", data, size);
    const std::u16string path = Utf8ToWide(FuzzRoot() + "/stream.bin");
    IFaceHolder<StreamFileBase> base(new StreamFileBase(std::make_unique<FileReader>(nullptr, path.c_str()), ring));
    if (!base->Open()) return 0;
    const uint32_t refill = std::max<uint32_t>(ring / 4, 16);
    Drain(base.Get(), refill);
    const uint64_t end = base->Tell();
    base->Seek(end * seekByte / 255);
    Drain(base.Get(), refill);
    // From a part-filled ring, the rest of the file in one read: the ring's
    // bytes, then straight from the file. Only when the part after the ring is
    // large enough to go straight to the file, as nothing would refill it here.
    base->Seek(0);
    base->Refill(refill);
    const uint64_t stored = base->GetReader().GetStoredSize();
    const uint64_t left = stored - std::min(stored, base->Tell());
    const uint32_t buffered = base->GetAvailable();
    if (left - buffered >= ring / 2 || left == buffered) {
        std::vector<uint8_t> all(size_t(left) + 1);
        base->Read(all.data(), uint32_t(all.size()));
    }
    base->Seek(0);
    uint8_t buf[64];
    base->Refill(refill);
    base->Read(buf, std::min<uint32_t>(base->GetAvailable(), sizeof buf));
    // Past the end: the stream has ended, so the read returns at once.
    base->Seek(end + 1000);
    Drain(base.Get(), refill);
    return 0;
}
