#pragma once
// What a watching program sees of a headless run, through files in a folder it
// names with MERIDALUNE_PROBE: the last frame presented ("frame"), the frames
// presented lately at a smaller size, each with the moment it was shown
// ("frames"), a running measure of the sound mixed ("sound"), and a file of
// input lines it appends to ("input", in the form of the scripted input). The
// measure files are mapped into memory by both sides; the writer brackets every
// update with a sequence number that is odd while it writes, and readers retry
// until they copy a whole update.

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

constexpr const char* kEnvironment = "MERIDALUNE_PROBE";
constexpr const char* kFrameFile = "frame";
constexpr const char* kHistoryFile = "frames";
constexpr const char* kSoundFile = "sound";
constexpr const char* kInputFile = "input";

// The folder named by MERIDALUNE_PROBE, empty when it is not set.
std::string Folder();

// A file mapped into memory, shared with other processes.
class SharedMapping {
public:
    SharedMapping() = default;
    ~SharedMapping();
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    // Maps size bytes of the file, making it (and growing it with zeros) as
    // needed. False when the file cannot be opened or mapped.
    bool Open(const std::string& path, size_t size);
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// Largest frame kept, in pixels.
constexpr uint32_t kMaxFramePixels = 2048u * 2048u;

// The frames kept lately, and the size they are kept at: a frame is scaled
// down by the smallest whole factor that fits it into these bounds (an
// 800 x 600 frame by 5, each kept pixel the mean of a block of 5 x 5).
constexpr uint32_t kHistoryFrames = 128;
constexpr uint32_t kHistoryWidth = 160, kHistoryHeight = 120;

struct Frame {
    uint32_t width = 0, height = 0;
    uint64_t presented = 0;       // frames presented so far, this one included
    uint64_t shownAtMicros = 0;   // the program clock when it was shown
    uint32_t scale = 1;           // how many pixels of the window each pixel stands for, each way
    uint64_t kept = 0;            // in the history: which frame it is (0 the first published)
    std::vector<uint32_t> pixels;  // top-down 0xAARRGGBB, width apart
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)]; }
};

struct Sound {
    uint64_t samples = 0;  // 16-bit samples mixed so far (all channels)
    uint64_t sumAbs = 0;   // sum of their magnitudes
    // Mean magnitude of the samples mixed since an earlier reading (0 to 32768).
    double LevelSince(const Sound& earlier) const {
        const uint64_t n = samples - earlier.samples;
        return n ? double(sumAbs - earlier.sumAbs) / double(n) : 0.0;
    }
};

// Writer of the frames: the headless window's present target.
class FrameWriter {
public:
    bool Open(const std::string& folder);
    // Copies a top-down frame of 32-bit pixels, pitch bytes apart, shown now;
    // and the same scaled down into the history.
    void Publish(const uint32_t* pixels, int width, int height, int pitch);
    // The frame published last was presented once more (the history keeps a
    // picture once, from the moment it was first shown).
    void Repeat();

private:
    SharedMapping m_map;
    SharedMapping m_history;
    std::vector<uint32_t> m_small;
};

// Writer of the sound measure: the null sink, after each step it mixes.
class SoundWriter {
public:
    bool Open(const std::string& folder);
    void Add(const int16_t* samples, size_t count);

private:
    SharedMapping m_map;
};

// The watching side; it may open the folder before or after the run does.
class Reader {
public:
    bool Open(const std::string& folder);
    bool ReadFrame(Frame* out) const;
    // Appends the frames of the history from number *next on (the first frame
    // published is number 0), oldest first, and moves *next past them. Frames
    // already overwritten are passed over: the result is how many were.
    uint64_t ReadHistory(uint64_t* next, std::vector<Frame>* out) const;
    Sound ReadSound() const;

private:
    SharedMapping m_frame, m_sound, m_history;
};

}  // namespace probe
