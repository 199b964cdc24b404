/*
 * Makes test audio and serves it from memory. A signal is synthesised, encoded to Ogg Vorbis with
 * libvorbisenc, optionally cut before its last page, and decoded with libvorbisfile through read,
 * seek and tell callbacks over a byte buffer. MemoryFileOpener keeps named buffers and replaces
 * the global sound file opener for its lifetime. TakeBlocks, ReleaseBlocks and JoinPcm pull, free
 * and concatenate a codec's output. MemoryDecoder hands out stored PCM in half-second blocks and
 * measures length and seeks in units of one twenty-fourth of a second.
 */
#include "SoundTestSupport.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameEngine/media/sound/acmData.h"

// Each channel gets a tone at 220 * (c + 1) + 37 * seed Hz plus a 0.3 overtone at 3.1 times that,
// under an envelope of 0.25 ± 0.2 at 0.7 Hz. For example, channel 1 with seed 1 sits at 477 Hz.
// The peak is 0.45 * 1.3 = 0.585, so samples stay well inside ±1.
std::vector<float> MakeSignal(int channels, long rate, uint32_t frames, uint32_t seed) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = 0.25 + 0.2 * std::sin(2 * M_PI * 0.7 * t + seed);
        for (int c = 0; c < channels; ++c) {
            const double f = 220.0 * (c + 1) + 37.0 * seed;
            out[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(envelope * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(2 * M_PI * 3.1 * f * t)));
        }
    }
    return out;
}

Bytes EncodeOgg(const std::vector<float>& samples, int channels, long rate, float quality) {
    Bytes out;
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    ogg_page og;
    ogg_packet op;
    vorbis_info_init(&vi);
    // If the encoder rejects the parameters, an empty buffer is returned.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, 4242);
    auto writePage = [&] {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h, hc, hcode;
    // The three header packets are flushed into pages of their own before any audio packet enters
    // the stream.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    while (ogg_stream_flush(&os, &og)) writePage();
    // Each ready block is analysed and passed through bitrate management, and its packets are
    // queued. pageout only emits full pages, so a partial page waits for more data or for the
    // final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage();
            }
        }
    };
    // A trailing partial frame is ignored.
    const size_t frames = samples.size() / channels;
    for (size_t at = 0; at < frames;) {
        // Input goes in chunks of at most 1024 frames. For example, 16000 frames become 15 full
        // chunks and one of 640.
        const size_t n = std::min<size_t>(1024, frames - at);
        // The analysis buffer is one array per channel, so interleaved samples are split here.
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
        at += n;
    }
    // Writing zero frames marks the end of input, so the encoder emits its remaining blocks and
    // ends the stream.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage();
    // State is released in the reverse order of its initialisation.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Pages are summed from byte 0 to find where the last complete page starts, and the prefix before
// it is returned. With one page or none, the result is empty.
Bytes DropLastPage(const Bytes& ogg) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::memcpy(buffer, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_page page;
    size_t offset = 0;
    size_t lastStart = 0;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        lastStart = offset;
        offset += static_cast<size_t>(page.header_len + page.body_len);
    }
    ogg_sync_clear(&sync);
    return Bytes(ogg.begin(), ogg.begin() + static_cast<long>(lastStart));
}

