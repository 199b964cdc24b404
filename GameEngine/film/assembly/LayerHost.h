#pragma once
// The script layers' host in the program: what a layer asks of the engine
// beyond the engine interface, answered by the one engine object, the engine's
// own sounds (music queue and motion cue), its back log and the menu library.

#include "GameEngine/film/layer/ILayerHost.h"

namespace FILM {

class FILMEngine;
class EngineSounds;

class EngineLayerHost final : public ILayerHost {
public:
    EngineLayerHost(FILMEngine& engine, EngineSounds& sounds) : m_engine(engine), m_sounds(sounds) {}

    // ---- Choices ----
    void SetSelectPending(int on) override;
    void SetSelectShowing(int on) override;
    int GetScriptListMode() override;
    void SelectReadCheck() override;
    int GetSelectRead(int column) override;

    // ---- Loading ----
    FlagsHash* GetGameFlags() override;
    std::u16string GetScriptFolder() override;
    bool IsUnicodeScript() override;

    // ---- Script changes ----
    bool IsSuperSkip() override;
    bool IsBackSelect() override;
    int GetJumpFlag() override;
    int GetChangeKind() override;

    // ---- Back log ----
    void AddBackLogMessage(TextResource* table, int32_t id) override;

    // ---- Music ----
    void SetBgmContinues(const std::u16string& name) override;
    void QueueBgm(const std::u16string& name, float volumeOffset, FILMOBJ::BgmSound* music) override;
    void StartQueuedBgm(uint32_t t) override;
    void CheckBgmEnd(uint32_t t, int scriptEnd) override;

    // ---- Motion device ----
    bool HasMotionDevice() override;
    void SetSomActive(int on) override;
    void SomMove(int value, uint32_t stop) override;
    void SomCheckEnd(uint32_t rel) override;

private:
    FILMEngine& m_engine;
    EngineSounds& m_sounds;
};

}  // namespace FILM
