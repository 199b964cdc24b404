#pragma once
// The byte stream of a saved file that is read, not written: at the first read
// the rest of the file comes in with one read call, and every read after that
// is served from memory. Readers of saved data take a few bytes per field, so
// reading through the file itself would cost one call per field.
//
// A file larger than the window comes in a window at a time, so memory stays
// bounded whatever the file's size, and the readers see the same bytes in the
// same order as from the file itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/film/data/ByteStream.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "common/InterfaceBase.h"

namespace FILM {

class WholeFileStream : public InterfaceBase<IByteStream> {
public:
    static constexpr size_t kDefaultWindow = 64u << 20;

    // Holds a reference to the open file while the stream lives; reads begin
    // at the file's position.
    explicit WholeFileStream(WritableFile* file, size_t window = kDefaultWindow);

    uint32_t Read(void* buffer, uint32_t size) override;
    // Read only: nothing is written (0).
    uint32_t Write(const void* buffer, uint32_t size) override;

protected:
    ~WholeFileStream() override;

private:
    // The next part of the file into memory; false at its end.
    bool Fill();

    WritableFile* m_file;
    size_t m_window;
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};

}  // namespace FILM
