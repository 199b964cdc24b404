/*
 * Shares a headless run's output with a watching process through files mapped MAP_SHARED: the
 * latest frame, a 128-slot ring of scaled-down frames, and running sound totals. Each writer
 * stamps a magic number at Open, and Reader treats a file without it as not yet written.
 * BeginUpdate and EndUpdate bracket every update on a sequence word, and readers copy through
 * ReadWhole, keeping a copy only if the sequence was even and unchanged across it. Sequences and
 * counters are bumped by a separate load and store, so each file has one writer.
 */
#include "platform/core/PlayProbe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Clock.h"

namespace probe {

namespace {

constexpr uint32_t kFrameMagic = 0x4D524650;  // "PFRM"
constexpr uint32_t kSoundMagic = 0x444E5350;  // "PSND"
constexpr uint32_t kHistoryMagic = 0x53524650;  // "PFRS"

// The head of each file; the frame's pixels follow its head.
struct FrameHead {
    uint32_t magic;
    uint32_t sequence;  // odd while the writer is inside an update
    uint32_t width, height;
    uint64_t presented;
    uint64_t shownAtMicros;
    uint8_t spare[32];
};
// Fixed 64-byte heads keep every ring record on a 64-byte boundary: 64 + 76800 pixel bytes is
// 76864, which is 1201 x 64.
static_assert(sizeof(FrameHead) == 64);

// The history: its head, then kHistoryFrames records in a ring, each a head
// and the pixels of a kept frame.
struct HistoryHead {
    uint32_t magic;
    uint32_t spare0;
    uint64_t published;  // frames written into the ring so far
    uint8_t spare[48];
};
static_assert(sizeof(HistoryHead) == 64);

struct RecordHead {
    uint32_t sequence;
    uint32_t width, height, scale;
    uint64_t number;  // which frame of the history the record holds
    uint64_t presented;
    uint64_t shownAtMicros;
    uint8_t spare[24];
};
static_assert(sizeof(RecordHead) == 64);

struct SoundHead {
    uint32_t magic;
    uint32_t sequence;
    uint64_t samples;
    uint64_t sumAbs;
    uint8_t spare[40];
};
static_assert(sizeof(SoundHead) == 64);

// 64 + 2048 x 2048 x 4 = 16,777,280 bytes, mapped whole whatever the frame's size.
constexpr size_t kFrameBytes = sizeof(FrameHead) + size_t(kMaxFramePixels) * 4;
constexpr size_t kRecordBytes = sizeof(RecordHead) + size_t(kHistoryWidth) * kHistoryHeight * 4;
// 64 + 128 x 76864 = 9,838,656 bytes.
constexpr size_t kHistoryBytes = sizeof(HistoryHead) + size_t(kHistoryFrames) * kRecordBytes;

RecordHead* Record(uint8_t* history, uint64_t number) {
    // Frame numbers map to slots modulo 128: number 130 lands in slot 2, at byte 64 + 2 x 76864 =
    // 153,792.
    return reinterpret_cast<RecordHead*>(history + sizeof(HistoryHead) + size_t(number % kHistoryFrames) * kRecordBytes);
}

// Each kept pixel is the mean colour of a block of scale x scale pixels.
void ScaleDown(const uint32_t* pixels, int pitch, uint32_t scale, uint32_t width, uint32_t height,
               std::vector<uint32_t>* out) {
    // Only the first width x scale columns and height x scale rows are read; edge pixels past them
    // are left out.
    out->resize(size_t(width) * height);
    const uint32_t n = scale * scale;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (uint32_t j = 0; j < scale; ++j) {
                const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                    size_t(y * scale + j) * size_t(pitch));
                for (uint32_t i = 0; i < scale; ++i) {
                    const uint32_t p = row[x * scale + i];
                    r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255;
                }
            }
            (*out)[size_t(y) * width + x] = 0xFF000000u | (r / n) << 16 | (g / n) << 8 | (b / n);
        }
}

std::string Join(const std::string& folder, const char* name) { return folder + "/" + name; }

