#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/film/script/ScriptPath.h"
#include "GameEngine/film/script/ScriptText.h"
#include "GameEngine/film/script/Timecode.h"
#include "common/InterfaceBase.h"

using namespace FILM;

namespace {

TEST(Timecode, Frames) {
    struct Row {
        const char16_t* tc;
        uint32_t frames;
    };
    const Row rows[] = {
        {u"00:00:00", 0},       {u"00:01:00", 24},     {u"01:00:00", 1440}, {u"01:02:03", 1491},
        {u"99:59:23", 143999},  {u"00:00:10", 10},     {u"00.01.00", 24},   {u"00:01", 24},
        {u"00:01:0", 24},       {u"", 0},              {u"ab:01:xx", 24},   {u" 1:00:00", 1440},
    };
    for (const Row& r : rows) EXPECT_EQ(TimecodeToFrames(r.tc), r.frames) << std::string(r.tc, r.tc + std::char_traits<char16_t>::length(r.tc));
    EXPECT_EQ(TimecodeToFrames(static_cast<const char16_t*>(nullptr)), 0u);
}

TEST(ScriptPath, NamesAndForms) {
    std::u16string p;
    ASSERT_TRUE(MakeScriptPath(u"Script/", u"s01/a001", false, &p));
    EXPECT_EQ(p, u"Script/s01/a001.tcs");
    ASSERT_TRUE(MakeScriptPath(u"Script/English/", u"s01/a001", true, &p));
    EXPECT_EQ(p, u"Script/English/s01/a001.eng.tcs");
    ASSERT_TRUE(MakeScriptPath(u"Script", u"a", false, &p));
    EXPECT_EQ(p, u"Script/a.tcs");
    // Without a script folder the name stands alone, in English mode too.
    ASSERT_TRUE(MakeScriptPath(u"", u"a", true, &p));
    EXPECT_EQ(p, u"a.eng.tcs");

    for (const char16_t* bad : {u"", u"/etc/passwd", u"\\x", u"C:x", u"..", u"../a", u"a/../../b", u"a\\..\\b"}) {
        p = u"unchanged";
        EXPECT_FALSE(MakeScriptPath(u"Script/", bad, false, &p)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
        EXPECT_EQ(p, u"unchanged");
    }
    EXPECT_TRUE(IsSafeScriptName(u"a..b/c"));
    EXPECT_FALSE(IsSafeScriptName(std::u16string(u"a\0b", 3)));
}

TEST(ScriptText, EmptyInputIsAnEmptyScript) {
    EXPECT_EQ(DecodeScriptText(nullptr, 0), u"");
    const uint8_t bytes[] = {0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0};
    EXPECT_EQ(DecodeScriptText(bytes, 0), u"");
    EXPECT_EQ(DecodeScriptText(bytes, sizeof bytes), u"A");
}

// A file in memory, as the file system hands them out.
class MemoryFile : public InterfaceBase<IFile> {
public:
    MemoryFile(std::string bytes, uint64_t claimedSize) : m_bytes(std::move(bytes)), m_size(claimedSize) { AddRef(); }
    const char16_t* GetName() override { return u"mem"; }
    uint32_t Read(void* buffer, uint32_t size) override {
        size_t n = std::min<size_t>(size, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool Seek(uint64_t) override { return false; }
    bool SeekRelative(int64_t) override { return false; }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_size; }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }

private:
    std::string m_bytes;
    uint64_t m_size;
    size_t m_pos = 0;
};

TEST(ScriptLoader, ReadsTheWholeFileOrReportsWhy) {
    const std::string text = "[A]=\"1\"[B]=\"2\"";
    struct Case {
        uint64_t size;
        ScriptLoadError error;
        size_t records;
    };
    const Case cases[] = {
        {text.size(), ScriptLoadError::None, 2},
        {UINT64_MAX, ScriptLoadError::NoSize, 0},
        {kMaxScriptBytes + 1, ScriptLoadError::NoSize, 0},
        {text.size() + 5, ScriptLoadError::ReadFailed, 0},
        {0, ScriptLoadError::None, 0},
    };
    for (const Case& c : cases) {
        MemoryFile* f = new MemoryFile(text, c.size);
        std::vector<ScriptCommand> r;
        ScriptParser p(r);
        EXPECT_EQ(LoadScriptFile(f, ScriptFormat{}, p), c.error);
        EXPECT_EQ(r.size(), c.records);
        f->Release();
    }
    std::vector<ScriptCommand> r;
    ScriptParser p(r);
    EXPECT_EQ(LoadScriptFile(nullptr, ScriptFormat{}, p), ScriptLoadError::NotFound);
}

TEST(ScriptLoader, Messages) {
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::NotFound, u"s/a", true), u"Unable to open script file s/a.\n");
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::NoSize, u"s/a", true), u"Unable to load script file s/a.\n");
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::NotFound, u"s/a", false), u"スクリプトファイル「s/a」を開くことができません。\n");
    EXPECT_EQ(ScriptLoadMessage(ScriptLoadError::None, u"s/a", false), u"");
    EXPECT_EQ(ScriptContentMessage(0, false, u"s/a", true), u"The script file s/a holds no commands; it is empty or damaged.\n");
    EXPECT_EQ(ScriptContentMessage(3, true, u"s/a", true),
              u"The script file s/a ends inside a command; the commands before it are played.\n");
    EXPECT_EQ(ScriptContentMessage(3, false, u"s/a", true), u"");
}

}  // namespace
