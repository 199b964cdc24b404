#include "GameEngine/film/savedata/SaveData.h"

#include <thread>
#include <vector>

#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/film/data/WritableFileStream.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Format.h"

namespace FILM {

namespace {

// Paths and flag names filled from the settings' formats stay within this.
constexpr size_t kMaxNameUnits = 1024;
// "SP%03d" with its terminator.
constexpr size_t kMaxPointNameUnits = 11;

bool IsSlot(int slot) { return slot >= 0 && slot < SaveData::kSlotCount; }

// Replaces the file at a program path (the rules of WritableFile) with bytes.
bool ReplaceFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
    std::u16string local = MakeLocalPath(path);
    if (local.empty()) return false;
    return WriteFileAtomically(NativePath(local), bytes.data(), bytes.size());
}

// An open file for reading, with the stream the readers take.
class ReadFile {
public:
    explicit ReadFile(const std::u16string& path) : m_file(new WritableFile()) {
        if (!path.empty() && m_file->Open(path.c_str(), 0)) m_stream.Assign(new WritableFileStream(m_file.Get()));
    }
    ~ReadFile() {
        m_stream.Reset();
        m_file->Close();
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    IByteStream* Stream() const { return m_stream.Get(); }

private:
    IFaceHolder<WritableFile> m_file;
    IFaceHolder<WritableFileStream> m_stream;
};

}  // namespace

SaveData::SaveData(ISaveDataHost* host, BackLog* backLog, FlagsHash* gameFlags, FlagsHash* systemFlags)
    : m_host(host), m_backLog(backLog), m_gameFlags(gameFlags), m_systemFlags(systemFlags) {}

// ---- Names -------------------------------------------------------------------

std::u16string SaveData::SlotFilePath(int slot) const {
    if (!IsSlot(slot) || m_settings.slotFileFormat.empty()) return {};
    return FormatLimited(kMaxNameUnits, m_settings.slotFileFormat, slot);
}

std::u16string SaveData::CaptionFlagName(int slot) const {
    if (!IsSlot(slot)) return {};
    return FormatLimited(kMaxNameUnits, m_settings.captionFormat, slot);
}

std::u16string SaveData::CommentFlagName(int slot) const {
    if (!IsSlot(slot)) return {};
    return FormatLimited(kMaxNameUnits, m_settings.captionFormat + u"_Sub", slot);
}

std::u16string SaveData::GetSystemString(std::u16string_view name) const {
    FlagBase* flag = m_systemFlags->Get(name);
    std::u16string value = flag->GetString();
    flag->Release();
    return value;
}

void SaveData::SetSystemString(std::u16string_view name, std::u16string_view value) const {
    FlagBase* flag = m_systemFlags->Get(name);
    flag->SetString(value);
    flag->Release();
}

// ---- Save and slot information -----------------------------------------------

int SaveData::SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) {
    const std::u16string path = SlotFilePath(slot);
    if (path.empty() || !m_backLog) return 0;
    std::u16string caption = date ? date : u"";
    caption += chapter ? chapter : u"";
    const std::u16string commentText = comment ? comment : u"";

    // The image is made whole in memory first, so a failed write never
    // replaces a good slot file with a cut one.
    IFaceHolder<MemoryStream> image(new MemoryStream());
    if (!m_backLog->Write(image.Get())) return 0;
    if (!ReplaceFile(path, image->Bytes())) return 0;

    SetSystemString(CaptionFlagName(slot), caption);
    SetSystemString(CommentFlagName(slot), commentText);
    DebugPrintf(u"\u30b3\u30e1\u30f3\u30c8\uff1a%s\n", commentText);

    // Without the flag file the caption would be gone at the next start.
    if (!m_settings.flagFileName.empty() && SaveFlags() == 0) return 0;
    return 1;
}

