#pragma once
// Replacing a file so that a crash at any moment leaves either the old file or
// the new one, never a mix: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target.
//
// A crash between the steps can leave the temporary file behind, named after
// its target: "<target>.tmp-XXXXXX" (six letters or digits).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The steps of one replacement, in the order they run.
enum class AtomicFileStep { CreateTemp, Write, Flush, Close, Rename, SyncFolder };

// Called before every step with the step and the target's path. Returning false
// makes the step fail as a full disk would (the replacement then fails and the
// target stays as it was). Tests use it to stop or fail a replacement at each
// step; nothing is installed otherwise. Returns the previous hook.
using AtomicFileStepHook = bool (*)(AtomicFileStep step, const std::string& target);
AtomicFileStepHook SetAtomicFileStepHook(AtomicFileStepHook hook);

class AtomicFileWriter {
public:
    // nativePath: the target in the host's form (UTF-8).
    explicit AtomicFileWriter(std::string nativePath);
    ~AtomicFileWriter();  // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; false when it cannot be made.
    bool Open();
    // Appends bytes; false on any write error (the writer is then failed).
    bool Write(const void* data, size_t size);
    // Flushes, closes and renames over the target. False (and the target is
    // untouched) when any step failed.
    bool Commit();
    // Leaves the temporary file as it is, as a crash would (tests).
    void Abandon();
    const std::string& TempPath() const { return m_temp; }
    // The error number of the first step that failed (0 when none did).
    int Error() const { return m_error; }

private:
    void Discard();
    bool Step(AtomicFileStep step);
    void Fail(int error);

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int m_error = 0;
    bool m_failed = false;
    bool m_done = false;
};

// The whole sequence in one call. On failure *error (when given) receives the
// error number of the step that failed.
bool WriteFileAtomically(std::string_view nativePath, const void* data, size_t size, int* error = nullptr);

// True when name is "<target>.tmp-" followed by six letters or digits: a
// temporary file that a replacement of target left behind.
bool IsTemporaryFileOf(std::string_view name, std::string_view target);

// Removes, in folder, the temporary files left behind by replacements of the
// given file names (plain names, no folder part). Returns how many went.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::vector<std::string>& targetNames);
