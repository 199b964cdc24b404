#pragma once
// A script slot: the engine's holder of one script layer. The engine has two,
// the current one that plays and draws and the preload one into which the next
// script loads while the current one plays. The slot polls the layer's load
// with a fallback rule, registers the layer at draw key 0, forwards pause,
// speed, seek, volume and mute only while loaded, hands a finished layer to
// the deferred-release thread, and runs the per-frame choice and text step
// between the layer, the message window, the route library and the back log.

#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/film/engine/IScriptLayer.h"
#include "common/IFaceHolder.h"

namespace FILM {

class FILMEngine;

class ScriptSlot {
public:
    // Fallback loads a slot makes before it gives up.
    static constexpr int kMaxFallbacks = 16;

    explicit ScriptSlot(FILMEngine& engine) : m_engine(engine) {}
    ~ScriptSlot() { Reset(); }
    ScriptSlot(const ScriptSlot&) = delete;
    ScriptSlot& operator=(const ScriptSlot&) = delete;

    void Reset();
    void Load(uint32_t startFrame, std::u16string_view name, float version);
    bool Poll();
    int Update(uint32_t t);
    int UpdateRealtime(uint32_t t);
    int Begin(uint32_t t);
    void Register();
    void Unregister();
    int Stop();
    void MoveFrom(ScriptSlot& other);
    void Release();
    void LogScriptChange();
    void ApplyPlacement();

    bool HasLayer() const { return m_layer.Get() != nullptr; }
    bool IsLoaded() const { return m_loaded; }
    bool IsFailed() const { return m_failed; }
    int GetFallbackCount() const { return m_fallbackCount; }
    IScriptLayer* GetLayer() const { return m_layer.Get(); }
    std::u16string GetNextScriptName() const;
    uint32_t GetEndTime() const;
    uint32_t GetChangeTarget() const;
    uint32_t GetStartFrame() const;

    int Pause(uint32_t t);
    int Resume(uint32_t t);
    int SetSpeed(float factor);
    int Seek(uint32_t t, int flag);
    int SetVoiceVolume(float volume);
    int SetCommentaryVolume(float volume);
    int SetSeVolume(float volume);
    int SetMute(int mute);
    void ReleaseSounds();
    void DropVoices();
    int Rewind(uint32_t t);
    void PickAtRandom();
    void UpdateTextAndSelect(uint32_t t);
    void EndSelect();
    int GetSelectResult() const;

private:
    // Hands a layer reference to the deferred-release thread (or releases it
    // here while the menu library asks for releases on the caller).
    static void Discard(IScriptLayer* layer);
    static int RandomPick(int count);
    // Runs op on the layer only while the slot is loaded: 1, else 0.
    template <class Op>
    int Forward(Op op) {
        if (!m_loaded) return 0;
        op(m_layer.Get());
        return 1;
    }
    void UpdateSelect(uint32_t t);
    void UpdateText();

    FILMEngine& m_engine;
    IFaceHolder<IScriptLayer> m_layer;
    bool m_loaded = false;
    bool m_unregistered = false;
    bool m_failed = false;
    bool m_choiceShown = false;
    bool m_choiceDone = false;
    int m_fallbackCount = 0;
    // The speed index in force when the choice was shown.
    int m_choiceSpeedIndex = 0;
};

}  // namespace FILM