namespace {
// A read cursor over a borrowed buffer, which must outlive every callback.
struct MemorySource {
    const Bytes* bytes;
    size_t pos;
};

// Copies at most the bytes left and reports whole items. A size of zero reports zero.
size_t MemRead(void* dst, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemorySource*>(src);
    const size_t n = std::min(size * count, m->bytes->size() - m->pos);
    std::memcpy(dst, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

// Origins 0, 1 and 2 mean start, current and end. A target outside the buffer returns -1 and
// leaves the cursor unchanged.
int MemSeek(void* src, ogg_int64_t offset, int origin) {
    auto* m = static_cast<MemorySource*>(src);
    int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->bytes->size());
    const int64_t p = base + offset;
    if (p < 0 || p > static_cast<int64_t>(m->bytes->size())) return -1;
    m->pos = static_cast<size_t>(p);
    return 0;
}

long MemTell(void* src) { return static_cast<long>(static_cast<MemorySource*>(src)->pos); }

int16_t Convert(float f) {
    // The product is taken in single precision, as the decoders take it.
    const float v = std::trunc(f * 32767.0f);
    // Truncation goes toward zero and the result is clamped. For example, 0.5 gives 16383.5, which
    // becomes 16383, and -1.0 gives -32767.
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}
}  // namespace

bool ReferenceDecode(const Bytes& ogg, Decoded* out) {
    MemorySource src{&ogg, 0};
    OggVorbis_File vf;
    // No close callback is given, so clearing the file leaves the memory source alone.
    const ov_callbacks cb{&MemRead, &MemSeek, nullptr, &MemTell};
    // On failure, out is left as it was.
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) return false;
    const vorbis_info* vi = ov_info(&vf, -1);
    out->channels = vi->channels;
    out->rate = vi->rate;
    out->seconds = ov_time_total(&vf, -1);
    out->pcm.clear();
    for (;;) {
        float** pcm;
        int link;
        const long n = ov_read_float(&vf, &pcm, 4096, &link);
        // A hole reports a gap in the data, and reading carries on after it.
        if (n == OV_HOLE) continue;
        // Zero is the end of the stream. Other errors also stop reading, but the call still
        // returns true.
        if (n <= 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out->channels; ++c) out->pcm.push_back(Convert(pcm[c][i]));
    }
    ov_clear(&vf);
    return true;
}

// The caller owns the one reference and must Release it.
IStreamFile* NewMemoryStream(const Bytes& bytes) {
    auto* f = new MemoryStreamFile(bytes);
    f->AddRef();
    return f;
}

// The previous opener is restored on destruction, so nested openers must be destroyed in reverse
// order.
MemoryFileOpener::MemoryFileOpener() : m_previous(GetSoundFileOpener()) { SetSoundFileOpener(this); }
MemoryFileOpener::~MemoryFileOpener() { SetSoundFileOpener(m_previous); }

void MemoryFileOpener::Add(const std::u16string& name, Bytes bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files[name] = std::move(bytes);
}

IStreamFile* MemoryFileOpener::OpenStream(const char16_t* path, uint32_t) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_files.find(path);
    // Each open creates a fresh stream over the stored bytes.
    return it == m_files.end() ? nullptr : NewMemoryStream(it->second);
}

std::unique_ptr<SoundFileReader> MemoryFileOpener::OpenReader(const char16_t* path) {
    IStreamFile* f = OpenStream(path, 0);
    if (!f) return nullptr;
    auto reader = std::make_unique<FileSoundReader>(f);
    f->Release();
    return reader;
}

std::vector<IAudioDecodeBuffer*> TakeBlocks(IAudioCodecModule* codec, size_t maxBlocks) {
    std::vector<IAudioDecodeBuffer*> blocks;
    IAudioDecodeBuffer* b = nullptr;
    // Stops at maxBlocks, at end, or after 20 consecutive empty answers. Any delivered block
    // resets the miss count.
    for (int misses = 0; blocks.size() < maxBlocks && misses < 20;) {
        if (codec->GetNextBuffer(&b)) {
            blocks.push_back(b);
            misses = 0;
            continue;
        }
        if (codec->IsEnd()) break;
        ++misses;  // it only did not answer in time
    }
    return blocks;
}

void ReleaseBlocks(std::vector<IAudioDecodeBuffer*>* blocks) {
    // Each block carries one reference owned by the caller.
    for (IAudioDecodeBuffer* b : *blocks) b->Release();
    blocks->clear();
}

std::vector<int16_t> JoinPcm(const std::vector<IAudioDecodeBuffer*>& blocks) {
    std::vector<int16_t> out;
    for (IAudioDecodeBuffer* b : blocks) {
        void* data = nullptr;
        uint32_t size = 0;
        // Size is in bytes and halved into 16-bit samples. Blocks whose data cannot be fetched are
        // skipped.
        b->GetSize(&size);
        if (!b->GetData(&data)) continue;
        const auto* s = static_cast<const int16_t*>(data);
        out.insert(out.end(), s, s + size / 2);
    }
    return out;
}

