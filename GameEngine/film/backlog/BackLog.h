#pragma once
// The engine's record of the play so far: the message lines shown since the
// current script began (for the back-log view), the playing script with the
// game flags it was loaded with, the route points passed with the game flags at
// each, and the choice picks recorded per script. A save slot file is the back
// log written out (BackLogImage.h); reading one rebuilds the game from it.
//
// The lock is re-entrant: Read and Replay hold it while the host calls back
// into AddScriptChange. Every operation takes it, so the view may also be read
// from another thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/film/backlog/BackLogEntry.h"
#include "GameEngine/film/data/ByteStream.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/TextResource.h"
#include "platform/core/Sync.h"

namespace FILM {

struct IBackLogHost;

class BackLog {
public:
    explicit BackLog(IBackLogHost* host = nullptr) : m_host(host) {}
    BackLog(const BackLog&) = delete;
    BackLog& operator=(const BackLog&) = delete;

    void SetHost(IBackLogHost* host) { m_host = host; }

    // ---- Recording ----
    // A script begins to play: it becomes the one script-change entry (with a
    // whole copy of flags). With back select asked for and the script played
    // before, the lines logged since its first start are dropped first.
    void AddScriptChange(std::u16string_view name, float version, const FlagsHash* flags);
    // One shown line, held as its text table and id.
    void AddMessage(TextResource* table, int32_t id);
    // A route point with a whole copy of flags, numbered by the points held
    // before it. A name held already keeps its first entry.
    void AddRoutePoint(std::u16string_view path, std::u16string_view name, const FlagsHash* flags);
    // The same with a store no one else holds, taken over as the entry's copy
    // (a slot's route points, each read into a store of its own).
    void AddRoutePoint(std::u16string_view path, std::u16string_view name, IFaceHolder<FlagsHash>&& ownFlags);
    void SetSelectRecord(std::u16string_view script, int32_t pick);
    // The recorded pick, -1 when none.
    int32_t GetSelectRecord(std::u16string_view script) const;

    // ---- The back-log view ----
    int GetCount() const;
    // 2 for a message entry, 0 for an index out of range.
    int GetKind(int index) const;
    // 0 for an index out of range (buffers untouched). Otherwise each non-null
    // buffer is emptied first; 1 with name and text copied, or with the one that
    // did not fit left empty.
    int GetText(int index, char16_t* name, int nameCapacity, char16_t* text, int textCapacity) const;

    // ---- Trimming and clearing ----
    // Drops the lines from the recorded position to the end.
    void Trim();
    // Drops every line and forgets the script start positions.
    void ClearMessages();
    void ClearScriptChanges();
    // Everything, except the route points and picks while a start from the
    // route map is pending.
    void Clear();

    // ---- Jumping back ----
    // Restores the route point (flags and script, with the latest version) and
    // drops it and every later one. False when the name is not held or the
    // entry cannot be restored.
    bool JumpToRoutePoint(std::u16string_view name);

    // ---- Slot files ----
    bool Write(IByteStream* stream) const;
    // Clears the back log and the game flags, then rebuilds the game from an
    // image; what was rebuilt before a failure stays.
    bool Read(IByteStream* stream);
    // The replay-mode reading of an image: the picks are kept and the replay is
    // started towards each script-change entry.
    bool Replay(IByteStream* stream);

    void ShowTitle(std::u16string_view text);

    // ---- Queries (tests and tools) ----
    int32_t GetRecordedPosition() const;
    float GetLatestVersion() const;
    // Name, version and flags of the playing script; null when none.
    const BLog_ScriptChange* GetScriptChange() const;
    size_t GetScriptChangeCount() const;
    // The route point of that name, null when not held.
    const BLog_RoutePoint* GetRoutePoint(std::u16string_view name) const;
    std::vector<std::u16string> GetRoutePointNames() const;
    size_t GetSelectRecordCount() const;

private:
    enum class ReadMode { Load, Replay };
    bool ReadImage(IByteStream* stream, ReadMode mode);
    bool ReadScriptChange(BackLogImageReader& reader, ReadMode mode);
    void LogUndefinedEntry() const;
    void TrimLocked();

    IBackLogHost* m_host;
    mutable Mutex m_lock;
    std::vector<std::unique_ptr<BLog_LogMessage>> m_messages;
    std::vector<std::unique_ptr<BLog_ScriptChange>> m_scriptChanges;
    std::map<std::u16string, std::unique_ptr<BLog_RoutePoint>, std::less<>> m_routePoints;
    std::map<std::u16string, int32_t, std::less<>> m_selects;
    std::map<std::u16string, int32_t, std::less<>> m_startPositions;
    int32_t m_recordedPosition = 0;
    float m_latestVersion = 0.0f;
};

}  // namespace FILM
