#pragma once
// FILMOBJ::BaseLayer: one loaded script while it plays. It is at once
//   - the render module at draw key 0 that draws its own objects (pictures and
//     movies at priority 1000, colour fades at 7500) through its object table;
//   - the loader thread that reads, decodes and parses the script file, handing
//     every record to the prescan as it is made;
//   - the scheduler: each tick the scheduled pass runs the commands whose start
//     has come (the engine hands it the clock plus its look-ahead), and the
//     real-time pass at the clock itself shows message text, starts music,
//     drives the motion device and steps the objects and sounds;
//   - the command dispatcher (ScriptFunctionModule) that turns due commands into
//     pictures, movies, fades, voices, music, sound effects and choices;
//   - the owner of the script's voices, eight sound-effect channels and the
//     ending-music channel.
//
// The engine reaches it through IScriptLayer (its script slots); the layer
// reaches the engine through IEngine and ILayerHost only.
//
// Threads: the loader thread writes the commands, the route and scene values,
// the text store and the load-error flag; the engine thread reads them only
// after PollLoad has joined it. Everything else runs on the engine thread; the
// pass lock keeps the two passes, Update, pause and resume apart. The last
// Release may come from the deferred-release thread.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/film/engine/IScriptLayer.h"
#include "GameEngine/film/layer/ILayerHost.h"
#include "GameEngine/film/layer/ScriptFunctionModule.h"
#include "GameEngine/film/message/ChoiceState.h"
#include "GameEngine/film/message/MessageLines.h"
#include "GameEngine/film/objdelete/DeletableObj.h"
#include "GameEngine/film/objects/ObjectTable.h"
#include "GameEngine/film/script/ScriptCommand.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

namespace FILM {
class FlagsHash;
class FlagStack;
class ScriptCoder;
class TextResource;
}  // namespace FILM

namespace FILMOBJ {

class BgmSound;
class VoiceSound;

class BaseLayer final : public InterfaceBase<FILM::IScriptLayer>, public Thread, public FILM::ScriptFunctionModule {
public:
    // Sound-effect channels 0 to 7; the ending music has the channel after them.
    static constexpr int kSeChannels = 8;
    static constexpr int kEndMusicChannel = kSeChannels;
    // The end and skip target of a script that never sets them.
    static constexpr uint32_t kNoEnd = UINT32_MAX;
    // Capacity of the next-script name the route library writes.
    static constexpr int kScriptNameChars = 260;

    // engine and host outlive the layer. startFrame is the first frame of the
    // script on the engine clock; speed the engine's play speed factor.
    BaseLayer(IEngine* engine, FILM::ILayerHost* host, uint32_t startFrame, float speed, uint32_t end = 0);

    // ---- Counting (the render module, the dispatcher) ----
    int32_t AddRef() override { return InterfaceBase::AddRef(); }
    int32_t Release() override { return InterfaceBase::Release(); }

    // ---- Render module: the draw list of the object table ----
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    // Applies the shared render states, then draws the objects.
    int32_t Render() override;
    int32_t PostRender() override;

    // ---- Loading ----
    void Load(std::u16string_view name, float version) override;
    // 0 while the loader runs; then joins it: 1, or -1 when the load failed.
    int PollLoad() override;
    std::u16string GetScriptName() override { return m_scriptName; }
    float GetVersion() override { return m_version; }
    const FILM::FlagsHash* GetLoadFlags() override { return m_loadFlags.Get(); }
    // The loader thread's body.
    uint32_t LoadScript();
    // Called for every record while the script is parsed (loader thread).
    void PrescanCommand(const FILM::ScriptCommand& command);

    // ---- The two passes (engine thread) ----
    int Update(uint32_t t) override { return RunScheduled(t); }
    int UpdateRealtime(uint32_t t) override { return RunRealtime(t); }
    int RunScheduled(uint32_t t);
    int RunRealtime(uint32_t t);
    // Sounds that a forward jump passes over are not created.
    bool IsSoundSkipped(uint32_t start);

    // ---- The dispatcher ----
    int Execute(int reserved, const char16_t* command, FILM::FlagStack* arguments) override;

