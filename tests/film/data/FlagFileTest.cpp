/*
 * Saves a flag store to a file on disk through a file stream, loads it into a fresh store the same
 * way, and checks both the value and that the file landed in the temporary folder. The module
 * directory is pointed at a freshly made temporary folder first, so the path beginning with a
 * slash resolves inside that folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/WritableFileStream.h"
#include "GameEngine/frame/files/WritableFile.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"

using namespace FILM;
namespace fs = std::filesystem;

namespace {

TEST(WritableFileStream, FlagImageThroughAFileOnDisk) {
    std::string pattern = (fs::temp_directory_path() / "ml_flags_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created folder's
    // name; a null return means no folder was made.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Saved data lives next to the program: "/" names the program's folder.
    SetModuleDirectory(Utf8ToWide(pattern));
    const std::u16string path = u"/flags.dat";

    IFaceHolder<FlagsHash> flags;
    flags.Attach(FlagsHash::Create());
    FlagBase* v = flags->Get(u"ROUTE");
    v->SetInt(7);
    v->Release();
    {
        IFaceHolder<WritableFile> file(new WritableFile());
        ASSERT_TRUE(file->Open(path.c_str(), 1));
        IFaceHolder<WritableFileStream> stream(new WritableFileStream(file.Get()));
        ASSERT_TRUE(flags->Save(stream.Get()));
        file->Close();
    }
    IFaceHolder<FlagsHash> back;
    back.Attach(FlagsHash::Create());
    {
        IFaceHolder<WritableFile> file(new WritableFile());
        ASSERT_TRUE(file->Open(path.c_str(), 0));
        IFaceHolder<WritableFileStream> stream(new WritableFileStream(file.Get()));
        ASSERT_TRUE(back->Load(stream.Get()));
    }
    FlagBase* r = back->Get(u"ROUTE");
    EXPECT_EQ(r->GetInt(), 7);
    r->Release();
    // The folder is removed with an error_code so a failed cleanup does not throw out of the test.
    EXPECT_TRUE(fs::exists(pattern + "/flags.dat"));
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

}  // namespace
