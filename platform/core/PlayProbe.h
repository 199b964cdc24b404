#pragma once
// What a watching program sees of a headless run, through files in a folder it
// names with MERIDALUNE_PROBE: the last frame presented ("frame"), a running
// measure of the sound mixed ("sound"), and a file of input lines it appends to
// ("input", in the form of the scripted input). The two measure files are
// mapped into memory by both sides; the writer brackets every update with a
// sequence number that is odd while it writes, and readers retry until they
// copy a whole update.

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

constexpr const char* kEnvironment = "MERIDALUNE_PROBE";
constexpr const char* kFrameFile = "frame";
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

struct Frame {
    uint32_t width = 0, height = 0;
    uint64_t presented = 0;       // frames presented so far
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
    // Copies a top-down frame of 32-bit pixels, pitch bytes apart.
    void Publish(const uint32_t* pixels, int width, int height, int pitch);
    // The frame published last was presented once more.
    void Repeat();

private:
    SharedMapping m_map;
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
    Sound ReadSound() const;

private:
    SharedMapping m_frame, m_sound;
};

}  // namespace probe
