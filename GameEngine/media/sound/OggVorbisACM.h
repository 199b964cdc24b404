#pragma once
// Decoder of an Ogg Vorbis stream read from a streamed engine file, over the page,
// packet and synthesis calls of libogg and libvorbis.

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "GameEngine/media/sound/VorbisDecoderBase.h"
#include "common/IFaceHolder.h"

class OggVorbisACM : public VorbisDecoderBase<IOggVorbisACM> {
public:
    OggVorbisACM() = default;
    bool Open(IStreamFile* stream) override;

protected:
    ~OggVorbisACM() override;

private:
    bool OpenStage() override;
    uint32_t DecodeBlock() override;
    void SeekTo(int64_t frame) override;
    bool Reopen() override { return OpenCodec(); }
    void CloseCodec() override;
    void ReleaseSource() override { m_stream.Reset(); }

    bool OpenCodec();
    bool ReadMore();
    double ScanLength();
    bool IsOwnPage() { return ogg_page_serialno(&m_page) == m_serial; }

    IFaceHolder<IStreamFile> m_stream;
    ogg_sync_state m_sync{};
    ogg_stream_state m_os{};
    ogg_page m_page{};
    ogg_packet m_packet{};
    vorbis_info m_vi{};
    vorbis_comment m_vc{};
    vorbis_dsp_state m_vd{};
    vorbis_block m_vb{};
    int m_stage = 0;  // 1 sync, 2 + stream, info and comment, 3 + synthesis and block
    int m_serial = 0;
    bool m_lastPageEos = false;
    bool m_pcmPending = false;
    // A seek passes over pages without handing them to the stream: the first
    // gap after it is the seek's own, no damage.
    bool m_seekGap = false;
};
