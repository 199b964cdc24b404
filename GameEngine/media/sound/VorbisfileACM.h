#pragma once
// Decoder of an Ogg Vorbis file over libvorbisfile, reading an engine file reader
// through stream callbacks of its own.

#include <vorbis/vorbisfile.h>

#include <memory>

#include "GameEngine/media/sound/SoundFileReader.h"
#include "GameEngine/media/sound/VorbisDecoderBase.h"

class VorbisfileACM : public VorbisDecoderBase<IVorbisFileACM> {
public:
    VorbisfileACM() = default;
    // Takes the reader over (also when it answers false).
    bool Open(SoundFileReader* reader) override;

protected:
    ~VorbisfileACM() override;

private:
    bool OpenStage() override { return OpenFile(); }
    uint32_t DecodeBlock() override;
    void SeekTo(int64_t frame) override;
    bool Reopen() override;
    void CloseCodec() override;
    void ReleaseSource() override { m_reader.reset(); }
    int64_t ClampSeek(int64_t frame) override;

    bool OpenFile();

    static size_t ReadCallback(void* buffer, size_t size, size_t count, void* source);
    static int SeekCallback(void* source, ogg_int64_t offset, int origin);
    static long TellCallback(void* source);
    static int CloseCallback(void* source);

    std::unique_ptr<SoundFileReader> m_reader;
    OggVorbis_File m_vf{};
    bool m_vfOpen = false;
    // Frames of the last read that did not fit into the block before.
    float** m_left = nullptr;
    uint32_t m_leftOffset = 0;
    uint32_t m_leftCount = 0;
};
