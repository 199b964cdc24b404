#pragma once
// Fixtures of the script-object tests: the engine and menu settings the objects
// read, a game folder of loose files for the pictures, captured trace and error
// log lines, and pictures made with libpng.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GameEngine/film/objects/ObjectServices.h"

namespace objtest {

class TestEngineView final : public FILM::EngineView {
public:
    bool GetUseEnglish() override { return english; }
    bool IsPaused() override { return paused; }
    float GetSpeed() override { return speed; }
    bool english = false;
    bool paused = false;
    float speed = 1.0f;
};

class TestMenuSettings final : public FILM::MenuSettings {
public:
    int GetMute() override { return mute; }
    int GetMenVoice() override { return menVoice; }
    float GetMasterVolume(int kind) override { return -11.0f + float(levels[kind]); }
    int mute = 0;
    int menVoice = 1;
    int levels[4] = {10, 10, 10, 2};
};

// Installs both for the lifetime of the object.
class ScopedServices {
public:
    ScopedServices() {
        FILM::SetEngineView(&engine);
        FILM::SetMenuSettings(&menu);
    }
    ~ScopedServices() {
        FILM::SetEngineView(nullptr);
        FILM::SetMenuSettings(nullptr);
    }
    TestEngineView engine;
    TestMenuSettings menu;
};

// A temporary program folder whose loose files the file system finds, with the
// prefetch thread running.
class LooseFiles {
public:
    LooseFiles();
    ~LooseFiles();
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};

// Trace lines and error-log lines written while alive.
class CapturedLines {
public:
    CapturedLines();
    ~CapturedLines();
    std::vector<std::u16string> Traces();
    std::vector<std::u16string> Errors();

private:
    std::string m_logPath;
    std::vector<std::u16string> m_traces;
};

// An RGBA PNG of width x height whose pixels (0xAARRGGBB) come from `pixel`.
std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int x, int y)>& pixel);

}  // namespace objtest
