#pragma once
// A synchronous movie reader: opens a movie from a byte stream, decodes its
// first video stream into one chosen pixel format and hands the frames out one
// by one, in presentation order. Other streams are never read.
//
// Times are 100-ns units from the movie's start.

#include <cstdint>

#include "common/IFace.h"
#include "platform/video/IMediaBuffer.h"
#include "platform/video/IMediaByteStream.h"
#include "platform/video/MediaResult.h"
#include "platform/video/VideoFormat.h"

// Sample flags.
constexpr uint32_t kSampleCleanPoint = 1;  // a key frame

struct VideoSample {
    IMediaBuffer* buffer = nullptr;  // one reference, owned by the receiver
    int64_t time = 0;
    int64_t duration = 0;
    uint32_t flags = 0;
};

struct IVideoSyncReader : IFace {
    // The pixel format of the frames; set before OpenStream. None reads no video.
    virtual MediaResult SetOutputFormat(VideoPixelFormat format) = 0;
    // Reads the movie's header from the stream (which is referenced while open).
    // A movie without a known duration does not open.
    virtual MediaResult OpenStream(IMediaByteStream* stream) = 0;
    virtual MediaResult Close() = 0;
    // The movie's length, 100-ns units.
    virtual MediaResult GetDuration(uint64_t* duration) = 0;
    // Fails when there is no video stream to decode in the output format.
    virtual MediaResult GetVideoFormat(VideoFormatInfo* info) = 0;
    // Reads from start (100-ns) to the end: moves back to the key frame at or
    // before start and drops the frames that end before it.
    virtual MediaResult SetRange(int64_t start) = 0;
    // The next frame; kMediaNoMoreSamples after the last one, kMediaCorrupt for
    // data that would not decode (the next call goes on after it).
    virtual MediaResult GetNextSample(VideoSample* sample) = 0;

protected:
    ~IVideoSyncReader() = default;
};

// A new reader with one reference, or null.
IVideoSyncReader* CreateVideoSyncReader();
