#pragma once
// Game data names files the Windows way: in any letter case and with
// backslashes. These helpers find such names on a case-sensitive disk. Letter
// case is folded for ASCII only, never through the process locale.

#include <optional>
#include <string>
#include <string_view>

// The existing entry on disk that matches the path when the ASCII letter case of
// every component is ignored (the exact spelling wins when it exists; among
// several case variants the smallest name in byte order wins; folders spelled
// in several ways are all searched). None: nullopt.
std::optional<std::string> FindPathNoCase(const std::string& hostPath);

// The path to create or open for writing: the folder part is matched without
// regard to case, and so is the file when it already exists in some case;
// otherwise the name as given inside the matched folder.
std::string ResolvePathForWrite(const std::string& hostPath);

// True when a regular file exists at that path in any letter case.
bool FileExistsNoCase(std::u16string_view path);
// True when a folder exists at that path in any letter case.
bool DirectoryExistsNoCase(std::u16string_view path);