void BeginUpdate(uint32_t* sequence) {
    // The release fence keeps the odd value ahead of the data stores that follow, as seen by a
    // reader's acquire loads.
    __atomic_store_n(sequence, __atomic_load_n(sequence, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
}

void EndUpdate(uint32_t* sequence) {
    // The release store makes the even value visible only after all the update's words.
    __atomic_store_n(sequence, __atomic_load_n(sequence, __ATOMIC_RELAXED) + 1, __ATOMIC_RELEASE);
}

// The words of an update are copied one by one as relaxed atomics: a reader
// may meet a writer inside an update, which the sequence number then tells.
void StoreWords(uint32_t* to, const uint32_t* from, size_t n) {
    for (size_t i = 0; i < n; ++i) __atomic_store_n(to + i, from[i], __ATOMIC_RELAXED);
}

void LoadWords(uint32_t* to, const uint32_t* from, size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = __atomic_load_n(from + i, __ATOMIC_RELAXED);
}

template <typename T>
void Store(T* field, T value) { __atomic_store_n(field, value, __ATOMIC_RELAXED); }
template <typename T>
T Load(const T* field) { return __atomic_load_n(field, __ATOMIC_RELAXED); }

// Copies the update guarded by the sequence number; false when none is whole
// within about a second (a writer that stopped inside an update).
template <typename CopyFn>
bool ReadWhole(const uint32_t* sequence, CopyFn copy) {
    // 10000 tries with 100 µs sleeps while odd bound the wait on a stuck writer to about a second;
    // an even but changed sequence retries at once.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const uint32_t before = __atomic_load_n(sequence, __ATOMIC_ACQUIRE);
        if (before & 1u) {
            usleep(100);
            continue;
        }
        copy();
        // Keeps the copy's loads ahead of the second sequence read, so a write that overlapped the
        // copy shows up as a changed value.
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(sequence, __ATOMIC_RELAXED) == before) return true;
    }
    return false;
}

}  // namespace

std::string Folder() {
    const char* folder = std::getenv(kEnvironment);
    return folder && *folder ? folder : "";
}

SharedMapping::~SharedMapping() {
    if (m_data) munmap(m_data, m_size);
}

bool SharedMapping::Open(const std::string& path, size_t size) {
    // Refuses a second Open on the same object and a zero size.
    if (m_data || size == 0) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    // The file is never shrunk; ftruncate grows it with zero bytes, so magic and sequences read 0
    // until a writer opens it.
    bool ok = fstat(fd, &st) == 0 && (size_t(st.st_size) >= size || ftruncate(fd, off_t(size)) == 0);
    void* data = ok ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (data == MAP_FAILED) return false;
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
    return true;
}

bool FrameWriter::Open(const std::string& folder) {
    if (!m_map.Open(Join(folder, kFrameFile), kFrameBytes) || !m_history.Open(Join(folder, kHistoryFile), kHistoryBytes))
        return false;
    // The magic is stored only after both files are mapped and sized.
    Store(&reinterpret_cast<FrameHead*>(m_map.Data())->magic, kFrameMagic);
    Store(&reinterpret_cast<HistoryHead*>(m_history.Data())->magic, kHistoryMagic);
    return true;
}

void FrameWriter::Publish(const uint32_t* pixels, int width, int height, int pitch) {
    auto* head = reinterpret_cast<FrameHead*>(m_map.Data());
    // Frames over 2048 x 2048 pixels are dropped: 4096 x 1024 fits exactly, 4097 x 1024 does not.
    if (!head || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxFramePixels) return;
    const uint64_t now = GetClockSource()->NowMicros();
    // The count continues from the file, so a later run on the same folder counts on from the
    // earlier total.
    const uint64_t presented = Load(&head->presented) + 1;
    BeginUpdate(&head->sequence);
    Store(&head->width, uint32_t(width));
    Store(&head->height, uint32_t(height));
    Store(&head->presented, presented);
    Store(&head->shownAtMicros, now);
    auto* out = reinterpret_cast<uint32_t*>(m_map.Data() + sizeof(FrameHead));
    // Rows are packed width words apart in the file, whatever the source pitch.
    for (int y = 0; y < height; ++y)
        StoreWords(out + size_t(y) * size_t(width),
                   reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch)),
                   size_t(width));
    EndUpdate(&head->sequence);

    auto* history = reinterpret_cast<HistoryHead*>(m_history.Data());
    // Smallest whole factor fitting both bounds: 1000 x 600 gives max(7, 5) = 7, keeping 142 x 85.
    const uint32_t scale = std::max((uint32_t(width) + kHistoryWidth - 1) / kHistoryWidth,
                                    (uint32_t(height) + kHistoryHeight - 1) / kHistoryHeight);
    const uint32_t w = uint32_t(width) / scale, h = uint32_t(height) / scale;
    ScaleDown(pixels, pitch, scale, w, h, &m_small);
    const uint64_t number = Load(&history->published);
    RecordHead* record = Record(m_history.Data(), number);
    BeginUpdate(&record->sequence);
    Store(&record->width, w);
    Store(&record->height, h);
    Store(&record->scale, scale);
    Store(&record->number, number);
    Store(&record->presented, presented);
    Store(&record->shownAtMicros, now);
    StoreWords(reinterpret_cast<uint32_t*>(record + 1), m_small.data(), m_small.size());
    EndUpdate(&record->sequence);
    // published grows only after the record's sequence is even again, and with release, so a
    // reader that sees the new count finds the record complete unless a later lap is rewriting it.
    __atomic_store_n(&history->published, number + 1, __ATOMIC_RELEASE);
}

