#pragma once
// Keeping a file the program cannot use (a damaged settings, values or flag
// file) out of the way, whole, so that nothing written later lands on it.
//
// The file is moved to the first free name of "<file>.damaged",
// "<file>.damaged-2", "<file>.damaged-3", ... up to kMaxKeptCopies names. A name
// that is taken is never replaced: the move refuses an existing name (a rename
// that does not replace, or, where the file system has none, a hard link and
// the removal of the old name), so a copy kept by an earlier run, or made by
// anyone else in the meantime, stays as it is. None of these names has the
// shape of a temporary file that the start-up sweeps remove (AtomicFile.h).

#include <cstddef>
#include <string>

// What the first kept name adds to the file's name; later ones add "-2", ...
inline constexpr char kKeptCopySuffix[] = ".damaged";
// How many kept copies of one file there can be; with all of them taken the
// file stays where it is.
constexpr int kMaxKeptCopies = 100;

// The suffix of the nth kept name (1: ".damaged", 2: ".damaged-2", ...).
std::string KeptCopySuffix(int n);

// Moves the file or folder at nativePath (the host's form) to its first free
// kept name; *suffix receives what that name adds to the path. False when it
// cannot be moved: *error is then the error number (EEXIST when every kept
// name is taken).
bool KeepAsDamaged(const std::string& nativePath, std::string* suffix, int* error);

// How the move refuses an existing name. Tests take the second way on file
// systems that offer the first; the program always starts with the first.
enum class NoReplaceMove { Rename, LinkThenUnlink };
void SetNoReplaceMoveForTests(NoReplaceMove how);

// Why a file could not be kept, for a report line in the player's language:
// that every kept name is taken, or the system's text of the error.
std::u16string KeptCopyFailure(int error, bool english);
