/*
 * Keeps the play record under one re-entrant mutex: recording calls add message lines, replace the
 * single script-change entry, and add route points and choice picks, while the view and query
 * methods read them back. Script start positions map each script name to the line count at its
 * first start, which back select uses to cut the line list. Write serializes the script change,
 * route points and picks; ReadImage clears everything, then walks an image record by record,
 * handing each script change and its flags to the host, which may call back in while the lock is
 * held.
 */
#include "GameEngine/film/backlog/BackLog.h"

#include "GameEngine/film/backlog/BackLogImage.h"
#include "GameEngine/film/backlog/IBackLogHost.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "platform/core/Diagnostics.h"

namespace FILM {

namespace {

// A missing host gives the non-English text.
bool UseEnglish(IBackLogHost* host) { return host && host->UseEnglish(); }

}  // namespace

// ---- Recording ---------------------------------------------------------------

void BackLog::AddScriptChange(std::u16string_view name, float version, const FlagsHash* flags) {
    MutexLock lock(m_lock);
    // Example: script A started at 0 lines and B at 5; with 8 lines, back select into A sets the
    // position to 0 and trims to no lines before A's new entry is made.
    if (m_host && m_host->IsBackSelectRequested()) {
        auto start = m_startPositions.find(name);
        if (start != m_startPositions.end()) {
            m_recordedPosition = start->second;
            TrimLocked();
        }
    }
    // The flags are cloned here, so later changes to the game flags do not reach this entry.
    auto entry = std::make_unique<BLog_ScriptChange>(name, version, flags);
    m_latestVersion = version;
    // Just one script-change entry is held: the earlier one is dropped.
    m_scriptChanges.clear();
    m_scriptChanges.push_back(std::move(entry));
    // The position is the line count after any trim, so a later Trim cuts back to this script's
    // start.
    m_recordedPosition = static_cast<int32_t>(m_messages.size());
    // The first start of a script stays.
    m_startPositions.emplace(std::u16string(name), m_recordedPosition);
}

void BackLog::AddMessage(TextResource* table, int32_t id) {
    MutexLock lock(m_lock);
    // The line is kept as table and id, not as text; the entry holds the table so the view can
    // read it later.
    m_messages.push_back(std::make_unique<BLog_LogMessage>(table, id));
}

void BackLog::AddRoutePoint(std::u16string_view path, std::u16string_view name, const FlagsHash* flags) {
    MutexLock lock(m_lock);
    if (m_routePoints.find(name) != m_routePoints.end()) return;
    // Numbered by the count held before insertion: the first point gets 0, the third gets 2.
    auto sequence = static_cast<int32_t>(m_routePoints.size());
    m_routePoints.emplace(std::u16string(name), std::make_unique<BLog_RoutePoint>(path, name, sequence, flags));
}

void BackLog::AddRoutePoint(std::u16string_view path, std::u16string_view name, IFaceHolder<FlagsHash>&& ownFlags) {
    MutexLock lock(m_lock);
    // When the name is held, ownFlags is never moved from and stays with the caller.
    if (m_routePoints.find(name) != m_routePoints.end()) return;
    auto sequence = static_cast<int32_t>(m_routePoints.size());
    m_routePoints.emplace(std::u16string(name),
                          std::make_unique<BLog_RoutePoint>(path, name, sequence, std::move(ownFlags)));
}

void BackLog::SetSelectRecord(std::u16string_view script, int32_t pick) {
    MutexLock lock(m_lock);
    // A later pick for the same script replaces the earlier one.
    m_selects.insert_or_assign(std::u16string(script), pick);
    DebugPrintf(u"%s:%d\n", script, pick);
}

int32_t BackLog::GetSelectRecord(std::u16string_view script) const {
    MutexLock lock(m_lock);
    auto it = m_selects.find(script);
    return it == m_selects.end() ? -1 : it->second;
}

// ---- The back-log view -------------------------------------------------------

int BackLog::GetCount() const {
    MutexLock lock(m_lock);
    return static_cast<int>(m_messages.size());
}

int BackLog::GetKind(int index) const {
    MutexLock lock(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_messages.size()) return 0;
    return m_messages[static_cast<size_t>(index)]->GetType();
}

int BackLog::GetText(int index, char16_t* name, int nameCapacity, char16_t* text, int textCapacity) const {
    MutexLock lock(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_messages.size()) return 0;
    // A buffer of no capacity has no room even for the terminator.
    if (name && nameCapacity > 0) name[0] = u'\0';
    if (text && textCapacity > 0) text[0] = u'\0';
    const BLog_LogMessage& entry = *m_messages[static_cast<size_t>(index)];
    // Every line entry is made by AddMessage as a message, so this check passes for any in-range
    // index.
    if (entry.GetType() != static_cast<int32_t>(BackLogRecordType::Message)) return 0;
    // With either buffer null nothing is copied, though the line still counts as found.
    if (!name || !text) return 1;
    // A line without a table leaves both buffers empty; otherwise the table fills them within the
    // given capacities.
    if (entry.GetTable()) entry.GetTable()->Get(entry.GetId(), name, nameCapacity, text, textCapacity);
    return 1;
}

// ---- Trimming and clearing ---------------------------------------------------

void BackLog::TrimLocked() {
    // A negative position is clamped to 0, which drops every line.
    if (m_recordedPosition < 0) m_recordedPosition = 0;
    if (static_cast<size_t>(m_recordedPosition) < m_messages.size())
        m_messages.resize(static_cast<size_t>(m_recordedPosition));
}

void BackLog::Trim() {
    MutexLock lock(m_lock);
    TrimLocked();
}

void BackLog::ClearMessages() {
    MutexLock lock(m_lock);
    m_recordedPosition = 0;
    m_messages.clear();
    // With the start positions gone, a back select afterwards finds no earlier start and trims
    // nothing.
    m_startPositions.clear();
}

void BackLog::ClearScriptChanges() {
    MutexLock lock(m_lock);
    m_scriptChanges.clear();
}

void BackLog::Clear() {
    MutexLock lock(m_lock);
    // The lock is re-entrant, so these calls take it again without blocking.
    ClearMessages();
    ClearScriptChanges();
    // While the host reports a route load, the route points and picks are kept.
    if (m_host && m_host->GetRouteLoad() != 0) return;
    m_routePoints.clear();
    m_selects.clear();
}

// ---- Jumping back ------------------------------------------------------------

bool BackLog::JumpToRoutePoint(std::u16string_view name) {
    MutexLock lock(m_lock);
    auto it = m_routePoints.find(name);
    if (it == m_routePoints.end()) return false;
    // A point whose restore fails is left in place, with every other point.
    if (!it->second->Restore(m_host, m_latestVersion)) return false;
    // Looked up again: the restore ran engine code that may have changed the map.
    m_routePoints.erase(m_routePoints.lower_bound(name), m_routePoints.end());
    return true;
}

// ---- Slot files --------------------------------------------------------------

bool BackLog::Write(IByteStream* stream) const {
    if (!stream) return false;
    MutexLock lock(m_lock);
    // Message lines are not written; the image holds the script change, then route points and
    // picks each in name order, then the end mark.
    BackLogImageWriter writer(stream);
    if (!writer.WriteMagic()) return false;
    for (const auto& entry : m_scriptChanges) {
        // The first failed write ends the image and reports false; what was already written stays
        // in the stream.
        if (!writer.WriteType(BackLogRecordType::ScriptChange) || !entry->Serialize(writer)) return false;
    }
    for (const auto& [name, entry] : m_routePoints) {
        if (!writer.WriteType(BackLogRecordType::RoutePoint) || !entry->Serialize(writer)) return false;
    }
    for (const auto& [script, pick] : m_selects) {
        if (!writer.WriteSelectRecord(script, pick)) return false;
    }
    return writer.WriteEnd();
}

bool BackLog::Read(IByteStream* stream) { return ReadImage(stream, ReadMode::Load); }

bool BackLog::Replay(IByteStream* stream) { return ReadImage(stream, ReadMode::Replay); }

void BackLog::LogUndefinedEntry() const {
    // The text is chosen by the host's language setting.
    ErrorLogWrite(UseEnglish(m_host) ? u"Undefined backlog entry."
                                     : u"\u672a\u5b9a\u7fa9\u306e\u30d0\u30c3\u30af\u30ed\u30b0\u304c\u8a18\u9332"
                                       u"\u3055\u308c\u3066\u3044\u307e\u3059\u3002");
}

bool BackLog::ReadScriptChange(BackLogImageReader& reader, ReadMode mode) {
    ScriptChangeRecord record;
    if (!reader.ReadScriptChangeHead(record)) return false;
    // Replay skips the version check and keeps none of the snapshot's flags but EndClear.
    if (mode == ReadMode::Replay) {
        if (!reader.ReadFlags(record.flags)) return false;
        // Only whether the story had been cleared travels from the snapshot.
        FlagBase* endClear = record.flags.Get()->Get(u"EndClear");
        int32_t cleared = endClear->GetBool();
        endClear->Release();
        record.flags.Reset();
        m_host->SetGameBool(u"EndClear", cleared);
        // A nonzero answer from the host counts as success.
        return m_host->ReplayToScript(record.name) != 0;
    }
    // In load mode a version unlike the host's route version stops the read before the flags; the
    // main window is minimized around the message box and restored after it.
    if (record.version != m_host->GetRouteVersion()) {
        bool english = m_host->UseEnglish();
        m_host->MinimizeMainWindow();
        if (english) {
            ShowMessageBox(u"Script version does not match.", u"Script Engine", kMbOk);
        } else {
            ShowMessageBox(u"\u30b9\u30af\u30ea\u30d7\u30c8\u306e\u30d0\u30fc\u30b8\u30e7\u30f3\u304c\u4e00\u81f4"
                           u"\u3057\u3066\u3044\u307e\u305b\u3093",
                           u"\u30b9\u30af\u30ea\u30d7\u30c8\u30a8\u30f3\u30b8\u30f3", kMbOk);
        }
        m_host->RestoreMainWindow();
        return false;
    }
    // The slot's flags become the game flags, and the store is released before the script is
    // restored.
    if (!reader.ReadFlags(record.flags)) return false;
    m_host->CopyGameFlags(record.flags.Get());
    record.flags.Reset();
    return m_host->RestoreScript(record.name, record.version) != 0;
}

bool BackLog::ReadImage(IByteStream* stream, ReadMode mode) {
    // A host is required: ReadScriptChange calls it with no check of its own.
    if (!stream || !m_host) return false;
    MutexLock lock(m_lock);
    // This runs under the lock, so the host's calls back into AddScriptChange during a restore
    // take it again.
    Clear();
    m_host->ClearGameFlags();
    bool pending = false;

    BackLogImageReader reader(stream);
    if (!reader.ReadMagic()) return false;
    for (;;) {
        int32_t type = 0;
        if (!reader.ReadType(&type)) return false;
        if (type == static_cast<int32_t>(BackLogRecordType::End)) return true;
        // A script change followed by another record is logged now; one that
        // ends the image is logged when its script begins to play.
        if (pending) {
            m_host->LogMainScriptChange();
            pending = false;
        }
        switch (static_cast<BackLogRecordType>(type)) {
        case BackLogRecordType::ScriptChange:
            if (!ReadScriptChange(reader, mode)) return false;
            // Just a load defers the log; a replay never sets pending.
            pending = mode == ReadMode::Load;
            break;
        case BackLogRecordType::RoutePoint: {
            RoutePointRecord record;
            if (!reader.ReadRoutePoint(record)) return false;
            // The sequence in the file is not used: points are numbered anew.
            // The store was read for this entry alone: it becomes its copy.
            if (mode == ReadMode::Load) AddRoutePoint(record.path, record.name, std::move(record.flags));
            break;
        }
        case BackLogRecordType::SelectRecord: {
            SelectRecord record;
            if (!reader.ReadSelectRecord(record)) return false;
            // Picks are restored in both modes.
            SetSelectRecord(record.name, record.pick);
            break;
        }
        default:
            // An unknown type logs an error and stops the read; records before it stay applied.
            LogUndefinedEntry();
            return false;
        }
    }
}

void BackLog::ShowTitle(std::u16string_view text) {
    // Takes no lock, as it touches no back-log state.
    if (m_host) m_host->SetWindowSubtitle(text);
}

// ---- Queries -----------------------------------------------------------------

int32_t BackLog::GetRecordedPosition() const {
    MutexLock lock(m_lock);
    return m_recordedPosition;
}

float BackLog::GetLatestVersion() const {
    MutexLock lock(m_lock);
    return m_latestVersion;
}

const BLog_ScriptChange* BackLog::GetScriptChange() const {
    MutexLock lock(m_lock);
    // The pointer stays valid only until the next AddScriptChange, ClearScriptChanges or Clear
    // frees the entry.
    return m_scriptChanges.empty() ? nullptr : m_scriptChanges.back().get();
}

size_t BackLog::GetScriptChangeCount() const {
    MutexLock lock(m_lock);
    return m_scriptChanges.size();
}

const BLog_RoutePoint* BackLog::GetRoutePoint(std::u16string_view name) const {
    MutexLock lock(m_lock);
    auto it = m_routePoints.find(name);
    // The pointer stays valid only until the point is erased by JumpToRoutePoint or Clear.
    return it == m_routePoints.end() ? nullptr : it->second.get();
}

std::vector<std::u16string> BackLog::GetRoutePointNames() const {
    MutexLock lock(m_lock);
    std::vector<std::u16string> names;
    // Names come out in the map's sorted order.
    for (const auto& [name, entry] : m_routePoints) names.push_back(name);
    return names;
}

size_t BackLog::GetSelectRecordCount() const {
    MutexLock lock(m_lock);
    return m_selects.size();
}

}  // namespace FILM
