#pragma once
// Opening game files by path. A virtual path names a pack and an entry in it
// ("Ini/FILMEngine.ini": the entry FILMEngine.ini of the pack Ini, patch packs
// before the base pack); any path is also looked for as a loose file under the
// program's folder, before the packs when "use local file first" is on.
// Names come from game data: rooted names and ".." segments are refused.

#include <cstdint>
#include <memory>
#include <string>

#include "GameEngine/frame/files/FileReader.h"
#include "common/IFile.h"

// The file system's settings, from the engine settings at start-up.
struct FileSystemSettings {
    std::u16string extension;        // "[FileExtend]", e.g. ".GPK"
    std::u16string localDirectory;   // program folder + "[Directory]"
    std::u16string secondDirectory;  // start folder + "[CDDirectory]"
    bool useLocalFileFirst = false;  // "[UseLocalFileFirst]"
};

// Applies the settings (extension, both pack folders, the lookup order).
void ConfigureFileSystem(const FileSystemSettings& settings);
void SetUseLocalFileFirst(bool on);
bool GetUseLocalFileFirst();

// The file-system start at program start-up: reads the engine settings, opens
// every pack the route library names (a pack that cannot be opened is left
// out), lets settings files be read through the game file system and starts
// the prefetch thread. True.
bool ReadDirectorySettings();
// The shut-down: stops the prefetch thread (every streamed file must be
// finished) and closes the packs.
void StopFileSystem();

// An entry of a pack as a reader (not opened), or null.
std::unique_ptr<FileReader> FindFileInPacks(std::u16string_view path, int attributeFilter = -1);

// A game file with one reference, or null (never raises).
IFile* OpenGameFile(const char16_t* path);
IFile* OpenGameFileEx(const char16_t* path, int attributeFilter);
// A reader of a pack entry or of an existing loose file (not opened), or null.
std::unique_ptr<FileReader> OpenFileReader(const char16_t* path);

// Shared by the openers: the checked, normalised form of a path from data
// (false when refused), and a reader of the loose file it names (null when
// there is none).
bool PrepareDataPath(const char16_t* path, std::u16string* out);
std::unique_ptr<FileReader> MakeLooseReader(const std::u16string& path);
