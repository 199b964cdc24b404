#pragma once
// Replacing a file so that a crash at any moment leaves either the old file or
// the new one, never a mix: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target.

#include <cstddef>
#include <string>
#include <string_view>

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

private:
    void Discard();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_failed = false;
    bool m_done = false;
};

// The whole sequence in one call.
bool WriteFileAtomically(std::string_view nativePath, const void* data, size_t size);
