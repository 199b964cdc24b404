#pragma once
// A movie loader that reports when its thread goes idle (queue full or ended),
// so tests wait for events instead of time; and the environment around it.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/media/movie/wmvLoader.h"
#include "tests/support/MemoryStreamFile.h"

using testsupport::MemoryStreamFile;

class ObservedLoader : public wmvLoader {
public:
    using wmvLoader::wmvLoader;
    ~ObservedLoader() override { Shutdown(); }

    // Idle periods so far.
    int Idles() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_idles;
    }
    // Waits until the thread has gone idle after `since` idles; false after 10 s.
    bool WaitIdle(int since) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_idles > since; });
    }
    int Reads() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reads;
    }

protected:
    bool WantsMore() override {
        bool more = wmvLoader::WantsMore();
        if (!more) {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_idles;
            m_cv.notify_all();
        }
        return more;
    }
    void ReadNextSample() override {
        wmvLoader::ReadNextSample();
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_reads;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_idles = 0;
    int m_reads = 0;
};

// Installs movies by path and a play speed; records log lines and opens.
class MovieWorld {
public:
    MovieWorld() {
        MovieEnvironment env;
        env.openStreamFile = [this](const std::u16string& path, uint32_t readAhead) -> IStreamFile* {
            std::lock_guard<std::mutex> lock(m_lock);
            ++opens;
            lastReadAhead = readAhead;
            auto it = m_files.find(path);
            if (it == m_files.end()) return nullptr;
            auto* f = new MemoryStreamFile(it->second);
            f->AddRef();
            lastFile = f;
            return f;
        };
        env.playSpeed = [this] { return speed.load(); };
        env.debugOutput = [this](const std::u16string& s) {
            std::lock_guard<std::mutex> lock(m_lock);
            debug.push_back(s);
        };
        SetMovieEnvironment(env);
        m_env = env;
    }
    // Loaders made from now on take their movie reader from factory.
    void UseReader(std::function<IVideoSyncReader*()> factory) {
        m_env.createVideoReader = std::move(factory);
        SetMovieEnvironment(m_env);
    }
    ~MovieWorld() { SetMovieEnvironment(MovieEnvironment{}); }

    void Add(const std::u16string& path, std::vector<uint8_t> bytes) { m_files[path] = std::move(bytes); }
    int Opens() {
        std::lock_guard<std::mutex> lock(m_lock);
        return opens;
    }

    std::atomic<float> speed{1.0f};
    std::vector<std::u16string> debug;
    int opens = 0;
    uint32_t lastReadAhead = 0;
    MemoryStreamFile* lastFile = nullptr;  // valid while a loader holds it

private:
    std::mutex m_lock;
    std::map<std::u16string, std::vector<uint8_t>> m_files;
    MovieEnvironment m_env;
};

// Frame i's time in the fixture movies (the file keeps whole milliseconds).
inline int64_t FixtureFrameTime(int index) { return std::llround(index * 1000.0 / 24) * 10000; }
