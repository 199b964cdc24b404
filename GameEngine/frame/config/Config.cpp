#include "GameEngine/frame/config/Config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/Compression.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"
#include "platform/core/WorkProgress.h"

namespace {
constexpr std::string_view kDfltTag = "DFLT";

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view WithoutUtf8Mark(std::string_view bytes) {
    return bytes.substr(bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0);
}

// The settings text of a file, plain or unpacked, in the system code page:
// without a UTF-8 mark before it and without NUL bytes, so that a stray NUL
// hides no setting after it. This is the text the size limit counts.
std::string SettingsBytes(std::string_view bytes) {
    bytes = WithoutUtf8Mark(bytes);
    std::string kept;
    kept.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\0') kept.push_back(c);
    return kept;
}

// The end of a setting whose value starts at valueStart: after its closing
// quote and the line end right after it (CR LF, LF or CR), if any. The value
// ends where the lookups end it (FindSettingsValueEnd): one that no quote
// closes ends at its line end, where another setting begins on its line or at
// the end of the text, before a Ctrl-Z there; what follows it stays. *lineEnd
// is the setting's line end (empty when it has none).
size_t SettingEnd(std::u16string_view text, size_t valueStart, std::u16string_view* lineEnd) {
    const SettingsValueEnd value = FindSettingsValueEnd(text, valueStart);
    const size_t end = value.end + (value.closed ? 1 : 0);
    size_t after = end;
    if (after < text.size() && text[after] == u'\r') ++after;
    if (after < text.size() && text[after] == u'\n') ++after;
    *lineEnd = text.substr(end, after - end);
    return after;
}

std::u16string ErrorText(int error) { return Utf8ToWide(std::generic_category().message(error)); }

// The host's path of a settings path; the path itself when it names no local file.
std::u16string LocalFile(std::u16string_view path) {
    std::u16string file = IsRootedPath(path) ? MakeLocalPath(path) : std::u16string();
    return file.empty() ? std::u16string(path) : file;
}

// Why a file that is there could not be read whole; 0 when there is no file.
int UnreadableError(const std::u16string& file) {
    struct stat st {};
    const std::string native = NativePath(file);
    if (AsFileOperation([&] { return lstat(native.c_str(), &st); }) != 0) return 0;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    const int fd = AsFileOperation([&] { return open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) return errno ? errno : EIO;
    AsFileOperation([&] { return close(fd); });
    return EIO;
}
}  // namespace

Config& Config::Instance() {
    static Config config;
    return config;
}

bool Config::Load() {
    std::u16string path = GetEngineSettings().GetString(u"[ConfigFile]", u"");
    if (path.empty()) return false;
    return LoadFrom(path);
}

size_t Config::TextBytes(std::u16string_view text) { return WideToAnsi(text).size(); }

ConfigFileRead Config::DecodeFile(std::string_view bytes, std::u16string* text, std::u16string* why) {
    if (bytes.size() > kMaxConfigReadBytes) return ConfigFileRead::TooLarge;
    if (bytes.substr(0, kDfltTag.size()) != kDfltTag) {
        const std::string kept = SettingsBytes(bytes);
        if (kept.size() > kMaxConfigTextBytes) return ConfigFileRead::TooLarge;
        // The plain form is written by hand or by other tools, which leave
        // other bytes beside the setting lines (a Ctrl-Z at the end, control
        // characters, a byte that is no character): the lines are read
        // whatever else the file holds. Bytes from which no setting can be
        // read are not taken, so that they are kept rather than written over;
        // an empty file (as an editor leaves it: a mark, blank lines, a
        // Ctrl-Z) or the header alone is an empty text.
        std::u16string plain = AnsiToWide(kept);
        const bool empty = WithoutUtf8Mark(bytes).find_first_not_of(" \t\r\n\x1A") == std::string_view::npos;
        if (!empty && !HoldsSetting(plain) && plain.find(kConfigHeaderLine) == std::u16string::npos) {
            SettingsTextCheck check = CheckSettingsText(bytes, 0);
            if (check.fault != SettingsTextFault::NotText) check = {SettingsTextFault::NoSetting, 0, 0};
            if (why) *why = DescribeSettingsTextFault(check, ProblemsInEnglish());
            return ConfigFileRead::NotSettingsText;
        }
        *text = std::move(plain);
        return ConfigFileRead::Ok;
    }
    // The unpacked text is read as a plain one is.
    bool overLimit = false;
    auto unpacked =
        InflateAll(bytes.data() + kDfltTag.size(), bytes.size() - kDfltTag.size(), kMaxConfigReadBytes, &overLimit);
    if (!unpacked) return overLimit ? ConfigFileRead::TooLarge : ConfigFileRead::Damaged;
    const std::string kept =
        SettingsBytes(std::string_view(reinterpret_cast<const char*>(unpacked->data()), unpacked->size()));
    if (kept.size() > kMaxConfigTextBytes) return ConfigFileRead::TooLarge;
    *text = AnsiToWide(kept);
    return ConfigFileRead::Ok;
}

std::string Config::EncodeFile(std::u16string_view text) {
    std::string ansi = WideToAnsi(text);
    if (ansi.size() > kMaxConfigTextBytes) return {};
    auto packed = DeflateAll(ansi.data(), ansi.size(), -1);
    if (!packed || kDfltTag.size() + packed->size() > kMaxConfigFileBytes) return {};
    std::string out(kDfltTag);
    out.append(reinterpret_cast<const char*>(packed->data()), packed->size());
    return out;
}

bool Config::LoadFrom(std::u16string_view path) {
    RemoveTemporaryFiles(path);
    std::u16string text = kEmptyConfigText;
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    ConfigFileRead read = ConfigFileRead::Ok;
    std::u16string reason;
    if (ReadWholeFile(path, &bytes, true, kMaxConfigReadBytes, &tooLarge)) {
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        read = DecodeFile(view, &text, &reason);
    } else if (tooLarge) {
        read = ConfigFileRead::TooLarge;
    } else if (int error = IsRootedPath(path) ? UnreadableError(LocalFile(path)) : 0) {
        read = ConfigFileRead::Unreadable;
        reason = ErrorText(error);
    }
    {
        CriticalSectionLock lock(m_lock);
        m_path = path;
        m_keepFile = false;
        m_limitReported = false;
    }
    if (read != ConfigFileRead::Ok) {
        SetAside(path, read, reason);
        text = kEmptyConfigText;
    }
    CriticalSectionLock lock(m_lock);
    m_text = std::move(text);
    return true;
}

void Config::SetAside(std::u16string_view path, ConfigFileRead read, const std::u16string& reason) {
    // One line naming the file, for the player as well as in the error log.
    const bool english = ProblemsInEnglish();
    const std::u16string file = LocalFile(path);
    std::u16string what;
    if (read == ConfigFileRead::TooLarge)
        what = english ? Format(u"holds more than %d bytes of settings", int64_t(kMaxConfigTextBytes))
                       : Format(u"の設定が%dバイトを超えています", int64_t(kMaxConfigTextBytes));
    else if (read == ConfigFileRead::Unreadable)
        what = Format(english ? u"cannot be read (%s)" : u"を読めません（%s）", reason);
    else if (read == ConfigFileRead::NotSettingsText)
        what = Format(english ? u"is not settings text (%s)" : u"は設定テキストではありません（%s）", reason);
    else
        what = english ? u"is damaged" : u"が壊れています";
    // The file goes aside before anything could write over it, under a name
    // of its own: a copy kept by an earlier run stays as it is.
    std::string suffix;
    int error = 0;
    if (KeepAsDamaged(NativePath(file), &suffix, &error)) {
        ReportProblemf(english ? u"The user settings file %s %s; it was kept as %s and the default settings are used"
                               : u"ユーザー設定ファイル「%s」%s。「%s」として退避し、既定の設定を使います。",
                       file, what, file + Utf8ToWide(suffix));
        return;
    }
    {
        CriticalSectionLock lock(m_lock);
        m_keepFile = true;
    }
    ReportProblemf(english ? u"The user settings file %s %s and cannot be set aside (%s); it is left as it is, the "
                             u"default settings are used and the settings of this run are not saved"
                           : u"ユーザー設定ファイル「%s」%s。退避できないため（%s）、そのまま残し、既定の設定を使います。"
                             u"今回の設定は保存しません。",
                   file, what, KeptCopyFailure(error, english));
}

void Config::RemoveTemporaryFiles(std::u16string_view path) {
    const std::string native = NativePath(LocalFile(path));
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return;
    const int removed = RemoveStaleTemporaryFiles(native.substr(0, slash + 1), {native.substr(slash + 1)});
    if (!removed) return;
    if (ProblemsInEnglish())
        ReportProblemf(u"%d temporary files left by an interrupted save of the user settings %s were removed", removed,
                       LocalFile(path));
    else
        ReportProblemf(u"ユーザー設定ファイル「%s」の中断した保存で残った一時ファイル%d個を削除しました。",
                       LocalFile(path), removed);
}

bool Config::Write(std::u16string* why) {
    const bool english = ProblemsInEnglish();
    std::u16string path, text;
    bool keep;
    {
        CriticalSectionLock lock(m_lock);
        path = m_path;
        text = m_text;
        keep = m_keepFile;
    }
    if (path.empty()) {
        *why = english ? u"no user settings file is named" : u"設定ファイルの名前がありません";
        return false;
    }
    if (keep) {
        // A damaged file that could not be set aside is the player's; it stays.
        *why = english ? u"the damaged file there could not be set aside and is kept"
                       : u"壊れたファイルを退避できないため、そのまま残します";
        return false;
    }
    // The next start could not read a larger text back: the old file stays.
    std::string file = TextBytes(text) > kMaxConfigTextBytes ? std::string() : EncodeFile(text);
    if (file.empty()) {
        *why = english ? Format(u"the settings hold more than %d bytes", int64_t(kMaxConfigTextBytes))
                       : Format(u"設定が%dバイトを超えています", int64_t(kMaxConfigTextBytes));
        return false;
    }
    int error = 0;
    if (!WriteWholeFile(path, file.data(), file.size(), &error)) {
        *why = ErrorText(error ? error : EIO);
        return false;
    }
    return true;
}

bool Config::SaveReporting(bool showBox) {
    std::u16string why;
    if (Write(&why)) return true;
    const bool english = ProblemsInEnglish();
    const std::u16string file = LocalFile(GetPath());
    const std::u16string text = english ? Format(u"The settings could not be saved.\n%s: %s", file, why)
                                        : Format(u"設定を保存できませんでした。\n%s: %s", file, why);
    std::u16string line = text;
    for (auto& c : line)
        if (c == u'\n') c = u' ';
    ReportProblem(line);
    // The settings in memory stay as they are for the rest of the run.
    if (showBox)
        ShowMessageBox(text, english ? u"Script Engine" : u"スクリプトエンジン", kMbOk | kMbIconError);
    return false;
}

bool Config::Save() { return SaveReporting(true); }

bool Config::SaveAtShutDown() { return SaveReporting(false); }

bool Config::Pattern(const char16_t* key, std::u16string* out) const {
    if (!key) return false;
    *out = Format(u"[%s]=\"", key);
    return out->size() <= kMaxConfigPatternChars;
}

std::u16string Config::GetString(const char16_t* key, const char16_t* defaultValue) {
    std::u16string pattern;
    std::u16string_view def = defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
    if (!Pattern(key, &pattern)) return std::u16string(def);
    CriticalSectionLock lock(m_lock);
    return TextGetString(m_text, pattern, def);
}

template <class T>
T Config::Lookup(const char16_t* key, T defaultValue, T (*get)(std::u16string_view, std::u16string_view, T)) {
    std::u16string pattern;
    if (!Pattern(key, &pattern)) return defaultValue;
    CriticalSectionLock lock(m_lock);
    return get(m_text, pattern, defaultValue);
}

int32_t Config::GetBool(const char16_t* key, int32_t defaultValue) { return Lookup(key, defaultValue, &TextGetBool); }

int32_t Config::GetInt(const char16_t* key, int32_t defaultValue) { return Lookup(key, defaultValue, &TextGetInt); }

float Config::GetFloat(const char16_t* key, float defaultValue) { return Lookup(key, defaultValue, &TextGetFloat); }

int32_t Config::SetLine(const char16_t* key, const std::u16string& line) {
    std::u16string pattern;
    if (!Pattern(key, &pattern) || line.size() > kMaxConfigLineChars) {
        // Refused rather than cut: a cut line would lose its closing quote.
        DebugPrintf(u"Config: the setting line for %s is too long; not stored", key ? key : u"");
        return 0;
    }
    CriticalSectionLock lock(m_lock);
    std::u16string text = m_text;
    size_t pos = text.find(pattern);
    if (pos == std::u16string::npos) {
        // A line of its own; a last line ended by CR alone is ended already.
        if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') text.push_back(u'\n');
        text += line;
    } else {
        // Only this setting is replaced: the settings after it on its line stay.
        std::u16string_view lineEnd;
        const size_t end = SettingEnd(text, pos + pattern.size(), &lineEnd);
        std::u16string setting = line;
        if (!setting.empty() && setting.back() == u'\n') setting.pop_back();
        // It keeps its line end; one that had none gets none before what
        // follows, and a line feed at the end of the text.
        setting += lineEnd.empty() && end == text.size() ? std::u16string_view(u"\n") : lineEnd;
        text.replace(pos, end - pos, setting);
    }
    // A text the file could not hold would be lost at the next start.
    if (TextBytes(text) > kMaxConfigTextBytes) {
        DebugPrintf(u"Config: the settings would hold more than %d bytes; %s is not stored", int64_t(kMaxConfigTextBytes),
                    key);
        if (!m_limitReported) {
            m_limitReported = true;
            const std::u16string file = LocalFile(m_path);
            if (ProblemsInEnglish())
                ReportProblemf(u"The user settings file %s is full (%d bytes); the setting %s and any further new "
                               u"settings are not kept",
                               file, int64_t(kMaxConfigTextBytes), key);
            else
                ReportProblemf(u"設定ファイル%sが上限（%dバイト）に達しているため、設定%sとそれ以降の新しい設定は"
                               u"保存されません",
                               file, int64_t(kMaxConfigTextBytes), key);
        }
        return 0;
    }
    m_text = std::move(text);
    return 1;
}

int32_t Config::SetString(const char16_t* key, const char16_t* value) {
    return SetLine(key, Format(u"[%s]=\"%s\"\n", key, value ? value : u""));
}

int32_t Config::SetBool(const char16_t* key, int32_t value) {
    return SetLine(key, Format(u"[%s]=\"%d\"\n", key, value));
}

int32_t Config::SetInt(const char16_t* key, int32_t value) {
    return SetLine(key, Format(u"[%s]=\"%d\"\n", key, value));
}

int32_t Config::SetFloat(const char16_t* key, float value) {
    return SetLine(key, Format(u"[%s]=\"%f\"\n", key, static_cast<double>(value)));
}

std::u16string Config::GetText() const {
    CriticalSectionLock lock(m_lock);
    return m_text;
}

void Config::SetText(std::u16string text) {
    CriticalSectionLock lock(m_lock);
    m_text = std::move(text);
}

std::u16string Config::GetPath() const {
    CriticalSectionLock lock(m_lock);
    return m_path;
}
