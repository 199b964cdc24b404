/*
 * Wraps one FileHandle for files the program writes, turning its error results into 0 or false,
 * and keeps the local path only while the file is open.
 */
#include "GameEngine/frame/files/WritableFile.h"

#include "platform/core/Diagnostics.h"
#include "GameEngine/frame/system/Paths.h"

bool WritableFile::Open(const char16_t* path, int mode) {
    char16_t local[1024];
    if (!MakeLocalPath(path, local, 1024)) return false;
    DebugPrintf(u"Open WritableFile:%s\n", local);
    m_path = local;
    // Modes outside write..append fall back to read, so an unknown mode never creates or empties a
    // file.
    if (mode < FileHandle::kModeWrite || mode > FileHandle::kModeAppend) mode = FileHandle::kModeRead;
    if (!m_handle.Open(local, mode)) {
        // A failed open leaves m_path empty, so GetPath gives null again.
        m_path.clear();
        return false;
    }
    return true;
}

bool WritableFile::Close() {
    m_path.clear();
    return m_handle.Close();
}

uint64_t WritableFile::Read(void* buffer, uint32_t size) {
    uint64_t n = m_handle.Read(buffer, size);
    return n == FileHandle::kError ? 0 : n;
}

uint64_t WritableFile::Write(const void* buffer, uint32_t size) {
    uint64_t n = m_handle.Write(buffer, size);
    return n == FileHandle::kError ? 0 : n;
}

bool WritableFile::Seek(uint64_t position) {
    // FileHandle takes a signed offset, so larger positions are refused rather than wrapped to
    // negative.
    return position <= uint64_t(INT64_MAX) && m_handle.Seek(int64_t(position), FileHandle::kSeekBegin);
}

bool WritableFile::SeekRelative(int64_t delta) { return m_handle.Seek(delta, FileHandle::kSeekCurrent); }

uint64_t WritableFile::Tell() {
    int64_t t = m_handle.Tell();
    // A negative result from the handle is reported as position 0.
    return t < 0 ? 0 : uint64_t(t);
}

uint64_t WritableFile::GetSize() {
    uint64_t s = m_handle.GetSize();
    return s == FileHandle::kError ? 0 : s;
}