    // ---- Playback driven by the engine ----
    void SetSpeed(float factor) override;
    void PausePlayback(uint32_t t) override;
    void ResumePlayback(uint32_t t) override;
    void SeekPlayback(uint32_t t, int flag) override;
    void Reset(uint32_t t) override { ResetTime(t); }
    // Starts the script over at frame t: cursors back to the first record,
    // objects gone, effect channels and ending music stopped; voices and the
    // pending music stay.
    int ResetTime(uint32_t t);
    bool RouteUnchanged() override { return IsSameRouteScene(); }
    bool IsSameRouteScene();
    // Object operations passed to every object.
    void UpdateObjects(uint32_t frame);
    void SeekObjects(uint64_t frame);
    void SetUserValue(uint32_t frame);
    FILM::ObjectTable* GetChildList() { return &m_objects; }

    // ---- Script facts ----
    std::u16string GetNextScriptName() override { return m_nextScript; }
    uint32_t GetEndTime() override;
    uint32_t GetChangeTarget() override;
    uint32_t GetStartFrame() override { return m_startFrame; }

    // ---- Placement ----
    void SetBaseSize(int width, int height) override;
    void SetPlacement(float x, float y, float scale) override { SetOrigin(x, y, scale); }
    // Moves every object now and every object made later.
    void SetOrigin(float x, float y, float scale);

    // ---- Sounds ----
    void SetVoiceVolume(float volume) override;
    void SetCommentaryVolume(float volume) override { m_commentaryVolume = volume; }
    void SetSeVolume(float volume) override;
    void SetMute(int mute) override;
    void ReleaseSounds() override;
    void ReleaseVoices() override;
    void StopAllSoundChannels() override;
    int UpdateVoices(uint32_t t);
    int EraseFinishedVoice(uint32_t t);
    void DeleteVoices();
    int PauseVoices(uint32_t t);
    int ResumeVoices();
    int SetVoiceSpeed(float factor);
    int SeekVoices(uint32_t t, int flag);
    void UpdateSoundChannels(uint32_t t);
    // 0 to 7 an effect channel; 8 or above the ending music.
    void StopSoundChannel(int channel);
    void ReleaseFinishedChannels(uint32_t t);

    // ---- The choice ----
    int GetSelectCount() override { return m_choice.GetCount(); }
    uint32_t GetSelectStart() override { return m_choice.GetStart(); }
    uint32_t GetSelectEnd() override { return m_choice.GetEnd(); }
    std::u16string GetSelectText(int option) override;
    int GetSelectResult() override;
    bool HasSelectResult() override { return m_choice.GetPick() != FILM::ChoiceState::kNoPickYet; }
    void SetSelectResult(int pick) override { m_choice.SetSelectResult(m_host, pick); }
    int ChooseReadSelect(int pick) override { return m_choice.ChooseReadSelect(m_host, pick); }
    int IsSelectDone() { return m_choice.IsSelectDone(m_host); }

    // ---- Message text ----
    int GetPendingLineCount() override { return m_lines.lineCount; }
    void SetPendingLineCount(int count) override { m_lines.lineCount = count; }
    FILM::PendingLine GetPendingLine(int index) override;
    void LayoutText(std::u16string_view text);

    // ---- Observers (the engine's diagnostics and tests) ----
    const std::vector<FILM::ScriptCommand>& GetCommands() const { return m_commands; }
    bool HasLoadError() const { return m_loadError != 0; }
    int GetRoute() const { return m_route; }
    int GetScene() const { return m_scene; }
    int GetObjectCounter() const { return m_objectCounter; }
    const std::u16string& GetCurrentObjectName() const { return m_currentObject; }
    const FILM::MessageLines& GetMessageLines() const { return m_lines; }
    uint32_t GetMessageEnd() const { return m_messageEnd; }
    uint32_t GetEndRollEnd() const { return m_endRollEnd; }
    bool IsEndRollRecorded() const { return m_endRollRecorded; }
    int GetMotionValue() const { return m_motionValue; }
    int IsNextAllowed() const { return m_choice.IsNextAllowed(); }
    FILM::TextResource* GetTextResource() const { return m_texts.Get(); }
    size_t GetVoiceCount() const { return m_voices.size(); }
    VoiceSound* GetVoice(size_t index) const;
    BgmSound* GetChannel(int channel) const;
    BgmSound* GetPendingMusic() const { return m_pendingMusic; }
    const std::u16string& GetPendingMusicName() const { return m_pendingMusicName; }
    size_t GetSchedulerCursor() const { return m_schedCursor; }
    size_t GetRealtimeCursor() const { return m_realCursor; }
    float GetSpeedFactor() const { return m_speed; }

protected:
    ~BaseLayer() override;
    uint32_t Run() override;

private:
    struct Placement {
        float x = 0.0f, y = 0.0f, scale = 1.0f;
    };

