// Any bytes through both Ogg Vorbis decoders: open, decode to the end, seek, decode
// again. Nothing may crash, hang or leak.
//
// Every input is a stream of its own: both decoders build their state (code
// books, windows, buffers) from its headers and decode up to 28 blocks, which
// keeps this target under a thousand inputs a second.

#include <cstddef>
#include <cstdint>

#include "GameEngine/media/sound/OggVorbisACM.h"
#include "GameEngine/media/sound/VorbisfileACM.h"
#include "SoundTestSupport.h"
#include "common/IFaceHolder.h"

namespace {
void Drain(IAudioCodecModule* d, int maxBlocks) {
    IAudioDecodeBuffer* b = nullptr;
    for (int i = 0, misses = 0; i < maxBlocks && misses < 3;) {
        if (d->GetNextBuffer(&b)) {
            void* data = nullptr;
            uint32_t size = 0;
            b->GetSize(&size);
            if (b->GetData(&data) && size) (void)static_cast<volatile uint8_t*>(data)[size - 1];
            b->Release();
            ++i;
            continue;
        }
        if (d->IsEnd()) break;
        ++misses;
    }
}

void Exercise(IAudioCodecModule* d) {
    WaveFormat* f = nullptr;
    d->GetFormat(&f);
    int64_t length = 0;
    d->GetLength(&length);
    Drain(d, 16);
    if (d->Seek(12)) d->WaitSeek();
    Drain(d, 4);
    d->SetEndMode(2);
    Drain(d, 8);
}

// Inputs whose first byte is odd damage a real file instead: the rest is XORed
// into it from an offset given by the next two bytes.
Bytes MakeInput(const uint8_t* data, size_t size) {
    if (size < 3 || (data[0] & 1) == 0) return Bytes(data, data + size);
    static const Bytes real = [] {
        Bytes b = EncodeOgg(MakeSignal(2, 22050, 16000), 2, 22050);
        return b;
    }();
    Bytes bytes = real;
    const size_t offset = (static_cast<size_t>(data[1]) << 8 | data[2]) % bytes.size();
    for (size_t i = 3; i < size; ++i) bytes[(offset + i - 3) % bytes.size()] ^= data[i];
    if (data[0] & 2) bytes.resize(offset);  // and cut there
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes = MakeInput(data, size);
    {
        IFaceHolder<IAudioCodecModule> d(new OggVorbisACM());
        auto* file = new MemoryStreamFile(bytes);
        file->AddRef();
        static_cast<IOggVorbisACM*>(d.Get())->Open(file);
        file->Release();
        Exercise(d.Get());
    }
    {
        IFaceHolder<IAudioCodecModule> d(new VorbisfileACM());
        auto* file = new MemoryStreamFile(bytes);
        file->AddRef();
        static_cast<IVorbisFileACM*>(d.Get())->Open(new FileSoundReader(file));
        file->Release();
        Exercise(d.Get());
    }
    return 0;
}
