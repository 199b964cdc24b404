// The three passes over a script's command records: the prescan while the file
// is parsed, the scheduled pass ahead of the clock and the real-time pass at
// the clock. Each pass keeps its own cursor and never goes back, except when
// the script restarts (ResetTime).

#include "GameEngine/film/data/FlagBase.h"
#include "GameEngine/film/data/FlagStack.h"
#include "GameEngine/film/data/ScriptCoder.h"
#include "GameEngine/film/data/TextResource.h"
#include "GameEngine/film/layer/BaseLayer.h"
#include "GameEngine/film/layer/CommandArgs.h"
#include "GameEngine/film/layer/CommandWords.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/script/Timecode.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Format.h"

namespace FILMOBJ {

namespace cmd = FILM::cmd;
using FILM::TimecodeToFrames;

namespace {

// At these play speeds "[Next]" does not wait for its timecode.
constexpr float kNoWaitSpeed = 12.0f;
// A command already over is still run during the script's first second.
constexpr uint32_t kGraceFrames = 24;

uint32_t FirstFrames(const FILM::ScriptCommand& c) { return TimecodeToFrames(c.args.front()); }

}  // namespace

// ---- Prescan (loader thread) ----

void BaseLayer::PrescanCommand(const FILM::ScriptCommand& c) {
    if (c.args.empty()) return;
    const std::u16string_view name = c.name;
    if ((name == cmd::kExit || name == cmd::kNext) && !m_endRollRecorded) {
        m_relativeEnd = FirstFrames(c);
    } else if (name == cmd::kSkipFrame) {
        if (m_host && m_host->IsSuperSkip()) {
            m_skipTarget = Frames(FirstFrames(c));
            m_skipTargetSet = true;
        }
    } else if (name == cmd::kPlayBgm) {
        if (FirstFrames(c) == 0 && c.args.size() >= 2 && m_host) m_host->SetBgmContinues(c.args[1]);
    } else if (name == cmd::kEndRoll) {
        if (m_engine && m_engine->GetScriptListMode()) {
            m_relativeEnd = FirstFrames(c);
            m_skipTarget = Frames(m_relativeEnd);
            m_skipTargetSet = true;
            m_endRollRecorded = true;
        }
    } else if (name == cmd::kMoveSom) {
        if (FirstFrames(c) == 0 && m_host) m_host->SetSomActive(0);
    }
}

// ---- Scheduled pass ----

int BaseLayer::RunScheduled(uint32_t t) {
    CriticalSectionLock lock(m_passLock);
    if (t < m_startFrame) return 1;
    const uint32_t rel = t - m_startFrame;
    while (m_schedCursor < m_commands.size()) {
        const FILM::ScriptCommand& c = m_commands[m_schedCursor];
        const std::u16string_view name = c.name;
        if (name == cmd::kMoveSom || name == cmd::kPrintText) {
            // The real-time pass owns them.
        } else if (name == cmd::kNext) {
            bool wait = false;
            RunNext(c, t, rel, &wait);
            if (wait) return 1;
        } else if (name == cmd::kExit) {
            if (c.args.size() == 1) m_nextScript.clear();
        } else if (!DispatchScheduled(c, rel)) {
            return 1;  // not due yet: stay on this record
        }
        ++m_schedCursor;
    }
    return 1;
}

bool BaseLayer::RunNext(const FILM::ScriptCommand& c, uint32_t t, uint32_t rel, bool* wait) {
    if (!m_engine || m_engine->GetScriptListMode() || c.args.size() != 1) return false;
    // A choice is open: "[Next]" waits for its pick however long it takes.
    if (!m_choice.IsNextAllowed() || (m_engine->GetSpeed() < kNoWaitSpeed && rel < FirstFrames(c))) {
        *wait = true;
        return false;
    }
    // The engine picks the next script itself after these.
    if ((m_host && m_host->IsSuperSkip()) || (m_host && m_host->IsBackSelect())) return false;
    char16_t buffer[kScriptNameChars] = {};
    if (GetNextScriptFile(m_engine, buffer, kScriptNameChars) != 1) return false;
    buffer[kScriptNameChars - 1] = 0;
    m_nextScript = buffer;
    DebugPrintf(u"%d:Set NextScript:%s\n", t, m_nextScript);
    return true;
}

bool BaseLayer::DispatchScheduled(const FILM::ScriptCommand& c, uint32_t rel) {
    // Commands that a forward jump passes over are not run.
    if (m_host && m_host->GetJumpFlag()) return true;
    const size_t n = c.args.size();
    if (n == 0) return true;
    const uint32_t end = TimecodeToFrames(c.args.back());
    if (rel >= end && rel >= kGraceFrames) return true;
    if (n > 1 && rel < FirstFrames(c)) return false;
    IFaceHolder<FILM::FlagStack> stack;
    stack.Attach(FILM::FlagStack::Create());
    for (const std::u16string& arg : c.args) {
        IFaceHolder<FILM::FlagBase> value;
        value.Attach(m_coder ? m_coder->CreateValue(u"STR", arg) : nullptr);
        if (!value) return true;
        stack->Push(value.Get());
    }
    Execute(0, c.name.c_str(), stack.Get());
    return true;
}

bool BaseLayer::IsSoundSkipped(uint32_t start) {
    if (!m_engine || m_engine->GetState() != FILM::kLayerStateScriptChange) return false;
    if (m_host && m_host->GetJumpFlag()) return true;
    return int64_t(start) < int64_t(GetChangeTarget()) - int64_t(kGraceFrames);
}

// ---- Real-time pass ----

int BaseLayer::RunRealtime(uint32_t t) {
    CriticalSectionLock lock(m_passLock);
    if (t < m_startFrame) return 1;
    const uint32_t rel = t - m_startFrame;
    if (m_messageEnd <= rel) m_lines.lineCount = -1;
    // Skip mode is held off outside an ending roll.
    if (m_endRollEnd <= rel && m_engine) m_engine->SetSkipMode(false);

    while (m_realCursor < m_commands.size()) {
        if (!RunRealtimeCommand(m_commands[m_realCursor], rel)) break;
        ++m_realCursor;
    }

    if (m_host) m_host->SomCheckEnd(rel);
    SetUserValue(t);
    if (m_host) m_host->CheckBgmEnd(t, 0);
    ReleaseFinishedChannels(t);
    EraseFinishedVoice(t);
    m_objects.AnimateAll(t);
    m_objects.RemoveFinished(t, m_objectCounter);
    const int state = m_engine ? m_engine->GetState() : 0;
    const bool restart = IsRestartChange();
    if ((state == FILM::kLayerStateRunning || restart) && !(m_engine && m_engine->IsPaused())) {
        if (m_host) m_host->StartQueuedBgm(t);
        UpdateSoundChannels(t);
        UpdateVoices(t);
    }
    return m_objects.BuildDrawList(t) ? 1 : 0;
}

// One record of the real-time pass; false when it waits for its start.
bool BaseLayer::RunRealtimeCommand(const FILM::ScriptCommand& c, uint32_t rel) {
    const std::u16string_view name = c.name;
    const size_t n = c.args.size();
    const bool due = n > 0 && rel >= FirstFrames(c);
    if (name == cmd::kPrintText) {
        if (n != 4) return true;
        if (!due) return false;
        ShowMessage(c);
        m_messageEnd = TimecodeToFrames(c.args[3]);
    } else if (name == cmd::kPlayBgm) {
        if ((m_host && m_host->GetJumpFlag()) || n != 3) return true;
        if (!due) return false;
        QueuePendingMusic();
    } else if (name == cmd::kPlayMovie || name == cmd::kCreateBg) {
        if (n != 4) return true;
        if (!due) return false;
        m_currentObject = FormatLimited(11, u"BGS%d", m_objectCounter);
    } else if (name == cmd::kMoveSom) {
        if (!m_host || !m_host->HasMotionDevice() || !m_engine || m_engine->GetState() != FILM::kLayerStateRunning || n != 3)
            return true;
        if (!due) return false;
        const int level = FILM::TextAsInt(c.args[1]);
        if (level > 0 && m_engine->GetSpeedIndex() == 0) {
            m_motionValue = cmd::SomLevelToValue(level);
            m_host->SomMove(m_motionValue, TimecodeToFrames(c.args[2]));
        }
    } else if (name == cmd::kEndRoll) {
        if (!m_engine || m_engine->GetScriptListMode() || n != 3) return true;
        if (!due) return false;
        m_engine->SetSkipMode(true);
        m_endRollEnd = TimecodeToFrames(c.args[2]);
    }
    return true;
}

void BaseLayer::ShowMessage(const FILM::ScriptCommand& c) {
    if (!m_texts) m_texts.Attach(FILM::TextResource::Create());
    m_texts->Add(c.args[1], c.args[2]);
    if (m_host) m_host->AddBackLogMessage(m_texts.Get(), m_texts->GetLastId());
    LayoutText(c.args[2]);
}

void BaseLayer::QueuePendingMusic() {
    const int state = m_engine ? m_engine->GetState() : 0;
    const bool restart = IsRestartChange();
    if (!(state == FILM::kLayerStateRunning || state == FILM::kLayerStateMenu || restart)) return;
    if (!m_pendingMusic || m_pendingMusicName.empty() || !m_host) return;
    // The engine takes the music object over; the layer forgets it at once so
    // that it is never handed over (or deleted) twice.
    m_host->QueueBgm(m_pendingMusicName, 0.0f, std::exchange(m_pendingMusic, nullptr));
}

}  // namespace FILMOBJ