    // ---- Commands (LayerCommands.cpp) ----
    int CreatePicture(FILM::FlagStack* args);
    int CreateMovie(FILM::FlagStack* args, int loop);
    int CreateFade(FILM::FlagStack* args, bool white);
    int CreateVoice(FILM::FlagStack* args);
    int LoadPendingMusic(FILM::FlagStack* args);
    int PlayOnChannel(int channel, uint32_t start, uint32_t end, const std::u16string& file);
    int OpenChoice(FILM::FlagStack* args);
    // Places a new object and enters it in the table under name.
    int AddObject(const std::u16string& name, FILM::objectBase* object);
    std::u16string NextObjectName();
    std::u16string NewestObjectName() const;

    // ---- Passes (LayerScheduler.cpp) ----
    bool RunNext(const FILM::ScriptCommand& command, uint32_t t, uint32_t rel, bool* wait);
    bool DispatchScheduled(const FILM::ScriptCommand& command, uint32_t rel);
    bool RunRealtimeCommand(const FILM::ScriptCommand& command, uint32_t rel);
    void ShowMessage(const FILM::ScriptCommand& command);
    void QueuePendingMusic();

    // ---- Sounds (LayerSounds.cpp) ----
    void TieVoice(VoiceSound* voice, uint32_t frame);
    void DetachVoice(VoiceSound* voice);
    static void DiscardSound(FILM::deletableObj* sound);
    template <class F>
    void ForEachChannel(F call) {
        for (BgmSound* sound : m_channels)
            if (sound) call(sound);
    }

    uint32_t Frames(uint32_t timecodeFrames) const { return m_startFrame + timecodeFrames; }
    // The script change in progress restarts this script.
    bool IsRestartChange() const { return m_host && m_host->GetChangeKind() == FILM::kChangeKindRestart; }

    IEngine* const m_engine;
    FILM::ILayerHost* const m_host;

    // Identity and load.
    std::u16string m_scriptName;
    float m_version = 0.0f;
    IFaceHolder<FILM::FlagsHash> m_loadFlags;
    int m_loadError = 0;
    int m_route = 0;
    int m_scene = 0;
    IFaceHolder<FILM::ScriptCoder> m_coder;
    IFaceHolder<FILM::TextResource> m_texts;
    // Settings the loader reads, taken on the engine thread at Load.
    std::u16string m_scriptFolder;
    bool m_unicode = false;
    bool m_english = false;
    bool m_listModeAtLoad = false;

    // Time.
    uint32_t m_startFrame;
    float m_speed;
    uint32_t m_relativeEnd = kNoEnd;
    uint32_t m_skipTarget = kNoEnd;
    bool m_skipTargetSet = false;
    bool m_endRollRecorded = false;
    uint32_t m_messageEnd = 0;
    uint32_t m_endRollEnd = 0;

    // Commands.
    std::vector<FILM::ScriptCommand> m_commands;
    size_t m_schedCursor = 0;
    size_t m_realCursor = 0;
    std::u16string m_nextScript;

    // Objects.
    FILM::ObjectTable m_objects;
    int m_objectCounter = 0;
    std::u16string m_currentObject;
    float m_baseWidth = 800.0f;
    float m_baseHeight = 450.0f;
    Placement m_placement;

    // Sounds (owned; released through the deferred-release thread).
    std::list<VoiceSound*> m_voices;
    std::array<BgmSound*, kSeChannels + 1> m_channels{};
    BgmSound* m_pendingMusic = nullptr;
    std::u16string m_pendingMusicName;
    int m_motionValue = 0;
    float m_commentaryVolume = 0.0f;

    // Choice and message.
    FILM::ChoiceState m_choice;
    FILM::MessageLines m_lines;

    CriticalSection m_passLock;
};

}  // namespace FILMOBJ
