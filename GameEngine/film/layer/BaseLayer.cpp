/*
 * Implements BaseLayer's construction and teardown, the render hooks, script loading, the playback
 * calls the engine makes, and the script-fact, choice and message queries. Load runs on the engine
 * thread: it clears the state of the previous load, copies what the loader needs from the engine
 * and host into members, and starts the thread, whose Run is LoadScript. PollLoad reports 0 while
 * that thread runs and joins it once it is done, after which its results may be read. Pause,
 * resume, reset and object updates hold the pass lock, and speed, pause, resume and seek pass the
 * same call to the voices, the objects and each present sound channel.
 */
#include "GameEngine/film/layer/BaseLayer.h"

#include <algorithm>

#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/ScriptCoder.h"
#include "GameEngine/film/data/TextResource.h"
#include "GameEngine/film/layer/CommandWords.h"
#include "GameEngine/film/message/MessageLayout.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"

namespace FILMOBJ {


BaseLayer::BaseLayer(IEngine* engine, FILM::ILayerHost* host, uint32_t startFrame, float speed, uint32_t end)
    : m_engine(engine), m_host(host), m_startFrame(startFrame), m_speed(speed) {
    (void)end;  // the end comes from the script's closing command
}

BaseLayer::~BaseLayer() {
    // The loader thread works on this object: it must be over first.
    Join();
    // Teardown goes voices, objects, effect channels, pending music, then the coder and text
    // store.
    DeleteVoices();
    m_objects.Clear();
    StopAllSoundChannels();
    // The member is nulled as the pointer is handed to DiscardSound, so it is never discarded
    // twice.
    if (m_pendingMusic) DiscardSound(std::exchange(m_pendingMusic, nullptr));
    m_coder.Reset();
    m_texts.Reset();
}

// ---- Render module ----

int32_t BaseLayer::OnLostDevice() { return m_objects.GetDrawList()->OnLostDevice(); }
int32_t BaseLayer::OnResetDevice(IGfxDevice* device) { return m_objects.GetDrawList()->OnResetDevice(device); }
int32_t BaseLayer::PreRender() { return m_objects.GetDrawList()->PreRender(); }

int32_t BaseLayer::Render() {
    FILM::ApplyRenderStates();
    return m_objects.GetDrawList()->Render();
}

int32_t BaseLayer::PostRender() { return m_objects.GetDrawList()->PostRender(); }

// ---- Loading ----

void BaseLayer::Load(std::u16string_view name, float version) {
    // A load never overlaps another: a running loader is waited for.
    Join();
    m_loadFlags.Reset();
    // The previous load's flags are dropped first. With no host or no game flags the holder stays
    // empty, and GetLoadFlags then returns null.
    if (FILM::FlagsHash* flags = m_host ? m_host->GetGameFlags() : nullptr) m_loadFlags.Attach(flags->Clone());
    m_loadError = 0;
    m_scriptName = name;
    m_version = version;
    // Both passes start again from the first record.
    m_schedCursor = m_realCursor = 0;
    m_messageEnd = 0;
    m_endRollEnd = 0;
    m_commands.clear();
    // End and skip target go back to kNoEnd, so a script that never sets them reports no end, and
    // GetChangeTarget falls back to GetEndTime.
    m_relativeEnd = kNoEnd;
    m_skipTargetSet = false;
    m_skipTarget = kNoEnd;
    // What the loader reads of the engine is taken here, on the engine thread.
    m_route = m_engine ? m_engine->GetGameInt(u"ROUTE") : 0;
    m_scene = m_engine ? m_engine->GetGameInt(u"SCENE") : 0;
    m_english = m_engine && m_engine->GetUseEnglish() != 0;
    m_scriptFolder = m_host ? m_host->GetScriptFolder() : std::u16string();
    m_unicode = m_host && m_host->IsUnicodeScript();
    // When the thread cannot start, IsStarted is false, so PollLoad returns -1 at once.
    if (!Start()) m_loadError = -1;
}

uint32_t BaseLayer::Run() { return LoadScript(); }

uint32_t BaseLayer::LoadScript() {
    m_coder.Attach(FILM::ScriptCoder::Create());
    // The parser appends records to m_commands and hands each one to PrescanCommand as it is made,
    // on the loader thread.
    FILM::ScriptParser parser(m_commands, [this](const FILM::ScriptCommand& c) { PrescanCommand(c); });
    const FILM::ScriptFormat format{m_unicode, m_english};
    size_t nonTextLine = 0;
    const FILM::ScriptLoadError error = FILM::LoadScript(m_scriptFolder, m_scriptName, format, parser, &nonTextLine);
    // A script that cannot be played as written is named once a run, on stderr
    // and in the error log; it plays as far as it can all the same.
    const std::u16string file = m_scriptFolder + u"/" + m_scriptName;
    // A failed load leaves no commands to play and no text store. The thread's return value is 0
    // either way, and the failure reaches the engine only through m_loadError.
    if (error != FILM::ScriptLoadError::None) {
        ReportFileProblem(file, FILM::ScriptLoadMessage(error, m_scriptName, m_english));
        m_commands.clear();
        m_loadError = -1;
        return 0;
    }
    FILM::ScriptContent content;
    content.commands = m_commands.size();
    // Records whose name matches a command word exactly, case included, count as known.
    content.knownCommands = size_t(std::count_if(m_commands.begin(), m_commands.end(),
                                                 [](const FILM::ScriptCommand& c) { return FILM::cmd::IsCommandWord(c.name); }));
    content.cutAtEnd = parser.UnfinishedAt() != FILM::ScriptParser::kNoPosition;
    content.nonTextLine = nonTextLine;
    const std::u16string message = FILM::ScriptContentMessage(content, m_scriptName, m_english);
    // An empty message means the content gave nothing to report.
    if (!message.empty()) ReportFileProblem(file, message);
    m_texts.Attach(FILM::TextResource::Create());
    return 0;
}

int BaseLayer::PollLoad() {
    // A layer that was never started, or was already joined, answers straight from the error flag.
    if (!IsStarted()) return m_loadError ? -1 : 1;
    if (IsRunning()) return 0;
    const uint64_t id = GetThreadId();
    DebugPrintf(u"BaseLayer-Stop(0x%x)\n", id);
    Join();
    DebugPrintf(u"BaseLayer-StopEND(0x%x)\n", id);
    return m_loadError ? -1 : 1;
}

// ---- Playback ----

void BaseLayer::SetSpeed(float factor) {
    m_speed = factor;
    // The new factor reaches the voices, then the objects, then each occupied sound channel.
    SetVoiceSpeed(factor);
    m_objects.SetSpeed(factor);
    ForEachChannel([&](BgmSound* s) { s->SetSpeed(factor); });
}

void BaseLayer::PausePlayback(uint32_t t) {
    CriticalSectionLock lock(m_passLock);
    // Pausing goes channels, voices, objects; resuming runs in the opposite order.
    ForEachChannel([&](BgmSound* s) { s->PauseAt(t); });
    PauseVoices(t);
    m_objects.Pause(t);
}

void BaseLayer::ResumePlayback(uint32_t t) {
    CriticalSectionLock lock(m_passLock);
    m_objects.Resume(t);
    ResumeVoices();
    ForEachChannel([&](BgmSound* s) { s->Resume(); });
}

void BaseLayer::SeekPlayback(uint32_t t, int flag) {
    SeekVoices(t, flag);
    m_objects.Seek(t);
    ForEachChannel([&](BgmSound* s) { s->Seek(t, flag); });
}

int BaseLayer::ResetTime(uint32_t t) {
    CriticalSectionLock lock(m_passLock);
    // The pending message lines are reset to a count of -1 along with the cursors and start frame;
    // the result is always 1.
    m_lines.lineCount = -1;
    m_schedCursor = m_realCursor = 0;
    m_startFrame = t;
    m_objects.Clear();
    StopAllSoundChannels();
    return 1;
}

bool BaseLayer::IsSameRouteScene() {
    // Without an engine the route and scene count as unchanged.
    if (!m_engine) return true;
    return m_engine->GetGameInt(u"ROUTE") == m_route && m_engine->GetGameInt(u"SCENE") == m_scene;
}

void BaseLayer::UpdateObjects(uint32_t frame) {
    CriticalSectionLock lock(m_passLock);
    m_objects.Update(frame);
}

void BaseLayer::SeekObjects(uint64_t frame) { m_objects.Seek(frame); }

void BaseLayer::SetUserValue(uint32_t frame) { m_objects.SetUserValue(frame); }

// ---- Script facts ----

uint32_t BaseLayer::GetEndTime() {
    if (m_relativeEnd == kNoEnd) return kNoEnd;
    // The 64-bit sum cannot wrap. A start of 100 and a relative end of 50 gives 150, and any sum
    // at or above kNoEnd is clamped to kNoEnd.
    const uint64_t end = uint64_t(m_startFrame) + m_relativeEnd;
    return end >= kNoEnd ? kNoEnd : static_cast<uint32_t>(end);
}

// Without a skip point of its own a script skips to its end.
uint32_t BaseLayer::GetChangeTarget() { return m_skipTargetSet ? m_skipTarget : GetEndTime(); }

// ---- Placement ----

void BaseLayer::SetBaseSize(int width, int height) {
    m_baseWidth = static_cast<float>(width);
    m_baseHeight = static_cast<float>(height);
}

void BaseLayer::SetOrigin(float x, float y, float scale) {
    m_objects.SetOrigin(x, y, scale);
    m_placement = {x, y, scale};
}

// ---- Choice and message ----

std::u16string BaseLayer::GetSelectText(int option) {
    if (option == 0) return m_choice.GetFirstText();
    if (option == 1) return m_choice.GetSecondText();
    // Only options 0 and 1 have text; any other index gives empty text.
    return {};
}

int BaseLayer::GetSelectResult() {
    const int pick = m_choice.GetPick();
    // Picks below kNoChoiceTaken are reported as kNoChoiceTaken.
    return pick < FILM::ChoiceState::kNoChoiceTaken ? FILM::ChoiceState::kNoChoiceTaken : pick;
}

FILM::PendingLine BaseLayer::GetPendingLine(int index) {
    // An index outside 0 to kMaxLines - 1 gives an empty line.
    if (index < 0 || index >= FILM::MessageLines::kMaxLines) return {};
    return {m_lines.text[size_t(index)], m_lines.ruby[size_t(index)], m_lines.hasRuby[size_t(index)]};
}

void BaseLayer::LayoutText(std::u16string_view text) {
    // The English setting is read from the engine at each call, not taken from the value copied at
    // Load.
    FILM::MessageLayout::Shared().LayoutText(text, m_engine && m_engine->GetUseEnglish() != 0, m_lines);
}

}  // namespace FILMOBJ