// For 8 bits, the high byte of each sample is shifted to unsigned: -32768 gives 0, 0 gives 128 and
// 32767 gives 255.
MemoryDecoder::MemoryDecoder(std::vector<int16_t> samples, uint16_t channels, uint32_t rate, uint16_t bits) {
    if (bits == 16) {
        m_bytes.resize(samples.size() * 2);
        if (!samples.empty()) std::memcpy(m_bytes.data(), samples.data(), m_bytes.size());
    } else {
        for (int16_t s : samples) m_bytes.push_back(static_cast<uint8_t>((s >> 8) + 128));
    }
    m_format.formatTag = kWaveFormatPcm;
    m_format.channels = channels;
    m_format.samplesPerSec = rate;
    m_format.bitsPerSample = bits;
    m_format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    m_format.avgBytesPerSec = m_format.blockAlign * rate;
    // Half a second per block, with rate/2 truncated. For example, stereo 16-bit at 22050 Hz gives
    // 4 * 11025 = 44100 bytes.
    m_blockBytes = m_format.blockAlign * (rate / 2);
}

bool MemoryDecoder::GetFormat(WaveFormat** out) {
    *out = &m_format;
    return true;
}

bool MemoryDecoder::SetEndMode(uint32_t mode) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_endMode = mode;
    return true;
}

uint32_t MemoryDecoder::GetEndMode() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_endMode;
}

// In loop mode this reports an endless length and returns true. Otherwise it returns frames * 24 /
// rate and false. For example, 44100 frames at 22050 Hz give 48.
bool MemoryDecoder::GetLength(int64_t* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_endMode == kEndModeLoop) {
        *out = kEndlessLength;
        return true;
    }
    *out = static_cast<int64_t>(m_bytes.size() / m_format.blockAlign) * 24 / m_format.samplesPerSec;
    return false;
}

bool MemoryDecoder::GetTotalLength(int64_t* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    *out = static_cast<int64_t>(m_bytes.size() / m_format.blockAlign) * 24 / m_format.samplesPerSec;
    return true;
}

// Converts twenty-fourths of a second to a frame and then to a byte offset. For example, 12 at
// 22050 Hz with blockAlign 4 gives byte 44100. Negative values clamp to 0 and offsets past the end
// clamp to the end, but the raw value is kept for LastSeek.
bool MemoryDecoder::Seek(int64_t frame) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastSeek = frame;
    const uint64_t sample = static_cast<uint64_t>(std::max<int64_t>(0, frame)) * m_format.samplesPerSec / 24;
    m_pos = std::min<size_t>(m_bytes.size(), sample * m_format.blockAlign);
    return true;
}

// Returns -1 until the first Seek.
int64_t MemoryDecoder::LastSeek() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastSeek;
}

bool MemoryDecoder::IsEnd() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only once mode can report the end, and only after the last byte is served.
    return m_pos >= m_bytes.size() && m_endMode == kEndModeOnce;
}

bool MemoryDecoder::GetNextBuffer(IAudioDecodeBuffer** out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pos >= m_bytes.size()) {
        // At the end, modes above 1 are decremented on each wrap, so they count down toward 1
        // before playback restarts from byte 0.
        if (m_endMode == kEndModeOnce || m_bytes.empty()) return false;
        if (m_endMode > 1) --m_endMode;
        m_pos = 0;
    }
    const size_t n = std::min<size_t>(m_blockBytes, m_bytes.size() - m_pos);
    // The timestamp comes from a counter that keeps rising across wraps and seeks.
    auto* b = new acmData(static_cast<int64_t>(m_blockCounter++) * kMediaUnitsPerFrame, static_cast<uint32_t>(n),
                          m_bytes.data() + m_pos);
    // The caller receives this one reference.
    b->AddRef();
    m_pos += n;
    *out = b;
    return true;
}
