#pragma once
// Loading one script: read the whole file into one buffer, decode it by the
// engine's script format, and scan it into command records in one pass.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/film/script/ScriptParser.h"
#include "common/IFile.h"

namespace FILM {

// How the engine's scripts are stored ("[UnicodeFile]" and "[UseEnglish]").
struct ScriptFormat {
    bool unicode = false;  // off: 8-bit text in the system code page
    bool english = false;  // with unicode: the tab form
};

enum class ScriptLoadError {
    None,
    BadName,    // the name would leave the script folder
    NotFound,   // no such file
    NoSize,     // the file's size cannot be read (or is beyond any script's)
    ReadFailed, // the file gave fewer bytes than its size
};

// A script file larger than this is refused rather than read into memory.
constexpr uint64_t kMaxScriptBytes = 64ull << 20;

// Scans bytes already in memory by the format. Returns the line (from 1) that
// holds the first byte or character that is not text in the format's encoding
// (see TextCheck.h), or 0 when all of it is text; the scan is the same either
// way.
size_t ParseScriptBytes(const uint8_t* data, size_t size, const ScriptFormat& format, ScriptParser& parser);

// Reads file whole and scans it. The file is not released. *nonTextLine (when
// given) receives what ParseScriptBytes returns (0 when nothing was scanned).
ScriptLoadError LoadScriptFile(IFile* file, const ScriptFormat& format, ScriptParser& parser,
                               size_t* nonTextLine = nullptr);

// Opens the script name below scriptFolder (by the format's English rule)
// through the game file system and scans it; the name must stay inside the
// script folder.
ScriptLoadError LoadScript(std::u16string_view scriptFolder, std::u16string_view name, const ScriptFormat& format,
                           ScriptParser& parser, size_t* nonTextLine = nullptr);

// The line for the error log about a failed load of the script name.
std::u16string ScriptLoadMessage(ScriptLoadError error, std::u16string_view name, bool english);

// What a loaded script turned out to hold.
struct ScriptContent {
    size_t commands = 0;       // records scanned
    size_t knownCommands = 0;  // of them, those whose command word the engine knows
    bool cutAtEnd = false;     // the last command is cut off by the end of the file
    size_t nonTextLine = 0;    // the first line that is not text in the encoding, or 0
};

// The line about a script that loaded but cannot play as written, for the
// worst of: it holds no command at all (an empty or garbled file); its bytes
// are not text in its encoding; no command in it is one the engine knows;
// its last command is cut off by the end of the file. Empty when none.
std::u16string ScriptContentMessage(const ScriptContent& content, std::u16string_view name, bool english);

}  // namespace FILM
