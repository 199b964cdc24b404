// The sound codecs' files through the engine's file system: streamed files for the
// stream decoder, file readers for the file-reader decoder. Used whenever no other
// opener is installed.

#include <memory>

#include "GameEngine/media/sound/EngineSoundFiles.h"

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/media/sound/SoundFiles.h"

namespace {

// The engine's file reader as the decoder's byte source: one logical file (the
// prefix bytes of a pack entry, then its stored bytes) that can be reopened.
class EngineFileReader : public SoundFileReader {
public:
    explicit EngineFileReader(std::unique_ptr<FileReader> reader) : m_reader(std::move(reader)) {}
    bool Open() override { return m_reader->IsOpen() ? m_reader->Seek(0) : m_reader->Open(); }
    uint64_t Read(void* buffer, uint64_t size) override { return m_reader->Read(buffer, size); }
    bool Seek(uint64_t position) override { return m_reader->Seek(position); }
    uint64_t Tell() override { return m_reader->Tell(); }
    uint64_t GetSize() override { return m_reader->GetStoredSize(); }
    void Close() override { m_reader->Close(); }

private:
    std::unique_ptr<FileReader> m_reader;
};

class EngineSoundFileOpener : public SoundFileOpener {
public:
    IStreamFile* OpenStream(const char16_t* path, uint32_t ringSize) override { return OpenStreamFile(path, ringSize); }
    std::unique_ptr<SoundFileReader> OpenReader(const char16_t* path) override {
        std::unique_ptr<FileReader> reader = OpenFileReader(path);
        if (!reader) return nullptr;
        return MakeEngineSoundReader(std::move(reader));
    }
};

}  // namespace

std::unique_ptr<SoundFileReader> MakeEngineSoundReader(std::unique_ptr<FileReader> reader) {
    if (!reader) return nullptr;
    return std::make_unique<EngineFileReader>(std::move(reader));
}

SoundFileOpener* GetEngineSoundFileOpener() {
    static EngineSoundFileOpener opener;
    return &opener;
}
