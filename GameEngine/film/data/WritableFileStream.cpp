/*
 * Passes reads and writes straight to the file and returns its count as 32 bits. Without a file
 * every call gives 0.
 */
#include "GameEngine/film/data/WritableFileStream.h"

namespace FILM {

WritableFileStream::WritableFileStream(WritableFile* file) : m_file(file) {
    if (m_file) m_file->AddRef();
}

WritableFileStream::~WritableFileStream() {
    if (m_file) m_file->Release();
}

uint32_t WritableFileStream::Read(void* buffer, uint32_t size) {
    return m_file ? static_cast<uint32_t>(m_file->Read(buffer, size)) : 0;
}

uint32_t WritableFileStream::Write(const void* buffer, uint32_t size) {
    return m_file ? static_cast<uint32_t>(m_file->Write(buffer, size)) : 0;
}

}  // namespace FILM
