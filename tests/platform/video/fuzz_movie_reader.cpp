// Any bytes through the movie reader: open, read every frame, jump back and read on.
//
// Every input is a movie of its own: the demuxer and the decoder (with their
// buffers and frame pools) are set up from its header each time, which keeps
// this target under a thousand inputs a second.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/IFaceHolder.h"
#include "platform/video/IVideoSyncReader.h"
#include "tests/platform/video/MemoryByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the output format and where to jump back to.
    const uint8_t control = data[0];
    IFaceHolder<MemoryByteStream> stream;
    stream.Attach(new MemoryByteStream(std::vector<uint8_t>(data + 1, data + size)));
    stream->AddRef();
    IFaceHolder<IVideoSyncReader> reader;
    reader.Attach(CreateVideoSyncReader());
    static const VideoPixelFormat kFormats[] = {VideoPixelFormat::YUY2, VideoPixelFormat::UYVY, VideoPixelFormat::RGB32,
                                                VideoPixelFormat::RGB565};
    reader->SetOutputFormat(kFormats[control & 3]);
    if (!MediaSucceeded(reader->OpenStream(stream.Get()))) return 0;
    VideoFormatInfo info;
    reader->GetVideoFormat(&info);
    uint64_t duration = 0;
    reader->GetDuration(&duration);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 64; ++i) {
            VideoSample s;
            MediaResult r = reader->GetNextSample(&s);
            if (r == kMediaNoMoreSamples) break;
            if (s.buffer) {
                uint8_t* p = nullptr;
                uint32_t n = 0;
                s.buffer->GetBuffer(&p, &n);
                if (n) p[n - 1] ^= p[0];  // the whole buffer must be ours
                s.buffer->Release();
            }
        }
        reader->SetRange(static_cast<int64_t>(duration / 4 * (control >> 6)));
    }
    reader->Close();
    return 0;
}
