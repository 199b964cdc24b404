#pragma once
// One decoded video sample handed out by WM9SyncReader: its buffer and times.

#include <cstdint>

#include "common/IFace.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"
#include "platform/video/IMediaBuffer.h"
#include "platform/video/MediaResult.h"

struct IVideoSyncReader;

class WM9SampleData final : public InterfaceBase<IFace> {
public:
    WM9SampleData() = default;

    // Takes the reader's next sample into this object. streamNumber 0 takes any
    // selected stream; the reader delivers only video, which is stream 1.
    MediaResult Fill(uint16_t streamNumber, IVideoSyncReader* reader);
    // The buffer with a reference added, or null.
    IMediaBuffer* GetBuffer();
    // Presentation time within the file, 100-ns units.
    int64_t GetTime() const { return m_time; }
    int64_t GetDuration() const { return m_duration; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetOutputNumber() const { return m_outputNumber; }
    uint16_t GetStreamNumber() const { return m_streamNumber; }

private:
    ~WM9SampleData() override = default;

    IFaceHolder<IMediaBuffer> m_buffer;
    int64_t m_time = 0;
    int64_t m_duration = 0;
    uint32_t m_flags = 0;
    uint32_t m_outputNumber = 0;
    uint16_t m_streamNumber = 0;
};
