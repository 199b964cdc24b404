#pragma once
// The user settings: one static module holding the settings text of the user
// settings file ("[ConfigFile]" of the engine settings, "/Config.DAT") in memory
// for the whole run, handed to the menu library as IConfig.
//
// The file is either "DFLT" followed by a zlib stream of the text, or the plain
// text (anything not beginning with "DFLT"); both in the system code page. The
// program always writes the compressed form, replacing the file atomically.
// A missing, unreadable, oversized or broken file counts as missing: the text
// starts as "< Config.dat >\n" and every getter gives its default.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/IConfig.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

// The text of a user settings file that does not exist.
inline constexpr char16_t kEmptyConfigText[] = u"< Config.dat >\n";
// Largest user settings file, and largest text it may unpack to.
constexpr size_t kMaxConfigFileBytes = 64 * 1024;
constexpr size_t kMaxConfigTextBytes = 64 * 1024;
// Longest pattern ([key]=") and longest setting line, in characters.
constexpr size_t kMaxConfigPatternChars = 63;
constexpr size_t kMaxConfigLineChars = 63;

class Config final : public InterfaceBaseNoRef<IConfig> {
public:
    static Config& Instance();

    // Reads the file named by "[ConfigFile]" of the engine settings. False only
    // when that key is missing or empty.
    bool Load();
    // Reads the given file (a rooted path such as "/Config.DAT").
    bool LoadFrom(std::u16string_view path);

    bool Save() override;
    std::u16string GetString(const char16_t* key, const char16_t* defaultValue) override;
    int32_t GetBool(const char16_t* key, int32_t defaultValue) override;
    int32_t GetInt(const char16_t* key, int32_t defaultValue) override;
    float GetFloat(const char16_t* key, float defaultValue) override;
    int32_t SetString(const char16_t* key, const char16_t* value) override;
    int32_t SetBool(const char16_t* key, int32_t value) override;
    int32_t SetInt(const char16_t* key, int32_t value) override;
    int32_t SetFloat(const char16_t* key, float value) override;

    std::u16string GetText() const;
    void SetText(std::u16string text);
    std::u16string GetPath() const;

    // The file contents for a text, as Save writes them; empty on failure.
    static std::string EncodeFile(std::u16string_view text);
    // The text of file contents; false when they cannot be used (broken stream,
    // too large), in which case the file counts as missing.
    static bool DecodeFile(std::string_view bytes, std::u16string* text);

private:
    Config() = default;
    // Replaces the key's line or appends it; 0 when the line is too long.
    int32_t SetLine(const char16_t* key, const std::u16string& line);
    bool Pattern(const char16_t* key, std::u16string* out) const;
    // A typed lookup of the key (the default when the key cannot form a pattern).
    template <class T>
    T Lookup(const char16_t* key, T defaultValue, T (*get)(std::u16string_view, std::u16string_view, T));

    mutable CriticalSection m_lock;
    std::u16string m_path;
    std::u16string m_text{kEmptyConfigText};
};