void FrameWriter::Repeat() {
    auto* head = reinterpret_cast<FrameHead*>(m_map.Data());
    if (!head) return;
    BeginUpdate(&head->sequence);
    // Only the count changes; pixels and history keep the first showing.
    Store(&head->presented, Load(&head->presented) + 1);
    EndUpdate(&head->sequence);
}

bool SoundWriter::Open(const std::string& folder) {
    if (!m_map.Open(Join(folder, kSoundFile), sizeof(SoundHead))) return false;
    Store(&reinterpret_cast<SoundHead*>(m_map.Data())->magic, kSoundMagic);
    return true;
}

void SoundWriter::Add(const int16_t* samples, size_t count) {
    auto* head = reinterpret_cast<SoundHead*>(m_map.Data());
    if (!head || count == 0) return;
    uint64_t sum = 0;
    // Negating through int32_t turns -32768 into 32768 without overflowing int16_t.
    for (size_t i = 0; i < count; ++i) sum += uint64_t(samples[i] < 0 ? -int32_t(samples[i]) : samples[i]);
    BeginUpdate(&head->sequence);
    Store(&head->samples, Load(&head->samples) + count);
    Store(&head->sumAbs, Load(&head->sumAbs) + sum);
    EndUpdate(&head->sequence);
}

bool Reader::Open(const std::string& folder) {
    // Each file is created and sized if missing, so the reader may start before the run.
    return m_frame.Open(Join(folder, kFrameFile), kFrameBytes) &&
           m_sound.Open(Join(folder, kSoundFile), sizeof(SoundHead)) &&
           m_history.Open(Join(folder, kHistoryFile), kHistoryBytes);
}

uint64_t Reader::ReadHistory(uint64_t* next, std::vector<Frame>* out) const {
    const auto* head = reinterpret_cast<const HistoryHead*>(m_history.Data());
    if (!head || Load(&head->magic) != kHistoryMagic) return 0;
    const uint64_t published = __atomic_load_n(&head->published, __ATOMIC_ACQUIRE);
    uint64_t lost = 0;
    // Only the last 128 published frames remain: with published 300 and *next 100, 72 count as
    // lost and reading starts at 172.
    if (published > kHistoryFrames && *next < published - kHistoryFrames) {
        lost = published - kHistoryFrames - *next;
        *next = published - kHistoryFrames;
    }
    for (; *next < published; ++*next) {
        const RecordHead* record = Record(m_history.Data(), *next);
        Frame f;
        uint64_t number = 0;
        const bool whole = ReadWhole(&record->sequence, [&] {
            number = Load(&record->number);
            f.width = Load(&record->width);
            f.height = Load(&record->height);
            f.scale = Load(&record->scale);
            f.presented = Load(&record->presented);
            f.shownAtMicros = Load(&record->shownAtMicros);
            const uint64_t n = uint64_t(f.width) * f.height;
            // Sizes from a torn copy are clamped so LoadWords never reads past the record; the
            // checks below then discard the copy.
            f.pixels.resize(n <= uint64_t(kHistoryWidth) * kHistoryHeight ? n : 0);
            LoadWords(f.pixels.data(), reinterpret_cast<const uint32_t*>(record + 1), f.pixels.size());
        });
        // Overwritten by a later frame meanwhile: that one is read in its turn.
        f.kept = number;
        // A record counts only when copied whole, still holding the wanted number, and non-empty;
        // anything else adds to lost.
        if (whole && number == *next && !f.pixels.empty())
            out->push_back(std::move(f));
        else
            ++lost;
    }
    return lost;
}

bool Reader::ReadFrame(Frame* out) const {
    const auto* head = reinterpret_cast<const FrameHead*>(m_frame.Data());
    if (!head || Load(&head->magic) != kFrameMagic) return false;  // no run has written yet
    const auto* pixels = reinterpret_cast<const uint32_t*>(m_frame.Data() + sizeof(FrameHead));
    const bool whole = ReadWhole(&head->sequence, [&] {
        out->width = Load(&head->width);
        out->height = Load(&head->height);
        out->presented = Load(&head->presented);
        out->shownAtMicros = Load(&head->shownAtMicros);
        const uint64_t n = uint64_t(out->width) * out->height;
        out->pixels.resize(n <= kMaxFramePixels ? n : 0);
        LoadWords(out->pixels.data(), pixels, out->pixels.size());
    });
    // presented is 0 while the writer has opened the file but published nothing.
    return whole && out->presented > 0 && !out->pixels.empty();
}

Sound Reader::ReadSound() const {
    Sound s;
    const auto* head = reinterpret_cast<const SoundHead*>(m_sound.Data());
    if (!head || Load(&head->magic) != kSoundMagic) return s;
    ReadWhole(&head->sequence, [&] {
        s.samples = Load(&head->samples);
        s.sumAbs = Load(&head->sumAbs);
    });
    return s;
}

}  // namespace probe
