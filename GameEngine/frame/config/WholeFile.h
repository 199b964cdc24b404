#pragma once
// Whole-file reads and writes for settings files.
//
// A read goes either to the local disk (a rooted path, "/Config.DAT", made local
// with MakeLocalPath) or through the game file system (loose file or pack entry).
// The game file system registers its opener at start-up; until then such reads
// find nothing. A file larger than the caller's limit is not read at all (a trace
// line says so): nothing is ever taken from part of a file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/IFile.h"

// Default limit of a whole-file read.
constexpr size_t kMaxWholeFileBytes = 1u << 20;

// Opens a game file by path with one reference, or gives null.
using GameFileOpener = IFile* (*)(const char16_t* path);
void SetGameFileOpener(GameFileOpener opener);

// False when the file does not exist, cannot be read whole, or is larger than
// maxBytes; out is then empty. With tooLarge given, the last case sets it and
// the caller reports it (no trace line here).
bool ReadWholeFile(std::u16string_view path, std::vector<uint8_t>* out, bool fromDisk,
                   size_t maxBytes = kMaxWholeFileBytes, bool* tooLarge = nullptr);

// Replaces a local file (rooted path) atomically; false when the path is not
// rooted or any step fails, and the old file is then left as it was. On failure
// *error (when given) receives the error number of the step that failed.
bool WriteWholeFile(std::u16string_view path, const void* data, size_t size, int* error = nullptr);

// A settings file of the game (8-bit, system code page) as UTF-16; empty when it
// cannot be read.
std::u16string ReadSettingsFile(std::u16string_view path, size_t maxBytes = kMaxWholeFileBytes);

// The game settings file that the engine settings name under key (such as
// "[DXSoundBase]"), read whole into out. When the engine settings name none or
// it cannot be read whole within maxBytes, one line reports it as the `what`
// settings file ("sound", "graphics", "engine") and the result is false. A
// file that is read but cannot be read as settings text is named as
// NameUnreadableSettingsText does, and the result is true all the same.
bool ReadGameSettingsFile(std::u16string_view key, std::u16string_view what, size_t maxBytes,
                          std::vector<uint8_t>* out);

// The game settings file that the engine settings name under key, read whole
// into out; false when there is none or it cannot be read. One that holds more
// than maxBytes is named once a run as the `what` settings file ("start",
// "ending list") with the limit; one that is missing is not.
bool ReadOptionalGameSettingsFile(std::u16string_view key, std::u16string_view what, size_t maxBytes,
                                  std::vector<uint8_t>* out);

// Whether the bytes of the game settings file at path read as settings text
// (see TextCheck.h). When not, one line names the file as the `what` settings
// file ("start", "graphics", "sound", "engine", "ending list") with what is
// wrong, in the player's language, on stderr and in the error log, once a
// run; the caller goes on with what the bytes give.
bool NameUnreadableSettingsText(std::u16string_view what, std::u16string_view path, std::string_view bytes);
