#pragma once
// Paths and the two process directories.
//
// The program's own path rules: a path that begins with a slash or a backslash
// is relative to the program's folder ("/Config.DAT" is the file next to the
// program), a path with a drive letter ("C:...") is taken as it stands, and any
// other path is relative to the program's folder too. Both separators are
// accepted on input; results use this system's separator '/'. Wide paths are
// UTF-16; NativePath gives the UTF-8 form that the host's file calls take.

#include <cstdint>
#include <string>
#include <string_view>

// Records the start directory (the current directory) and the program's folder
// (from /proc/self/exe), each with a trailing separator.
void InitAppDirectories();
const std::u16string& GetStartDirectory();
const std::u16string& GetModuleDirectory();
// Tests and tools point the program's folder elsewhere (a separator is added).
void SetModuleDirectory(std::u16string_view directory);
void SetStartDirectory(std::u16string_view directory);

// The path made local: see the rules above. False for a null or empty path or
// when the result (with its terminator) does not fit `outChars`.
bool MakeLocalPath(const char16_t* path, char16_t* out, uint32_t outChars);
// The same into a string; empty on failure.
std::u16string MakeLocalPath(std::u16string_view path);

// The first character is a slash or a backslash, or the second is a colon.
bool IsRootedPath(std::u16string_view path);
bool IsRootedPath(const char16_t* path);

// UTF-8 host form of a wide path, with backslashes turned into '/'.
std::string NativePath(std::u16string_view path);

// True when the path names an existing file that is not a directory (stat).
bool FileExists(std::u16string_view path);
bool FileExists(const char16_t* path);
// True when the path names an existing directory.
bool DirectoryExists(std::u16string_view path);

// Appends the separator unless the path is empty or already ends with '/' or '\'.
// (Named after its historical role; the separator appended is '/'.)
void AddTrailingBackslash(std::u16string& path);
// The path up to and including its last separator ('/' or '\'); empty when none.
std::u16string GetDirectoryPart(std::u16string_view path);

// Creates the directory and every missing parent. True when the whole path
// exists as a directory afterwards (an existing folder is success).
bool CreateDirectoryTree(std::u16string_view path);
