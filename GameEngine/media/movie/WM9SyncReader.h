#pragma once
// Opens a movie from an engine stream file and hands out its decoded video
// frames in one wanted pixel format, one sample at a time. Audio is never read.

#include <cstdint>
#include <functional>

#include "common/IFace.h"
#include "common/IFaceHolder.h"
#include "common/IFile.h"
#include "common/InterfaceBase.h"
#include "platform/video/IMediaByteStream.h"
#include "platform/video/IVideoSyncReader.h"
#include "platform/video/VideoFormat.h"

class WM9SampleData;

class WM9SyncReader final : public InterfaceBase<IFace> {
public:
    // The reader decodes only the first video stream: it is stream 1, output 0.
    static constexpr uint16_t kVideoStreamNumber = 1;
    static constexpr uint32_t kVideoOutputNumber = 0;
    static constexpr uint32_t kNoOutput = 0xFFFFFFFFu;

    WM9SyncReader() = default;

    // Where Open gets its movie reader from; FFmpeg's when unset.
    void SetReaderFactory(std::function<IVideoSyncReader*()> factory) { m_factory = std::move(factory); }

    // The wanted video format; None reads no video. Set before Open. TRUE.
    bool SetVideoSubtype(VideoPixelFormat subtype);
    bool Open(IStreamFile* file);
    bool Close();
    // False when the movie has no video in the wanted format; the pointer stays
    // valid while the reader lives.
    bool GetVideoFormat(const VideoFormatInfo** format);
    // The movie's length, 100-ns units. TRUE.
    bool GetDuration(uint64_t* duration);
    // Reads from start (100-ns within the file) to the end.
    bool SetRange(int64_t start);
    // The next sample with one reference for the caller; false at the end (IsEnd
    // then answers true) or on a read error.
    bool GetNextSample(uint16_t streamNumber, WM9SampleData** sample);
    // The end of the samples was met (kept until the next Open).
    bool IsEnd() const { return m_end; }

private:
    ~WM9SyncReader() override = default;

    VideoPixelFormat m_videoSubtype = VideoPixelFormat::None;
    uint64_t m_duration = 0;
    uint32_t m_videoOutput = kNoOutput;
    uint16_t m_videoStream = 0;
    VideoFormatInfo m_videoFormat;
    bool m_hasVideoFormat = false;
    bool m_end = false;
    IFaceHolder<IMediaByteStream> m_stream;
    IFaceHolder<IVideoSyncReader> m_reader;
    std::function<IVideoSyncReader*()> m_factory;
};
