// Reading a saved file through the whole-file stream gives the file's bytes in
// order, however the reads are cut and however the file falls into windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GameEngine/film/data/WholeFileStream.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "tests/frame/system/TempDir.h"

using namespace FILM;
namespace fs = std::filesystem;

namespace {

class WholeFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Ok());
        SetModuleDirectory(folder.WidePath());
    }
    void Write(const std::vector<uint8_t>& bytes) {
        std::ofstream(root / "slot.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    IFaceHolder<WritableFile> Open() {
        IFaceHolder<WritableFile> file(new WritableFile());
        EXPECT_TRUE(file->Open(u"/slot.dat", 0));
        return file;
    }

    TempDir folder;
    const fs::path root{folder.Path()};
};

std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
    return v;
}

TEST_F(WholeFileStreamTest, ReadsGiveTheFileInOrderWhateverTheWindowAndTheReadSizes) {
    struct Case {
        size_t fileBytes;
        size_t window;
        uint32_t readBytes;  // each read asks for this many
    } cases[] = {
        {0, WholeFileStream::kDefaultWindow, 4},
        {1, WholeFileStream::kDefaultWindow, 4},
        {1000, WholeFileStream::kDefaultWindow, 1},
        {1000, WholeFileStream::kDefaultWindow, 1000},
        {1000, 1000, 7},    // the window just holds the file
        {1000, 999, 7},     // one byte is left for a second window
        {1000, 64, 100},    // reads that span windows
        {1000, 1, 3},
        {70000, 4096, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileBytes << " bytes, window " << c.window << ", reads of "
                                        << c.readBytes);
        const std::vector<uint8_t> bytes = Counting(c.fileBytes);
        Write(bytes);
        IFaceHolder<WritableFile> file = Open();
        IFaceHolder<WholeFileStream> stream(new WholeFileStream(file.Get(), c.window));
        std::vector<uint8_t> got, buffer(c.readBytes);
        for (;;) {
            const uint32_t n = stream->Read(buffer.data(), c.readBytes);
            got.insert(got.end(), buffer.begin(), buffer.begin() + n);
            // Only the end of the file cuts a read short, and after it nothing comes.
            if (n < c.readBytes) break;
        }
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(stream->Read(buffer.data(), c.readBytes), 0u);
    }
}

TEST_F(WholeFileStreamTest, ReadingBeginsAtTheFilesPositionAndWritesNothing) {
    const std::vector<uint8_t> bytes = Counting(300);
    Write(bytes);
    IFaceHolder<WritableFile> file = Open();
    ASSERT_TRUE(file->Seek(200));
    IFaceHolder<WholeFileStream> stream(new WholeFileStream(file.Get()));
    std::vector<uint8_t> got(150);
    EXPECT_EQ(stream->Read(got.data(), 150), 100u);
    EXPECT_TRUE(std::equal(bytes.begin() + 200, bytes.end(), got.begin()));
    EXPECT_EQ(stream->Write(bytes.data(), 10), 0u);

    // Without a file the stream is empty.
    IFaceHolder<WholeFileStream> none(new WholeFileStream(nullptr));
    EXPECT_EQ(none->Read(got.data(), 1), 0u);
}

}  // namespace