int SaveData::GetSaveInfo(int slot, char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                          char16_t* comment, int commentCapacity) {
    const std::u16string path = SlotFilePath(slot);
    if (path.empty()) return 0;
    {
        // The slot is used when its file exists.
        ReadFile file(path);
        if (!file.Stream()) return 0;
    }
    const std::u16string caption = GetSystemString(CaptionFlagName(slot));
    if (caption.size() <= 1) return 0;

    // The chapter text is the last 3 characters in Japanese mode, 2 in English
    // mode. A shorter caption is all chapter.
    const size_t chapterUnits = m_host && m_host->UseEnglish() ? 2 : 3;
    const size_t split = caption.size() > chapterUnits ? caption.size() - chapterUnits : 0;
    const std::u16string dateText = caption.substr(0, split);
    const std::u16string chapterText = caption.substr(split);
    const std::u16string commentText = GetSystemString(CommentFlagName(slot));

    auto copy = [](const std::u16string& text, char16_t* out, int capacity) {
        if (!out || capacity <= 0 || text.size() >= static_cast<size_t>(capacity)) return;
        text.copy(out, text.size());
        out[text.size()] = u'\0';
    };
    copy(dateText, date, dateCapacity);
    copy(chapterText, chapter, chapterCapacity);
    copy(commentText, comment, commentCapacity);
    return 1;
}

// ---- Loads -------------------------------------------------------------------

int SaveData::ReadSlot(int slot, ReadMode mode) {
    const std::u16string path = SlotFilePath(slot);
    if (path.empty() || !m_backLog) return 0;
    {
        ReadFile file(path);
        if (!file.Stream()) return 0;
        bool read = mode == ReadMode::Load ? m_backLog->Read(file.Stream()) : m_backLog->Replay(file.Stream());
        if (!read) return 0;
    }
    FlagBase* backSel = m_gameFlags->Get(u"BackSel");
    backSel->SetInt(-1);
    backSel->Release();
    if (m_host) {
        m_host->ClearLoadingFlag();
        m_host->WaitAfterLoad(kSettleMs);
    }
    return 1;
}

int SaveData::LoadGame(int slot) { return ReadSlot(slot, ReadMode::Load); }

int SaveData::LoadReplaySlot(int slot) { return ReadSlot(slot, ReadMode::Replay); }

int SaveData::JumpToRoutePoint(int point) {
    if (!m_backLog) return 0;
    const std::u16string name = FormatLimited(kMaxPointNameUnits, u"SP%03d", point);
    if (!m_backLog->JumpToRoutePoint(name)) return 0;
    if (m_host) {
        m_host->ResetRouteLoad();
        m_host->ClearLoadingFlag();
        m_host->WaitAfterLoad(kSettleMs);
    }
    return 1;
}

// ---- The flag file -----------------------------------------------------------

int SaveData::LoadFlags() {
    if (m_settings.flagFileName.empty()) return 0;
    ReadFile file(m_settings.flagFileName);
    if (file.Stream()) m_systemFlags->Load(file.Stream());
    return 1;
}

int SaveData::SaveFlags() {
    if (m_settings.flagFileName.empty()) return 0;
    IFaceHolder<MemoryStream> image(new MemoryStream());
    if (!m_systemFlags->Save(image.Get())) return 0;
    return ReplaceFile(m_settings.flagFileName, image->Bytes()) ? 1 : 0;
}

// ---- Script restores ---------------------------------------------------------

int SaveData::WaitForMainScript() {
    for (;;) {
        int state = m_host->PollMainScript();
        if (state > 0) return 1;
        if (state < 0) return 0;
        std::this_thread::yield();
    }
}

int SaveData::RestoreScript(std::u16string_view name, float version) {
    if (!m_host) return 0;
    m_host->ReleaseMainScript();
    m_host->LoadMainScript(1, name, version);
    m_host->SetCurrentScriptName(name);
    return WaitForMainScript();
}

int SaveData::ReplayToScript(std::u16string_view name) {
    m_replayEnd = name;
    if (!m_host) return 0;
    const std::u16string current = m_host->GetCurrentScriptName();
    if (current == name) return 0;
    // The replay plays the story again from the current (start) script.
    m_host->RouteZeroReset();
    m_host->ReleaseMainScript();
    m_host->LoadMainScript(1, current, m_host->GetScriptVersion());
    return WaitForMainScript();
}

int SaveData::CopyGameFlags(const FlagsHash* source) { return m_gameFlags->CopyFrom(source) ? 1 : 0; }

}  // namespace FILM
