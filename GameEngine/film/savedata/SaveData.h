#pragma once
// The game's 100 save slots (10 pages of 10, numbered 0 to 99) and the flag
// file, as the engine object keeps them.
//
// A slot is two things: the slot file, which is the back log written out, and
// its caption (the date text followed directly by the chapter text, plus a
// comment), which lives in the system flags and so travels in the flag file.
// The flag file is one flag image of the system flags. Slot files and the flag
// file are replaced atomically: a crash in the middle of a save leaves the old
// file whole.
//
// A save is one unit: the slot file carries its own caption too, and at start
// the captions of the system flags are brought in line with the slot files,
// so a crash between writing the slot file and the flag file loses nothing.
// The flag file keeps its previous good generation beside it ("<name>.prev");
// a damaged flag file is set aside under a kept name of its own
// ("<name>.damaged", "<name>.damaged-2", ..., see KeptCopy.h) and the previous
// one stands in for it. One that cannot be set aside (every kept name taken)
// is left as it is, and the flag file is not written for the rest of the run.
// Temporary files that an interrupted save left behind are removed at start.
// Failures are reported on stderr and in the error log, and a failed save is
// shown to the player.
//
// A slot the screen lists may still be one that cannot be loaded: its file is
// damaged, or the settings' slot file name was refused (the captions in the
// system flags still tell the slots saved before). Such a slot stays listed,
// so that no save seems lost, and the screen hears of it (GetSaveInfo answers
// kSlotUnreadable); a start request for it tells the player which slot and
// what is wrong before the game that runs is left. The player counts slots by
// page and row, from 1, and every message names them so.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/savedata/ISaveDataHost.h"
#include "GameEngine/film/savedata/SaveSettings.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"

namespace FILM {

class SaveData {
public:
    static constexpr int kPages = 10;
    static constexpr int kSlotsPerPage = 10;
    static constexpr int kSlotCount = kPages * kSlotsPerPage;
    // The pause after a load or a jump, before play goes on.
    static constexpr uint32_t kSettleMs = 250;
    // What GetSaveInfo answers for a listed slot that cannot be loaded.
    static constexpr int kSlotUnreadable = 2;

    // Holds references to both flag stores; the back log and the host must
    // outlive this object.
    SaveData(ISaveDataHost* host, BackLog* backLog, FlagsHash* gameFlags, FlagsHash* systemFlags);
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    // Takes the names; settings that were refused are reported.
    void Configure(const SaveSettings& settings);
    const SaveSettings& GetSettings() const { return m_settings; }

    // ---- What the save screen calls through the engine interface ----
    // Writes the slot file and the caption, then the flag file; 1 on success.
    int SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment);
    // 1 and the caption of a used slot (a buffer is filled only when its text is
    // shorter than its capacity); kSlotUnreadable and the caption of a slot
    // that is listed but cannot be loaded; 0 for an empty slot.
    int GetSaveInfo(int slot, char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                    char16_t* comment, int commentCapacity);

    // Whether a start request for the slot can be carried out: true for a
    // slot that loads, or one that is not listed. Otherwise the player is told
    // which slot cannot be loaded and why, and the answer is false.
    bool ConfirmLoadable(int slot);

    // ---- Game start ----
    // Reads a slot file into the back log and restores its play; 1 on success.
    int LoadGame(int slot);
    // The same for the replay mode.
    int LoadReplaySlot(int slot);
    // Restores route point "SP%03d" of the current back log.
    int JumpToRoutePoint(int point);

    // ---- The flag file ----
    // 0 without a flag file name (each slot's caption is still taken from its
    // slot file); otherwise 1, also when the file is missing or damaged (the
    // previous generation is read instead when it is good, else the system
    // flags keep what was read). Also removes the temporary files of
    // interrupted saves and takes each slot's caption from its slot file.
    int LoadFlags();
    // 0 without a flag file name, when the file could not be written (told
    // once until a write works again), or when a damaged flag file that cannot
    // be set aside is kept in place.
    int SaveFlags();

    // ---- What the back log calls while it reads a slot file ----
    int RestoreScript(std::u16string_view name, float version);
    int ReplayToScript(std::u16string_view name);
    int CopyGameFlags(const FlagsHash* source);

    // The last script of a replay started from a slot.
    const std::u16string& GetReplayEndName() const { return m_replayEnd; }

    // ---- Names ----
    // Empty for a slot outside 0..99 or when the setting is missing.
    std::u16string SlotFilePath(int slot) const;
    std::u16string CaptionFlagName(int slot) const;
    std::u16string CommentFlagName(int slot) const;
    // The previous generation of the flag file.
    std::u16string PreviousFlagFileName() const;

private:
    enum class ReadMode { Load, Replay };
    int ReadSlot(int slot, ReadMode mode);
    // Polls the main script slot until it has loaded (1) or failed (0).
    int WaitForMainScript();
    bool UseEnglish() const;
    template <class... A>
    void Report(std::u16string_view english, std::u16string_view japanese, const A&... args) const {
        ReportProblem(FormatLimited(1024, UseEnglish() ? english : japanese, args...));
    }
    // "page P, row R" (from 1) in the language in use.
    std::u16string SlotPlace(int slot) const;
    // Shows a failure to the player and reports it as one line.
    void TellPlayer(const std::u16string& text) const;
    // problem: "what: why".
    void ReportSaveFailure(int slot, const std::u16string& problem) const;
    // The slot has no file name because the setting, or the name it gives for
    // this slot, leads outside the game.
    bool IsNameRefused(int slot) const;
    // Why the slot has no file name (the setting refused or missing), as
    // "[SaveFileName]: why"; empty when it has one.
    std::u16string NameProblem(int slot) const;
    // Whether the slot file at path holds a whole image; remembered while the
    // file stays the same.
    bool IsWholeSlotFile(int slot, const std::u16string& path);
    // False when the file cannot be set aside: it is then kept for the rest
    // of the run (m_keepFlagFile).
    bool SetAsideDamagedFlagFile();
    void RecoverCaptions();
    void RemoveTemporaryFiles() const;
    std::u16string GetSystemString(std::u16string_view name) const;
    void SetSystemString(std::u16string_view name, std::u16string_view value) const;

    ISaveDataHost* m_host;
    BackLog* m_backLog;
    IFaceHolder<FlagsHash> m_gameFlags;
    IFaceHolder<FlagsHash> m_systemFlags;
    SaveSettings m_settings;
    std::u16string m_replayEnd;
    // What IsWholeSlotFile found, by slot, with the file it looked at.
    struct FileCheck {
        uint64_t identity[4] = {};
        bool whole = false;
    };
    std::mutex m_checksLock;
    std::map<int, FileCheck> m_checks;
    // A flag file that cannot be written was told, and no write has worked
    // since: the same failure at the next save or at the end is not told again.
    std::atomic<bool> m_flagWriteFailureTold{false};
    // A damaged flag file that could not be set aside is the player's: it
    // stays as it is, and no save of this run writes the flag file.
    std::atomic<bool> m_keepFlagFile{false};
};

}  // namespace FILM
