/*
 * Fills a sample object from the reader's next video sample and hands out its buffer with an added
 * reference.
 */
#include "GameEngine/media/movie/WM9SampleData.h"

#include "GameEngine/media/movie/WM9SyncReader.h"
#include "platform/video/IVideoSyncReader.h"

MediaResult WM9SampleData::Fill(uint16_t streamNumber, IVideoSyncReader* reader) {
    if (!reader) return kMediaNotOpen;
    if (streamNumber != 0 && streamNumber != WM9SyncReader::kVideoStreamNumber) return kMediaInvalidArg;
    VideoSample sample;
    MediaResult r = reader->GetNextSample(&sample);
    if (!MediaSucceeded(r)) return r;
    m_buffer.Attach(sample.buffer);
    m_time = sample.time;
    m_duration = sample.duration;
    m_flags = sample.flags;
    // Output and stream numbers are set to the video ones, even when streamNumber was 0.
    m_outputNumber = WM9SyncReader::kVideoOutputNumber;
    m_streamNumber = WM9SyncReader::kVideoStreamNumber;
    return kMediaOk;
}

IMediaBuffer* WM9SampleData::GetBuffer() {
    IMediaBuffer* b = m_buffer.Get();
    // The added reference belongs to the caller, who must release it.
    if (b) b->AddRef();
    return b;
}
