#pragma once
// Fixtures of the sound tests: Ogg Vorbis files made with libvorbisenc, files in
// memory, a file opener over them, the library's own decode for comparison and a
// decoder that serves PCM from memory.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/media/sound/AudioCodec.h"
#include "GameEngine/media/sound/SoundFiles.h"
#include "common/InterfaceBase.h"
#include "tests/support/MemoryStreamFile.h"

using Bytes = std::vector<uint8_t>;
using testsupport::MemoryStreamFile;

// Interleaved float samples of a test signal: a chord whose loudness changes, so
// every block differs.
std::vector<float> MakeSignal(int channels, long rate, uint32_t frames, uint32_t seed = 1);

// Encodes interleaved samples as Ogg Vorbis.
Bytes EncodeOgg(const std::vector<float>& samples, int channels, long rate, float quality = 0.3f);
// The same bytes without their last page (so no page ends the stream).
Bytes DropLastPage(const Bytes& ogg);

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> pcm;  // interleaved, converted by the decoders' rule
    double seconds = 0;
};
// Decodes with libvorbisfile's own reading calls; false when it cannot open.
bool ReferenceDecode(const Bytes& ogg, Decoded* out);

// A new streamed file with one reference.
IStreamFile* NewMemoryStream(const Bytes& bytes);

// Opens files by name from a table in memory; installs itself while alive.
class MemoryFileOpener : public SoundFileOpener {
public:
    MemoryFileOpener();
    ~MemoryFileOpener() override;
    void Add(const std::u16string& name, Bytes bytes);
    IStreamFile* OpenStream(const char16_t* path, uint32_t ringSize) override;
    std::unique_ptr<SoundFileReader> OpenReader(const char16_t* path) override;

private:
    std::mutex m_lock;
    std::map<std::u16string, Bytes> m_files;
    SoundFileOpener* m_previous;
};

// Every block a decoder gives until it ends (at most maxBlocks).
std::vector<IAudioDecodeBuffer*> TakeBlocks(IAudioCodecModule* codec, size_t maxBlocks = 100000);
void ReleaseBlocks(std::vector<IAudioDecodeBuffer*>* blocks);
// The PCM of blocks, in order.
std::vector<int16_t> JoinPcm(const std::vector<IAudioDecodeBuffer*>& blocks);

// A decoder serving PCM from memory in blocks of half a second, at once.
class MemoryDecoder : public InterfaceBase<IAudioCodecModule> {
public:
    MemoryDecoder(std::vector<int16_t> samples, uint16_t channels, uint32_t rate, uint16_t bits = 16);
    bool IsReady() override { return true; }
    bool GetFormat(WaveFormat** out) override;
    bool SetEndMode(uint32_t mode) override;
    uint32_t GetEndMode() override;
    bool GetLength(int64_t* out) override;
    bool Seek(int64_t frame) override;
    bool IsDataReady() override { return true; }
    bool WaitSeek() override { return true; }
    bool IsEnd() override;
    bool GetNextBuffer(IAudioDecodeBuffer** out) override;
    bool GetTotalLength(int64_t* out) override;
    bool IsOpen() override { return true; }
    uint32_t GetBlockSize() override { return m_blockBytes; }

    int64_t LastSeek();

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_bytes;
    WaveFormat m_format;
    uint32_t m_blockBytes;
    size_t m_pos = 0;
    uint32_t m_endMode = kEndModeOnce;
    uint32_t m_blockCounter = 0;
    int64_t m_lastSeek = -1;
};
