#include "GameEngine/film/savedata/SaveData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "GameEngine/film/backlog/BackLogImageCheck.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/film/data/WholeFileStream.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/film/savedata/SlotCaption.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/core/WorkProgress.h"

namespace FILM {

namespace {

// Paths and flag names filled from the settings' formats stay within this.
constexpr size_t kMaxNameUnits = 1024;
// "SP%03d" with its terminator.
constexpr size_t kMaxPointNameUnits = 11;
// A flag file or a slot file is read whole; one larger than this is not ours.
constexpr uint64_t kMaxFlagFileBytes = 64u << 20;
constexpr uint64_t kMaxSlotFileBytes = 64u << 20;
// The previous good flag file and a damaged one set aside, beside the flag file.
constexpr char16_t kPreviousSuffix[] = u".prev";

bool IsSlot(int slot) { return slot >= 0 && slot < SaveData::kSlotCount; }

constexpr char16_t kSlotFileKey[] = u"[SaveFileName]";

std::u16string ErrorText(int error) { return Utf8ToWide(std::generic_category().message(error)); }

// Replaces the file at a program path (the rules of WritableFile) with bytes.
bool ReplaceFile(const std::u16string& path, const std::vector<uint8_t>& bytes, int* error) {
    std::u16string local = MakeLocalPath(path);
    if (local.empty()) {
        *error = ENOENT;
        return false;
    }
    return WriteFileAtomically(NativePath(local), bytes.data(), bytes.size(), error);
}

// An open file for reading, with the stream the readers take: the stream
// reads the file whole at its first read and parses from memory.
class ReadFile {
public:
    explicit ReadFile(const std::u16string& path) : m_file(new WritableFile()) {
        if (!path.empty() && m_file->Open(path.c_str(), 0)) m_stream.Assign(new WholeFileStream(m_file.Get()));
    }
    ~ReadFile() {
        m_stream.Reset();
        m_file->Close();
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    IByteStream* Stream() const { return m_stream.Get(); }
    WritableFile* File() const { return m_stream ? m_file.Get() : nullptr; }

    // The whole file; false when it is not open or larger than limit.
    bool ReadAll(std::vector<uint8_t>* out, uint64_t limit) const {
        if (!m_stream) return false;
        const uint64_t size = m_file->GetSize();
        if (size > limit || !m_file->Seek(0)) return false;
        out->resize(size);
        return size == 0 || m_file->Read(out->data(), static_cast<uint32_t>(size)) == size;
    }

private:
    IFaceHolder<WritableFile> m_file;
    IFaceHolder<WholeFileStream> m_stream;
};

enum class FlagFileState { Missing, Good, Damaged };

// Reads a flag file into store (which keeps what was read when it is damaged);
// bytes (when given) receives the file's bytes.
FlagFileState ReadFlagFile(const std::u16string& path, FlagsHash* store, std::vector<uint8_t>* bytes = nullptr) {
    ReadFile file(path);
    std::vector<uint8_t> read;
    if (!file.Stream()) return FlagFileState::Missing;
    if (!file.ReadAll(&read, kMaxFlagFileBytes)) return FlagFileState::Damaged;
    IFaceHolder<MemoryStream> image(new MemoryStream(read));
    if (bytes) *bytes = std::move(read);
    return store->Load(image.Get()) ? FlagFileState::Good : FlagFileState::Damaged;
}

// What tells one version of a file from another: device, inode, size and
// modification time; false when the file cannot be looked at.
bool FileIdentity(const std::u16string& path, uint64_t (&identity)[4]) {
    struct stat st {};
    if (AsFileOperation([&] { return ::stat(NativePath(MakeLocalPath(path)).c_str(), &st); }) != 0) return false;
    identity[0] = uint64_t(st.st_dev);
    identity[1] = uint64_t(st.st_ino);
    identity[2] = uint64_t(st.st_size);
    identity[3] = uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
    return true;
}

// The plain name and the host folder of a program path.
void SplitLocal(const std::u16string& path, std::string* folder, std::string* name) {
    const std::string local = NativePath(MakeLocalPath(path));
    const size_t slash = local.find_last_of('/');
    *folder = slash == std::string::npos ? std::string(".") : local.substr(0, slash + 1);
    *name = slash == std::string::npos ? local : local.substr(slash + 1);
}

}  // namespace

SaveData::SaveData(ISaveDataHost* host, BackLog* backLog, FlagsHash* gameFlags, FlagsHash* systemFlags)
    : m_host(host), m_backLog(backLog), m_gameFlags(gameFlags), m_systemFlags(systemFlags) {}

void SaveData::Configure(const SaveSettings& settings) {
    m_settings = settings;
    for (const std::u16string& key : settings.refusedKeys)
        Report(u"The engine setting %s names a place outside the game folder and is ignored.",
               u"\u30a8\u30f3\u30b8\u30f3\u8a2d\u5b9a%s\u304c\u30b2\u30fc\u30e0\u306e\u30d5\u30a9\u30eb\u30c0\u306e\u5916\u3092"
               u"\u6307\u3057\u3066\u3044\u308b\u305f\u3081\u4f7f\u3044\u307e\u305b\u3093\u3002",
               key);
}

bool SaveData::UseEnglish() const { return !m_host || m_host->UseEnglish(); }

// ---- Names -------------------------------------------------------------------

std::u16string SaveData::SlotFilePath(int slot) const {
    if (!IsSlot(slot) || m_settings.slotFileFormat.empty()) return {};
    std::u16string path = FormatLimited(kMaxNameUnits, m_settings.slotFileFormat, slot);
    return SaveSettings::IsInsideGame(path) ? path : std::u16string();
}

std::u16string SaveData::CaptionFlagName(int slot) const {
    if (!IsSlot(slot)) return {};
    return FormatLimited(kMaxNameUnits, m_settings.captionFormat, slot);
}

std::u16string SaveData::CommentFlagName(int slot) const {
    if (!IsSlot(slot)) return {};
    return FormatLimited(kMaxNameUnits, m_settings.captionFormat + u"_Sub", slot);
}

std::u16string SaveData::PreviousFlagFileName() const {
    return m_settings.flagFileName.empty() ? std::u16string() : m_settings.flagFileName + kPreviousSuffix;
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

std::u16string SaveData::SlotPlace(int slot) const {
    const int page = slot / kSlotsPerPage + 1, row = slot % kSlotsPerPage + 1;
    return UseEnglish() ? Format(u"page %d, row %d", page, row) : Format(u"%d\u30da\u30fc\u30b8\u306e%d\u756a", page, row);
}

void SaveData::TellPlayer(const std::u16string& text) const {
    std::u16string line = text;
    for (auto& c : line)
        if (c == u'\n') c = u' ';
    ReportProblem(line);
    ShowMessageBox(text, UseEnglish() ? u"Script Engine" : u"\u30b9\u30af\u30ea\u30d7\u30c8\u30a8\u30f3\u30b8\u30f3",
                   kMbOk | kMbIconError);
}

void SaveData::ReportSaveFailure(int slot, const std::u16string& problem) const {
    // The player is told at once; the old slot stays as it was.
    TellPlayer(UseEnglish() ? Format(u"The game could not be saved in %s.\n%s", SlotPlace(slot), problem)
                            : Format(u"%s\u306b\u30bb\u30fc\u30d6\u3067\u304d\u307e\u305b\u3093\u3067\u3057\u305f"
                                     u"\u3002\n%s",
                                     SlotPlace(slot), problem));
}

bool SaveData::IsNameRefused(int slot) const {
    if (!SlotFilePath(slot).empty()) return false;
    // The format was taken but leads outside for this slot, or it was refused.
    if (!m_settings.slotFileFormat.empty()) return true;
    for (const std::u16string& key : m_settings.refusedKeys)
        if (key == kSlotFileKey) return true;
    return false;
}

std::u16string SaveData::NameProblem(int slot) const {
    if (!SlotFilePath(slot).empty()) return {};
    const bool english = UseEnglish();
    if (IsNameRefused(slot))
        return Format(u"%s: %s", kSlotFileKey,
                      english ? u"the engine setting names a place outside the game folder"
                              : u"\u30a8\u30f3\u30b8\u30f3\u8a2d\u5b9a\u304c\u30b2\u30fc\u30e0\u306e\u30d5\u30a9"
                                u"\u30eb\u30c0\u306e\u5916\u3092\u6307\u3057\u3066\u3044\u307e\u3059");
    return Format(u"%s: %s", kSlotFileKey,
                  english ? u"the engine settings do not name the slot files"
                          : u"\u30a8\u30f3\u30b8\u30f3\u8a2d\u5b9a\u306b\u3042\u308a\u307e\u305b\u3093");
}

bool SaveData::IsWholeSlotFile(int slot, const std::u16string& path) {
    uint64_t identity[4] = {};
    const bool known = FileIdentity(path, identity);
    std::lock_guard<std::mutex> lock(m_checksLock);
    if (known) {
        auto it = m_checks.find(slot);
        if (it != m_checks.end() && std::equal(identity, identity + 4, it->second.identity)) return it->second.whole;
    }
    ReadFile file(path);
    std::vector<uint8_t> bytes;
    bool whole = false;
    if (file.ReadAll(&bytes, kMaxSlotFileBytes)) {
        IFaceHolder<MemoryStream> image(new MemoryStream(std::move(bytes)));
        whole = IsWholeBackLogImage(image.Get());
    }
    if (known) {
        FileCheck& check = m_checks[slot];
        std::copy(identity, identity + 4, check.identity);
        check.whole = whole;
    }
    return whole;
}

int SaveData::SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) {
    if (!IsSlot(slot) || !m_backLog) return 0;
    const std::u16string path = SlotFilePath(slot);
    if (path.empty()) {
        // Nothing is written; the slots saved before keep their files and captions.
        ReportSaveFailure(slot, NameProblem(slot));
        return 0;
    }
    SlotCaption caption;
    caption.caption = date ? date : u"";
    caption.caption += chapter ? chapter : u"";
    caption.comment = comment ? comment : u"";

    // The image is made whole in memory first, so a failed write never
    // replaces a good slot file with a cut one. The caption goes into the same
    // file: slot and caption are replaced together or not at all.
    IFaceHolder<MemoryStream> image(new MemoryStream());
    if (!m_backLog->Write(image.Get())) {
        ReportSaveFailure(slot, Format(u"%s: %s", path,
                                       UseEnglish() ? u"the play cannot be written as a slot file"
                                                    : u"\u30d7\u30ec\u30a4\u306e\u8a18\u9332\u3092\u66f8\u3051\u307e\u305b\u3093"));
        return 0;
    }
    std::vector<uint8_t> bytes = image->Bytes();
    if (!caption.AppendTo(bytes)) {
        ReportSaveFailure(slot, Format(u"%s: %s", path,
                                       UseEnglish() ? u"the caption is too long"
                                                    : u"\u898b\u51fa\u3057\u304c\u9577\u3059\u304e\u307e\u3059"));
        return 0;
    }
    int error = 0;
    if (!ReplaceFile(path, bytes, &error)) {
        ReportSaveFailure(slot, Format(u"%s: %s", path, ErrorText(error)));
        return 0;
    }

    SetSystemString(CaptionFlagName(slot), caption.caption);
    SetSystemString(CommentFlagName(slot), caption.comment);
    DebugPrintf(u"\u30b3\u30e1\u30f3\u30c8\uff1a%s\n", caption.comment);

    // The slot is safe in its file with its caption; a flag file that cannot
    // be written is reported on its own and the captions come back from the
    // slot files at the next start.
    if (!m_settings.flagFileName.empty()) SaveFlags();
    return 1;
}

int SaveData::GetSaveInfo(int slot, char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                          char16_t* comment, int commentCapacity) {
    if (!IsSlot(slot)) return 0;
    const std::u16string path = SlotFilePath(slot);
    if (path.empty()) {
        // Without a name the slots saved before are known by their captions
        // alone, and cannot be loaded until the setting is mended.
        if (!IsNameRefused(slot)) return 0;
    } else {
        // The slot is used when its file exists.
        ReadFile file(path);
        if (!file.Stream()) return 0;
    }
    const std::u16string caption = GetSystemString(CaptionFlagName(slot));
    if (caption.size() <= 1) return 0;
    const int used = !path.empty() && IsWholeSlotFile(slot, path) ? 1 : kSlotUnreadable;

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
    return used;
}

bool SaveData::ConfirmLoadable(int slot) {
    if (GetSaveInfo(slot, nullptr, 0, nullptr, 0, nullptr, 0) != kSlotUnreadable) return true;
    const bool english = UseEnglish();
    const std::u16string path = SlotFilePath(slot);
    const std::u16string problem =
        path.empty() ? NameProblem(slot)
                     : Format(u"%s: %s", path,
                              english ? u"the slot file is damaged"
                                      : u"\u30b9\u30ed\u30c3\u30c8\u30d5\u30a1\u30a4\u30eb\u304c\u58ca\u308c"
                                        u"\u3066\u3044\u307e\u3059");
    TellPlayer(english ? Format(u"The game in %s cannot be loaded.\n%s", SlotPlace(slot), problem)
                       : Format(u"%s\u306e\u30bb\u30fc\u30d6\u30c7\u30fc\u30bf\u3092\u8aad\u307f\u8fbc\u3081"
                                u"\u307e\u305b\u3093\u3002\n%s",
                                SlotPlace(slot), problem));
    return false;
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

bool SaveData::SetAsideDamagedFlagFile() {
    // Under a kept name of its own: a copy kept by an earlier start stays.
    std::string suffix;
    int error = 0;
    if (KeepAsDamaged(NativePath(MakeLocalPath(m_settings.flagFileName)), &suffix, &error)) {
        Report(u"The flag file %s is damaged; it was set aside as %s.",
               u"\u30d5\u30e9\u30b0\u30d5\u30a1\u30a4\u30eb%s\u304c\u58ca\u308c\u3066\u3044\u307e\u3059\u3002"
               u"%s\u3068\u3057\u3066\u9000\u907f\u3057\u307e\u3057\u305f\u3002",
               m_settings.flagFileName, m_settings.flagFileName + Utf8ToWide(suffix));
        return true;
    }
    // It cannot go aside, so it stays where it is, and nothing of this run
    // writes over it: the flag file is not saved again (told here, once).
    if (!m_keepFlagFile.exchange(true))
        Report(u"The flag file %s is damaged and cannot be set aside (%s); it is left as it is and the flags of this "
               u"run are not saved.",
               u"\u30d5\u30e9\u30b0\u30d5\u30a1\u30a4\u30eb%s\u304c\u58ca\u308c\u3066\u3044\u3066\u9000\u907f"
               u"\u3067\u304d\u307e\u305b\u3093\uff08%s\uff09\u3002\u305d\u306e\u307e\u307e\u6b8b\u3057\u3001"
               u"\u4eca\u56de\u306e\u30d5\u30e9\u30b0\u306f\u4fdd\u5b58\u3057\u307e\u305b\u3093\u3002",
               m_settings.flagFileName, KeptCopyFailure(error, UseEnglish()));
    return false;
}

int SaveData::LoadFlags() {
    if (m_settings.flagFileName.empty()) {
        // The captions still come from the slot files, so the slots stay listed.
        RecoverCaptions();
        return 0;
    }
    RemoveTemporaryFiles();
    const FlagFileState state = ReadFlagFile(m_settings.flagFileName, m_systemFlags.Get());
    if (state != FlagFileState::Good) {
        // A damaged file goes aside, so that nothing writes over it; the previous
        // good generation stands in for it.
        if (state == FlagFileState::Damaged && !m_keepFlagFile) SetAsideDamagedFlagFile();
        IFaceHolder<FlagsHash> previous;
        previous.Attach(FlagsHash::Create());
        if (ReadFlagFile(PreviousFlagFileName(), previous.Get()) == FlagFileState::Good) {
            m_systemFlags->Clear();
            m_systemFlags->CopyFrom(previous.Get());
            Report(u"The system flags were taken from the previous flag file %s.",
                   u"\u30b7\u30b9\u30c6\u30e0\u30d5\u30e9\u30b0\u3092\u524d\u56de\u306e\u30d5\u30e9\u30b0"
                   u"\u30d5\u30a1\u30a4\u30eb%s\u304b\u3089\u8aad\u307f\u307e\u3057\u305f\u3002",
                   PreviousFlagFileName());
        }
    }
    RecoverCaptions();
    return 1;
}

int SaveData::SaveFlags() {
    if (m_settings.flagFileName.empty() || m_keepFlagFile) return 0;
    // The flags are written as the game is left and as the engine ends: work
    // of the program's end, however slow the disk.
    EndWork endWork;
    IFaceHolder<MemoryStream> image(new MemoryStream());
    if (!m_systemFlags->Save(image.Get())) return 0;

    // The file on disk becomes the previous generation when it is good; a
    // damaged one is set aside rather than written over.
    std::vector<uint8_t> current;
    IFaceHolder<FlagsHash> check;
    check.Attach(FlagsHash::Create());
    const FlagFileState state = ReadFlagFile(m_settings.flagFileName, check.Get(), &current);
    int error = 0;
    if (state == FlagFileState::Good) ReplaceFile(PreviousFlagFileName(), current, &error);
    if (state == FlagFileState::Damaged && !SetAsideDamagedFlagFile()) return 0;
    if (!ReplaceFile(m_settings.flagFileName, image->Bytes(), &error)) {
        if (!m_flagWriteFailureTold.exchange(true))
            Report(u"The flag file %s cannot be written: %s",
                   u"\u30d5\u30e9\u30b0\u30d5\u30a1\u30a4\u30eb%s\u3092\u66f8\u3051\u307e\u305b\u3093\u3002%s",
                   m_settings.flagFileName, ErrorText(error));
        return 0;
    }
    m_flagWriteFailureTold = false;
    return 1;
}

void SaveData::RecoverCaptions() {
    if (m_settings.captionFormat.empty()) return;
    int recovered = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::u16string path = SlotFilePath(slot);
        if (path.empty()) return;
        // No file: an empty slot. A folder in its place is no slot file.
        const std::u16string local = MakeLocalPath(path);
        if (!FileExists(local) && !DirectoryExists(local)) continue;
        ReadFile file(path);
        SlotCaption caption;
        bool damaged = true;
        if (!file.File() || !caption.ReadFrom(file.File(), &damaged)) {
            // Its caption in the flag file stays as it was.
            if (damaged)
                ReportFileProblemf(path, u"The save slot file %s is damaged; its caption cannot be read from it.",
                                   u"\u30bb\u30fc\u30d6\u30b9\u30ed\u30c3\u30c8\u30d5\u30a1\u30a4\u30eb%s\u304c"
                                   u"\u58ca\u308c\u3066\u3044\u307e\u3059\u3002\u898b\u51fa\u3057\u3092\u8aad\u3081"
                                   u"\u307e\u305b\u3093\u3002",
                                   path);
            continue;
        }
        const std::u16string captionName = CaptionFlagName(slot), commentName = CommentFlagName(slot);
        if (GetSystemString(captionName) == caption.caption && GetSystemString(commentName) == caption.comment)
            continue;
        SetSystemString(captionName, caption.caption);
        SetSystemString(commentName, caption.comment);
        ++recovered;
    }
    if (recovered)
        Report(u"The captions of %d save slots were taken from their slot files.",
               u"%d\u500b\u306e\u30bb\u30fc\u30d6\u30b9\u30ed\u30c3\u30c8\u306e\u898b\u51fa\u3057\u3092\u30b9"
               u"\u30ed\u30c3\u30c8\u30d5\u30a1\u30a4\u30eb\u304b\u3089\u8aad\u307f\u307e\u3057\u305f\u3002",
               recovered);
}

void SaveData::RemoveTemporaryFiles() const {
    // Every file a save replaces, by folder.
    std::map<std::string, std::vector<std::string>> names;
    auto add = [&](const std::u16string& path) {
        if (path.empty()) return;
        std::string folder, name;
        SplitLocal(path, &folder, &name);
        names[folder].push_back(name);
    };
    for (int slot = 0; slot < kSlotCount; ++slot) add(SlotFilePath(slot));
    add(m_settings.flagFileName);
    add(PreviousFlagFileName());
    int removed = 0;
    for (const auto& [folder, files] : names) removed += RemoveStaleTemporaryFiles(folder, files);
    if (removed)
        Report(u"%d temporary files left by an interrupted save were removed.",
               u"\u4e2d\u65ad\u3057\u305f\u30bb\u30fc\u30d6\u306e\u4e00\u6642\u30d5\u30a1\u30a4\u30eb%d\u500b"
               u"\u3092\u524a\u9664\u3057\u307e\u3057\u305f\u3002",
               removed);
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
