/*
 * Runs one script layer for the engine through loading, playing and teardown, and each frame moves
 * its choice and text into the message window. Load makes a layer through the engine's factory,
 * and Update keeps polling it until the load ends; a failed load is retried with a script the
 * route library picks, at most kMaxFallbacks times. Begin logs the change, sets the speed and
 * registers the layer for drawing. Stop unregisters it, and Release or MoveFrom hand an old layer
 * to the deferred-release queue. Playback controls act only while loaded, and the choice step
 * shares its pending and showing state with the engine and the back log.
 */
#include "GameEngine/film/engine/ScriptSlot.h"

#include <cstdlib>

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Clock.h"
#include "platform/core/Diagnostics.h"

namespace FILM {

void ScriptSlot::Reset() {
    m_loaded = m_unregistered = m_failed = m_choiceShown = m_choiceDone = false;
    m_layer.Reset();
    m_fallbackCount = 0;
}

void ScriptSlot::Load(uint32_t startFrame, std::u16string_view name, float version) {
    // Any earlier layer and every flag, the fallback count included, are dropped first, so each
    // Load starts a fresh attempt.
    Reset();
    if (!m_engine.GetLayerFactory()) {
        m_failed = true;
        return;
    }
    m_layer.Attach(m_engine.GetLayerFactory()(startFrame, m_engine.GetSpeed()));
    if (!m_layer) {
        m_failed = true;
        return;
    }
    m_layer->Load(name, version);
    m_layer->SetBaseSize(800, 450);
    ApplyPlacement();
}

bool ScriptSlot::Poll() {
    if (m_loaded) return true;
    if (m_failed || !m_layer) return false;
    int state = m_layer->PollLoad();
    if (state == 0) return false;
    if (state > 0) {
        m_loaded = true;
        return true;
    }
    // The error is final in script-list mode, or once 16 fallbacks were made: with count 16 the
    // next error sets m_failed instead of loading again.
    if (m_engine.GetScriptListMode() || m_fallbackCount >= kMaxFallbacks) {
        m_failed = true;
        return false;
    }
    DebugOutput(u"ScriptLoad Error\n");
    char16_t buffer[kScriptNameChars] = {};
    IEngine* engine = &m_engine;
    // A back selection asks the route library for the previous script and any other for the next
    // one; the same layer then loads that name.
    int found = m_engine.IsBackSelect() ? GetBackScriptFile(engine, buffer, kScriptNameChars)
                                        : GetNextScriptFile(engine, buffer, kScriptNameChars);
    // Terminated by force so the name stays inside the buffer even if the library fills all of it.
    buffer[kScriptNameChars - 1] = 0;
    if (found)
        DebugPrintf(u"NextScript:%s\n", buffer);
    else
        buffer[0] = 0;
    // An empty name is still loaded when no script was found; the count rises so that repeated
    // errors end at the limit.
    m_layer->Load(buffer, GetVersionToRoute(engine));
    m_engine.SetScriptName(buffer);
    m_failed = false;
    ++m_fallbackCount;
    // Still false because the new load has only just started.
    return false;
}

int ScriptSlot::Update(uint32_t t) {
    if (!m_loaded) {
        // Calling Update each frame is what drives the load forward until Poll reports success.
        if (m_layer) Poll();
        return 0;
    }
    return m_layer->Update(t);
}

int ScriptSlot::UpdateRealtime(uint32_t t) { return m_loaded ? m_layer->UpdateRealtime(t) : 0; }

int ScriptSlot::Begin(uint32_t) {
    if (!m_loaded) return 0;
    LogScriptChange();
    m_layer->SetSpeed(m_engine.GetSpeed());
    // Registered only after the speed is set and the change is logged, so the first drawn frame
    // already plays at the engine speed.
    Register();
    return 0;
}

void ScriptSlot::Register() {
    if (!m_layer) return;
    // Device resources are rebuilt before the layer joins the draw list, and Unregister frees them
    // in the opposite order.
    m_layer->OnResetDevice(DX9GraphicBase::GetDevice());
    DX9GraphicBase::RegisterModule(m_layer.Get(), kDrawKeyLayer);
}

void ScriptSlot::Unregister() {
    if (!m_layer) return;
    m_layer->OnLostDevice();
    DX9GraphicBase::UnregisterModule(m_layer.Get());
}

int ScriptSlot::Stop() {
    if (!m_loaded) return 0;
    // The flag makes a second Stop skip the unregistering, so the layer leaves the draw list only
    // once.
    if (!m_unregistered) {
        Unregister();
        m_unregistered = true;
    }
    m_engine.SetSelectPending(false);
    m_engine.SetSelectShowing(0);
    return 1;
}

void ScriptSlot::Discard(IScriptLayer* layer) {
    if (layer) objDelete::Instance().PostRelease(layer);
}

void ScriptSlot::MoveFrom(ScriptSlot& other) {
    // Detached rather than released, so the old layer goes to Discard only after the new one is
    // held.
    IScriptLayer* old = m_layer.Detach();  // the kept reference
    m_layer.Assign(other.m_layer.Get());
    m_loaded = other.m_loaded;
    m_unregistered = other.m_unregistered;
    m_failed = other.m_failed;
    m_choiceShown = other.m_choiceShown;
    m_choiceDone = other.m_choiceDone;
    Discard(old);
    // The source slot ends empty and unloaded; the fallback count is not carried over.
    other.Reset();
}

void ScriptSlot::Release() {
    if (!m_loaded) return;
    // Detaching before Reset keeps Reset from releasing the layer here; Discard passes it on to
    // the deferred-release thread instead.
    IScriptLayer* old = m_layer.Detach();
    Reset();
    Discard(old);
}

void ScriptSlot::LogScriptChange() {
    if (!m_layer) return;
    m_engine.GetBackLog().AddScriptChange(m_layer->GetScriptName(), m_layer->GetVersion(),
                                          m_layer->GetLoadFlags());
}

void ScriptSlot::ApplyPlacement() {
    if (!m_layer) return;
    bool wide = DX9GraphicBase::GetDisplayType() == 1;
    float scale = 1.0f;
    // Scaling applies only to a wide display in full screen: 800 x 450 at 1.6 gives 1280 x 720,
    // and at 1.28 gives 1024 x 576.
    if (wide && DX9GraphicBase::IsFullScreen() == 1) scale = m_engine.GetTypeMiniNote() ? 1.28f : 1.6f;
    // x is -0.5 in every case; a display that is not wide moves the layer 75 pixels down.
    m_layer->SetPlacement(-0.5f, wide ? -0.5f : 74.5f, scale);
}

// Without a layer these give an empty name, frame 0 and -1 for no pick.
std::u16string ScriptSlot::GetNextScriptName() const { return m_layer ? m_layer->GetNextScriptName() : u""; }
uint32_t ScriptSlot::GetEndTime() const { return m_layer ? m_layer->GetEndTime() : 0; }
uint32_t ScriptSlot::GetChangeTarget() const { return m_layer ? m_layer->GetChangeTarget() : 0; }
uint32_t ScriptSlot::GetStartFrame() const { return m_layer ? m_layer->GetStartFrame() : 0; }
int ScriptSlot::GetSelectResult() const { return m_layer ? m_layer->GetSelectResult() : -1; }

int ScriptSlot::Pause(uint32_t t) {
    return Forward([t](IScriptLayer* l) { l->PausePlayback(t); });
}
int ScriptSlot::Resume(uint32_t t) {
    return Forward([t](IScriptLayer* l) { l->ResumePlayback(t); });
}
int ScriptSlot::SetSpeed(float factor) {
    return Forward([factor](IScriptLayer* l) { l->SetSpeed(factor); });
}
int ScriptSlot::Seek(uint32_t t, int flag) {
    return Forward([t, flag](IScriptLayer* l) { l->SeekPlayback(t, flag); });
}
int ScriptSlot::SetVoiceVolume(float volume) {
    return Forward([volume](IScriptLayer* l) { l->SetVoiceVolume(volume); });
}
int ScriptSlot::SetCommentaryVolume(float volume) {
    return Forward([volume](IScriptLayer* l) { l->SetCommentaryVolume(volume); });
}
int ScriptSlot::SetSeVolume(float volume) {
    return Forward([volume](IScriptLayer* l) { l->SetSeVolume(volume); });
}
int ScriptSlot::SetMute(int mute) {
    return Forward([mute](IScriptLayer* l) { l->SetMute(mute); });
}

void ScriptSlot::ReleaseSounds() {
    if (m_layer) m_layer->ReleaseSounds();
}

void ScriptSlot::DropVoices() {
    if (!m_layer) return;
    m_layer->ReleaseVoices();
    m_layer->StopAllSoundChannels();
}

int ScriptSlot::Rewind(uint32_t t) {
    if (!m_loaded) return 0;
    // Clearing both choice flags lets the choice show again once the replayed frames reach its
    // start.
    m_choiceShown = m_choiceDone = false;
    m_engine.SetSelectPending(false);
    m_engine.SetSelectShowing(0);
    m_layer->Reset(t);
    if (m_layer->RouteUnchanged()) return 0;
    // Only for its effect on the route flags.
    char16_t buffer[kScriptNameChars] = {};
    GetBackScriptFile(&m_engine, buffer, kScriptNameChars);
    return 0;
}

int ScriptSlot::RandomPick(int count) {
    std::srand(TimeGetTime());
    // The result lies in -1 to count-1, with -1 meaning no pick: for count 2, rand() % 3 gives 0,
    // 1 or 2, which becomes -1, 0 or 1.
    return std::rand() % (count + 1) - 1;
}

void ScriptSlot::PickAtRandom() {
    if (!m_layer) return;
    m_layer->SetSelectResult(RandomPick(m_layer->GetSelectCount()));
}

void ScriptSlot::EndSelect() {
    m_engine.GetMessageWindow()->FadeOutSelect();
    // This undoes the zero speed set when the choice was shown, but only outside auto mode and
    // only when skipping is allowed.
    if (!m_engine.GetAutoMode() && m_engine.IsSkipAllowed() == 1) m_engine.RestoreSpeed();
    m_choiceDone = true;
}

void ScriptSlot::UpdateTextAndSelect(uint32_t t) {
    if (!m_loaded) return;
    // The clock is set before the choice step so that the fade-out and flash started this frame
    // are timed from t.
    m_engine.GetMessageWindow()->SetClock(t);
    UpdateSelect(t);
    UpdateText();
}

void ScriptSlot::UpdateSelect(uint32_t t) {
    IScriptLayer* layer = m_layer.Get();
    const bool listMode = m_engine.GetScriptListMode() != 0;
    // In list mode a stored result means this choice was settled already.
    if (listMode && layer->HasSelectResult()) return;
    const int count = layer->GetSelectCount();
    if (count < 1) return;
    IMessageWindow* window = m_engine.GetMessageWindow();

    if (!m_choiceShown && layer->GetSelectStart() <= t) {
        window->ClearSelectPage();
        if (count == 1)
            window->SetSelectMapsOne(layer->GetSelectText(0));
        else
            window->SetSelectMapsTwo(layer->GetSelectText(0), layer->GetSelectText(1));
        if (!m_engine.GetAutoMode()) m_engine.SetTemporarySpeed(0);
        window->ShowSelect();
        m_engine.PlaySystemSe(5);
        m_choiceShown = true;
        // Returning here means the first poll happens on the next frame.
        return;
    }
    if (!m_choiceShown || m_choiceDone) return;

    const bool replay = m_engine.GetReplayMode() != 0;
    int pick;
    // The player may answer while the end is more than one frame away: with end 100, t = 98 polls
    // and t = 99 times out.
    if (layer->GetSelectEnd() > t + 1) {
        pick = window->PollSelect();
        // An answer the list has not read counts as none; the read table is indexed by pick + 1,
        // so -1 looks up entry 0.
        if (listMode && pick > -2 && !GetSelectRead(pick + 1)) pick = -2;
        if (replay && pick != -2) m_engine.SetReplayMode(0);
    } else {
        pick = m_engine.GetAutoMode() ? RandomPick(count) : -1;
        if (listMode) pick = layer->ChooseReadSelect(pick);
        // In replay the recorded pick from the back log overrides both the random and the list
        // choice.
        if (replay) pick = m_engine.GetBackLog().GetSelectRecord(m_engine.GetSelectOwnerName());
    }
    // -2 means no answer yet, so the choice stays open until the next frame.
    if (pick <= -2) return;

    layer->SetSelectResult(pick);
    m_engine.SetSelectShowing(0);
    SetFeeling(&m_engine, 1);
    // A pick made by the player during replay was already counted as leaving replay, so it is
    // recorded here.
    if (!m_engine.GetReplayMode()) m_engine.GetBackLog().SetSelectRecord(m_engine.GetSelectOwnerName(), pick);
    if (pick >= 0) {
        window->FlashChosen(pick);
        m_engine.PlaySystemSe(1);
    } else {
        m_engine.PlaySystemSe(0);
    }
    EndSelect();
}

void ScriptSlot::UpdateText() {
    IScriptLayer* layer = m_layer.Get();
    IMessageWindow* window = m_engine.GetMessageWindow();
    int count = layer->GetPendingLineCount();
    if (count < 0) {
        window->SetVisible(0);
        layer->SetPendingLineCount(0);
    } else if (count > 0) {
        window->BeginPage();
        for (int i = 0; i < count; ++i) {
            PendingLine line = layer->GetPendingLine(i);
            window->RenderLine(line.text, line.ruby, line.value);
        }
        window->SetVisible(1);
        layer->SetPendingLineCount(0);
    }
}

}  // namespace FILM
