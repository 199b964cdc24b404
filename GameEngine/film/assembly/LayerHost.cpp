/*
 * Forwards each question a script layer asks its host to one of three places: engine state (choice
 * flags, game flags, script folder, skip and jump state, back log) to the engine object, music and
 * motion calls to the engine's sound object, and read-choice and motion-device queries to the menu
 * library or its global exports. The class holds just the two references given at construction, so
 * both objects must outlive it.
 */
#include "GameEngine/film/assembly/LayerHost.h"

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/MenuLibrary.h"
#include "common/PanelryExports.h"

namespace FILM {

// The int is turned into a bool here, so any nonzero value counts as on.
void EngineLayerHost::SetSelectPending(int on) { m_engine.SetSelectPending(on != 0); }
// Unlike SetSelectPending, the value is passed on as given.
void EngineLayerHost::SetSelectShowing(int on) { m_engine.SetSelectShowing(on); }
int EngineLayerHost::GetScriptListMode() { return m_engine.GetScriptListMode(); }
// The leading :: reaches the global export of the same name, not this method.
void EngineLayerHost::SelectReadCheck() { ::SelectReadCheck(); }
int EngineLayerHost::GetSelectRead(int column) { return ::GetSelectRead(column); }

FlagsHash* EngineLayerHost::GetGameFlags() { return m_engine.GetGameFlags(); }
std::u16string EngineLayerHost::GetScriptFolder() { return m_engine.GetScriptFolder(); }
// Answered from the engine's unicodeFile setting, not from the script.
bool EngineLayerHost::IsUnicodeScript() { return m_engine.GetSettings().unicodeFile; }

bool EngineLayerHost::IsSuperSkip() { return m_engine.IsSuperSkip(); }
bool EngineLayerHost::IsBackSelect() { return m_engine.IsBackSelect(); }
int EngineLayerHost::GetJumpFlag() { return m_engine.GetJumpFlag(); }
int EngineLayerHost::GetChangeKind() { return m_engine.GetChangeKind(); }

void EngineLayerHost::AddBackLogMessage(TextResource* table, int32_t id) {
    // The line goes to the engine's back log, which records it under its own lock.
    m_engine.GetBackLog().AddMessage(table, id);
}

void EngineLayerHost::SetBgmContinues(const std::u16string& name) { m_sounds.SetBgmContinues(name); }
void EngineLayerHost::QueueBgm(const std::u16string& name, float volumeOffset, FILMOBJ::BgmSound* music) {
    m_sounds.QueueBgm(name, volumeOffset, music);
}
void EngineLayerHost::StartQueuedBgm(uint32_t t) { m_sounds.StartQueuedBgm(t); }
void EngineLayerHost::CheckBgmEnd(uint32_t t, int scriptEnd) { m_sounds.CheckBgmEnd(t, scriptEnd); }

// Any nonzero flag from the menu library counts as a device present.
bool EngineLayerHost::HasMotionDevice() { return MenuLib().getSomFlag() != 0; }
void EngineLayerHost::SetSomActive(int on) { m_sounds.SetSomActive(on); }
void EngineLayerHost::SomMove(int value, uint32_t stop) { m_sounds.SomMove(value, stop); }
void EngineLayerHost::SomCheckEnd(uint32_t rel) { m_sounds.SomCheckEnd(rel); }

}  // namespace FILM
