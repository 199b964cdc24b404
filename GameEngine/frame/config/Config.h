#pragma once
// The user settings: one static module holding the settings text of the user
// settings file ("[ConfigFile]" of the engine settings, "/Config.DAT") in memory
// for the whole run, handed to the menu library as IConfig.
//
// The file is either "DFLT" followed by a zlib stream of the text, or the plain
// text (anything not beginning with "DFLT"); both in the system code page, and
// both read alike: a UTF-8 mark before the text and NUL bytes in it are
// dropped, so that none hides a setting after it. The program always writes
// the compressed form, replacing the file atomically.
// A missing, unreadable, oversized or broken file counts as missing: the text
// starts as "< Config.dat >\n" and every getter gives its default. A plain file
// is broken when it is not settings text: bytes that are not text, or not one
// line a setting (or the first line above) could be; an empty one is an empty
// text. Any but a missing file is
// reported in one line naming it (stderr and the error log) and first set
// aside under a kept name of its own ("<file>.damaged", "<file>.damaged-2",
// ..., see KeptCopy.h), so that nothing the player set is written over, not
// even a copy kept before; one that cannot be set aside stays where it is, and
// no save of this run replaces it. A save that fails is reported too,
// with a message box when the menu asked for it, and so is the first setter in
// a run that the size limit refuses. Temporary files that an interrupted save
// left beside the file are removed when it is read.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/IConfig.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

// The text of a user settings file that does not exist, and its line.
inline constexpr char16_t kEmptyConfigText[] = u"< Config.dat >\n";
inline constexpr char16_t kConfigHeaderLine[] = u"< Config.dat >";
// The one limit of the user settings: the text, in the system code page, holds
// at most this many bytes. A setter refuses a change past it, Save never writes
// a larger text, and Load takes none. Load counts the text it reads: a UTF-8
// mark before it and NUL bytes in it, which reading drops, are not counted.
constexpr size_t kMaxConfigTextBytes = 64 * 1024;
// The largest file that Save writes for such a text: "DFLT" and zlib's worst
// case for it (a few bytes per 16 KiB block and a dozen more).
constexpr size_t kMaxConfigFileBytes = 4 + kMaxConfigTextBytes + kMaxConfigTextBytes / 1024 + 64;
// The most bytes Load reads from a file, or unpacks from its stream, to find
// its text; one that holds more counts as over the limit, whatever it holds.
// Room enough for a text at the limit and far more NUL bytes beside it than
// any editor or tool leaves.
constexpr size_t kMaxConfigReadBytes = 16 * kMaxConfigTextBytes;
// Longest pattern ([key]=") and longest setting line, in characters.
constexpr size_t kMaxConfigPatternChars = 63;
constexpr size_t kMaxConfigLineChars = 63;

// What decoding the contents of a user settings file found.
// (Unreadable: the file is there but cannot be read, a folder of that name or a
// file without read permission; decoding never gives it.)
enum class ConfigFileRead { Ok, Damaged, TooLarge, Unreadable, NotSettingsText };

class Config final : public InterfaceBaseNoRef<IConfig> {
public:
    static Config& Instance();

    // Reads the file named by "[ConfigFile]" of the engine settings. False only
    // when that key is missing or empty.
    bool Load();
    // Reads the given file (a rooted path such as "/Config.DAT").
    bool LoadFrom(std::u16string_view path);

    // The menu's save (the settings screen closing): a failure is reported and
    // shown to the player in a message box.
    bool Save() override;
    // The save at shut-down: a failure is reported, without a box.
    bool SaveAtShutDown();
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

    // The file contents for a text, as Save writes them; empty on failure (also
    // for a text over the limit).
    static std::string EncodeFile(std::u16string_view text);
    // The text of file contents. Anything but Ok (a broken stream, a text over
    // the limit, a plain file from which no setting can be read) leaves *text
    // untouched, and the file counts as missing. For a plain file without a
    // setting, *why (when given) says what is wrong.
    static ConfigFileRead DecodeFile(std::string_view bytes, std::u16string* text, std::u16string* why = nullptr);
    // The size of a text in the system code page, as the limit counts it.
    static size_t TextBytes(std::u16string_view text);

private:
    Config() = default;
    // Writes the file; false with the reason (in the player's language) when it
    // cannot.
    bool Write(std::u16string* why);
    bool SaveReporting(bool showBox);
    // Moves an unusable file aside; reports either way.
    void SetAside(std::u16string_view path, ConfigFileRead read, const std::u16string& reason);
    void RemoveTemporaryFiles(std::u16string_view path);
    // Replaces the key's setting (its first one: the pattern, the quoted value
    // and the line end right after it) or appends the line; 0 when the line is
    // too long or the text would pass the limit.
    int32_t SetLine(const char16_t* key, const std::u16string& line);
    bool Pattern(const char16_t* key, std::u16string* out) const;
    // A typed lookup of the key (the default when the key cannot form a pattern).
    template <class T>
    T Lookup(const char16_t* key, T defaultValue, T (*get)(std::u16string_view, std::u16string_view, T));

    mutable CriticalSection m_lock;
    std::u16string m_path;
    std::u16string m_text{kEmptyConfigText};
    // A damaged file that could not be set aside is still at the path.
    bool m_keepFile = false;
    // The size limit refused a setter in this run (reported once).
    bool m_limitReported = false;
};
