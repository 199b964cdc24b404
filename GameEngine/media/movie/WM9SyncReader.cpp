/*
 * Wraps a video sync reader. Open closes any earlier movie, makes a reader from the factory or the
 * default, feeds it the file through a wmStream, and caches the duration and video format.
 * GetNextSample then wraps each sample in a WM9SampleData. Close clears the cached format and
 * state even when no reader is open.
 */
#include "GameEngine/media/movie/WM9SyncReader.h"

#include "GameEngine/media/movie/WM9SampleData.h"
#include "GameEngine/media/movie/wmStream.h"

bool WM9SyncReader::SetVideoSubtype(VideoPixelFormat subtype) {
    m_videoSubtype = subtype;
    return true;
}

bool WM9SyncReader::Open(IStreamFile* file) {
    Close();
    if (!file) return false;
    m_reader.Attach(m_factory ? m_factory() : CreateVideoSyncReader());
    if (!m_reader) return false;
    m_stream.Attach(new wmStream(file));
    m_stream->AddRef();
    m_reader->SetOutputFormat(m_videoSubtype);
    // On failure both the reader and the stream are dropped, so later calls see no reader.
    if (!MediaSucceeded(m_reader->OpenStream(m_stream.Get()))) {
        m_reader.Reset();
        m_stream.Reset();
        return false;
    }
    m_end = false;
    m_reader->GetDuration(&m_duration);
    // A movie without video in the wanted format still opens; it has no video format.
    if (MediaSucceeded(m_reader->GetVideoFormat(&m_videoFormat))) {
        m_hasVideoFormat = true;
        m_videoStream = kVideoStreamNumber;
        m_videoOutput = kVideoOutputNumber;
    }
    return true;
}

bool WM9SyncReader::Close() {
    m_hasVideoFormat = false;
    m_videoStream = 0;
    m_videoOutput = kNoOutput;
    m_duration = 0;
    // With no reader there is nothing to close, and the result is false.
    if (!m_reader) return false;
    bool ok = MediaSucceeded(m_reader->Close());
    m_reader.Reset();
    m_stream.Reset();
    return ok;
}

bool WM9SyncReader::GetVideoFormat(const VideoFormatInfo** format) {
    if (!m_hasVideoFormat) return false;
    if (format) *format = &m_videoFormat;
    return true;
}

bool WM9SyncReader::GetDuration(uint64_t* duration) {
    if (duration) *duration = m_duration;
    return true;
}

bool WM9SyncReader::SetRange(int64_t start) {
    return m_reader && MediaSucceeded(m_reader->SetRange(start));
}

bool WM9SyncReader::GetNextSample(uint16_t streamNumber, WM9SampleData** sample) {
    if (sample) *sample = nullptr;
    if (!m_reader || !sample) return false;
    auto* data = new WM9SampleData();
    data->AddRef();
    MediaResult r = data->Fill(streamNumber, m_reader.Get());
    // Only the no-more-samples result marks the end. Other failures leave IsEnd as it was, so a
    // caller can tell a read error from the end.
    if (r == kMediaNoMoreSamples) m_end = true;
    if (!MediaSucceeded(r)) {
        data->Release();
        return false;
    }
    *sample = data;
    return true;
}
