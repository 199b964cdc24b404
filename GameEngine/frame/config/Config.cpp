#include "GameEngine/frame/config/Config.h"

#include <vector>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/system/Compression.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace {
constexpr std::string_view kDfltTag = "DFLT";
}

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

ConfigFileRead Config::DecodeFile(std::string_view bytes, std::u16string* text) {
    if (bytes.substr(0, kDfltTag.size()) != kDfltTag) {
        if (bytes.size() > kMaxConfigTextBytes) return ConfigFileRead::TooLarge;
        *text = SettingsTextFromAnsi(bytes);
        return ConfigFileRead::Ok;
    }
    bool overLimit = false;
    auto plain =
        InflateAll(bytes.data() + kDfltTag.size(), bytes.size() - kDfltTag.size(), kMaxConfigTextBytes, &overLimit);
    if (!plain) return overLimit ? ConfigFileRead::TooLarge : ConfigFileRead::Damaged;
    *text = SettingsTextFromAnsi(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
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
    std::u16string text = kEmptyConfigText;
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    ConfigFileRead read = ConfigFileRead::Ok;
    if (ReadWholeFile(path, &bytes, true, kMaxConfigFileBytes, &tooLarge)) {
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        read = DecodeFile(view, &text);
    } else if (tooLarge) {
        read = ConfigFileRead::TooLarge;
    }
    if (read != ConfigFileRead::Ok) {
        // One line naming the file, for the player as well as in the error log.
        std::u16string file = MakeLocalPath(path);
        if (file.empty()) file = path;
        std::u16string line =
            read == ConfigFileRead::TooLarge
                ? Format(u"The user settings file %s holds more than %d bytes of settings; the default settings are used",
                         file, int64_t(kMaxConfigTextBytes))
                : Format(u"The user settings file %s is damaged; the default settings are used", file);
        ReportProblem(line);
        text = kEmptyConfigText;
    }
    CriticalSectionLock lock(m_lock);
    m_path = path;
    m_text = std::move(text);
    return true;
}

bool Config::Save() {
    std::u16string path, text;
    {
        CriticalSectionLock lock(m_lock);
        path = m_path;
        text = m_text;
    }
    if (path.empty()) return false;
    if (TextBytes(text) > kMaxConfigTextBytes) {
        // The next start could not read it back: the old file stays.
        DebugPrintf(u"Config: the settings hold more than %d bytes; %s is left as it was", int64_t(kMaxConfigTextBytes),
                    path);
        return false;
    }
    std::string file = EncodeFile(text);
    if (file.empty()) {
        DebugPrintf(u"Config: the settings could not be compressed; %s is left as it was", path);
        return false;
    }
    if (!WriteWholeFile(path, file.data(), file.size())) {
        DebugPrintf(u"Config: %s could not be written", path);
        return false;
    }
    return true;
}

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
        if (!text.empty() && text.back() != u'\n') text.push_back(u'\n');
        text += line;
    } else {
        size_t end = text.find(u'\n', pos);
        end = end == std::u16string::npos ? text.size() : end + 1;
        text.replace(pos, end - pos, line);
    }
    // A text the file could not hold would be lost at the next start.
    if (TextBytes(text) > kMaxConfigTextBytes) {
        DebugPrintf(u"Config: the settings would hold more than %d bytes; %s is not stored", int64_t(kMaxConfigTextBytes),
                    key);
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
