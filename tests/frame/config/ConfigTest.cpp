#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"
#include "tests/frame/system/TempDir.h"
#include "tests/support/RecordingBoxes.h"

namespace {

// Each test gets its own program folder holding (or not) Config.DAT.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        m_dir = m_tmp.Path();
        m_savedModule = GetModuleDirectory();
        SetModuleDirectory(Utf8ToWide(m_dir));
        m_file = m_dir + "/Config.DAT";
    }
    void TearDown() override {
        SetModuleDirectory(m_savedModule);
        Config::Instance().SetText(kEmptyConfigText);
    }
    void WriteFile(const std::string& bytes) { std::ofstream(m_file, std::ios::binary) << bytes; }
    std::string ReadFile() { return ReadPath(m_file); }
    static std::string ReadPath(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string Dflt(const std::string& text) {
        std::vector<uint8_t> out(compressBound(text.size()));
        uLongf n = out.size();
        compress(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()), text.size());
        return "DFLT" + std::string(reinterpret_cast<char*>(out.data()), n);
    }
    Config& C() { return Config::Instance(); }
    // The program's own file (none was there before) with a setting of each kind.
    void SaveOneSettingOfEachKind() {
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));  // missing
        C().SetInt(u"Volume", 5);
        C().SetBool(u"FullScreen", -1);
        C().SetString(u"Name", u"表ソ");
        C().SetFloat(u"Speed", -1.0f);
        ASSERT_TRUE(C().Save());
    }

    TempDir m_tmp;
    std::string m_dir, m_file;
    std::u16string m_savedModule;
};

TEST_F(ConfigTest, FileForms) {
    const std::string text = "[AutoMode]=\"1\"\n[Name]=\"\x95\x5c\"\n";
    std::string big(kMaxConfigFileBytes + 1, ' ');
    std::string bomb = Dflt(std::string(kMaxConfigTextBytes + 1, 'x'));
    std::string dflt = Dflt(text);
    struct Case {
        const char* what;
        bool exists;
        std::string bytes;
        int32_t autoMode;  // GetInt("AutoMode", 7)
    } cases[] = {
        {"plain", true, text, 1},
        {"plain, with other lines around", true, "# mine\r\n\r\n" + text + "\r\n", 1},
        {"plain, the first line only", true, "< Config.dat >\n", 7},
        {"compressed", true, dflt, 1},
        {"missing", false, "", 7},
        {"compressed, cut", true, dflt.substr(0, dflt.size() - 5), 7},
        {"compressed, garbage", true, "DFLT not a zlib stream", 7},
        {"tag only", true, "DFLT", 7},
        {"file too large", true, big, 7},
        {"unpacks too large", true, bomb, 7},
        {"empty file", true, "", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(m_file.c_str());
        if (c.exists) WriteFile(c.bytes);
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        EXPECT_EQ(C().GetInt(u"AutoMode", 7), c.autoMode);
        if (c.autoMode == 1) {
            EXPECT_EQ(C().GetString(u"Name", u""), u"表");
        } else if (c.exists && c.bytes.empty()) {
            EXPECT_EQ(C().GetText(), u"");  // an empty file is an empty text
        } else {
            EXPECT_EQ(C().GetText(), kEmptyConfigText);  // broken files count as missing
        }
    }
}

TEST_F(ConfigTest, LoadNeedsTheConfigFileKey) {
    SetEngineSettingsText(u"[Width]=\"800\"\r\n");
    EXPECT_FALSE(C().Load());
    SetEngineSettingsText(u"[ConfigFile]=\"/Config.DAT\"\r\n");
    WriteFile("[X]=\"3\"");
    EXPECT_TRUE(C().Load());
    EXPECT_EQ(C().GetInt(u"X", 0), 3);
    ResetEngineSettings();
}

TEST_F(ConfigTest, SaveWritesCompressedFileThatReloads) {
    ASSERT_NO_FATAL_FAILURE(SaveOneSettingOfEachKind());
    std::string bytes = ReadFile();
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("DFLT\x78\x9c"));
    EXPECT_EQ(C().GetText(),
              u"< Config.dat >\n[Volume]=\"5\"\n[FullScreen]=\"-1\"\n[Name]=\"表ソ\"\n[Speed]=\"-1.000000\"\n");
    C().SetText(u"");
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(C().GetInt(u"Volume", 0), 5);
    EXPECT_EQ(C().GetBool(u"FullScreen", 0), -1);
    EXPECT_EQ(C().GetString(u"Name", u""), u"表ソ");
    EXPECT_FLOAT_EQ(C().GetFloat(u"Speed", 0), -1.0f);
}

TEST_F(ConfigTest, InterruptedSaveLeavesTheOldFileLoadable) {
    WriteFile(Dflt("[Volume]=\"3\"\n"));
    std::string temp;
    {
        // A save that dies after writing its temporary file.
        AtomicFileWriter w(m_file);
        ASSERT_TRUE(w.Open());
        std::string half = Config::EncodeFile(u"[Volume]=\"9\"\n").substr(0, 8);
        ASSERT_TRUE(w.Write(half.data(), half.size()));
        w.Abandon();
        temp = w.TempPath();
    }
    // Another file of a similar name is not the save's.
    const std::string other = m_dir + "/Config.DAT.tmp-other1";
    std::filesystem::create_directory(other);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(C().GetInt(u"Volume", 0), 3);
    // The start sweeps the temporary file away, and says so.
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_NE(said.find("1 temporary files left by an interrupted save of the user settings " + m_file), std::string::npos)
        << said;
}

// A save that cannot be written is reported on stderr and in the error log,
// and the settings screen's save also shows the player a box, in the player's
// language; the settings in memory stay for the rest of the run.
TEST_F(ConfigTest, AFailedSaveIsReported) {
    const std::string log = m_dir + "/errors.txt";
    SetErrorLogEnabled(true);
    SetErrorLogName(Utf8ToWide(log));
    testsupport::RecordingBoxes boxes;
    IMessageBoxSink* previous = SetMessageBoxSink(&boxes);
    ASSERT_TRUE(C().LoadFrom(u"/missing-folder/Config.DAT"));
    C().SetInt(u"Volume", 4);
    const std::string file = m_dir + "/missing-folder/Config.DAT";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(C().SaveAtShutDown());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: The settings could not be saved. " + file + ": No such file or directory\n");
    EXPECT_TRUE(boxes.texts.empty());  // nobody asked: no box at shut-down

    static bool english = true;
    SetProblemLanguageSource([] { return english; });
    for (bool inEnglish : {true, false}) {
        english = inEnglish;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(C().Save());
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(boxes.texts.empty());
        const std::string box = WideToUtf8(boxes.texts.back());
        const std::string head = inEnglish ? "The settings could not be saved." : "設定を保存できませんでした。";
        EXPECT_EQ(box, head + "\n" + file + ": No such file or directory");
        EXPECT_EQ(said, "meridalune: " + head + " " + file + ": No such file or directory\n");
        EXPECT_EQ(WideToUtf8(boxes.captions.back()), inEnglish ? "Script Engine" : "スクリプトエンジン");
    }
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(C().GetInt(u"Volume", 0), 4);
    std::ifstream f(log);
    std::string first;
    std::getline(f, first);
    EXPECT_EQ(first, "The settings could not be saved. " + file + ": No such file or directory");

    SetProblemLanguageSource(nullptr);
    SetMessageBoxSink(previous);
    SetErrorLogEnabled(false);
    SetErrorLogName(u"");
}

// A damaged file that cannot be moved aside (every kept name is taken, the
// first by a folder) stays where it is, and no save of the run writes over it.
TEST_F(ConfigTest, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    const std::string damaged = "DFLT broken";
    WriteFile(damaged);
    std::filesystem::create_directory(m_file + ".damaged");
    std::ofstream(m_file + ".damaged/older") << "x";
    for (int n = 2; n <= kMaxKeptCopies; ++n) std::ofstream(m_file + KeptCopySuffix(n)) << "older";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("meridalune: The user settings file " + m_file +
                             " is damaged and cannot be set aside (100 copies are kept already)",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("it is left as it is"), std::string::npos) << said;
    EXPECT_EQ(C().GetInt(u"Volume", 7), 7);
    C().SetInt(u"Volume", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(C().SaveAtShutDown());
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the damaged file there could not be set aside and is kept"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(), damaged);
}

TEST_F(ConfigTest, SettersReplaceExactlyTheirOwnLine) {
    const std::u16string base = u"[A]=\"1\"\n[Mode]=\"22\"\n[WindowMode]=\"3\"\n[Mode]=\"old\"\n[Z]=\"9\"";
    struct Case {
        std::u16string value;
        std::u16string want;
    } cases[] = {
        {u"", u"[A]=\"1\"\n[Mode]=\"\"\n[WindowMode]=\"3\"\n[Mode]=\"old\"\n[Z]=\"9\""},
        {u"55", u"[A]=\"1\"\n[Mode]=\"55\"\n[WindowMode]=\"3\"\n[Mode]=\"old\"\n[Z]=\"9\""},
        {u"longer value", u"[A]=\"1\"\n[Mode]=\"longer value\"\n[WindowMode]=\"3\"\n[Mode]=\"old\"\n[Z]=\"9\""},
    };
    for (const auto& c : cases) {
        C().SetText(base);
        EXPECT_EQ(C().SetString(u"Mode", c.value.c_str()), 1);
        EXPECT_EQ(C().GetText(), c.want);
        EXPECT_EQ(C().GetString(u"WindowMode", u""), u"3");
    }
    // The last line has no line break: appending inserts one first; replacing
    // the last line gives it one.
    C().SetText(base);
    C().SetInt(u"New", 4);
    EXPECT_EQ(C().GetText(), base + u"\n[New]=\"4\"\n");
    C().SetInt(u"Z", 1);
    EXPECT_EQ(C().GetString(u"Z", u""), u"1");
    EXPECT_EQ(C().GetText().back(), u'\n');
}

// The keys of the settings a text holds ("[Key]=\"" anywhere on a line).
std::vector<std::u16string> KeysOf(const std::u16string& text) {
    std::vector<std::u16string> keys;
    for (size_t open = text.find(u'['); open != std::u16string::npos; open = text.find(u'[', open + 1)) {
        const size_t close = text.find(u"]=\"", open);
        if (close == std::u16string::npos) break;
        const std::u16string key = text.substr(open + 1, close - open - 1);
        if (key.find_first_of(u"[\r\n") == std::u16string::npos) keys.push_back(key);
    }
    return keys;
}

// Files written by hand or by other tools: a setter replaces its own setting
// (the first of its key) with its quoted value and line end, and every other
// setting stays, whatever ends the lines or however many share one. The
// lookups end a value where the setters do: the value set reads back as it
// was set, and every other value reads as it did, also one that no quote
// closes (it ends at its line end, where another setting begins on its line
// or at the end of the text, before the Ctrl-Zs there).
TEST_F(ConfigTest, SettersKeepTheOtherSettingsOfTheirLine) {
    const std::u16string oneLine =
        u"< Config.dat >\r\n[Format]=\"22\"[VoiceVolume]=\"3\"[BgmVolume]=\"7\"[SeVolume]=\"2\"\r\n";
    const struct {
        const char* what;
        std::u16string before;
        const char16_t* key;
        const char16_t* value;
        std::u16string after;
    } cases[] = {
        {"one line, the first setting", oneLine, u"Format", u"23",
         u"< Config.dat >\r\n[Format]=\"23\"[VoiceVolume]=\"3\"[BgmVolume]=\"7\"[SeVolume]=\"2\"\r\n"},
        {"one line, a middle setting", oneLine, u"BgmVolume", u"0",
         u"< Config.dat >\r\n[Format]=\"22\"[VoiceVolume]=\"3\"[BgmVolume]=\"0\"[SeVolume]=\"2\"\r\n"},
        {"one line, the last setting", oneLine, u"SeVolume", u"9",
         u"< Config.dat >\r\n[Format]=\"22\"[VoiceVolume]=\"3\"[BgmVolume]=\"7\"[SeVolume]=\"9\"\r\n"},
        {"no line ends", u"[A]=\"1\"[B]=\"2\"", u"A", u"5", u"[A]=\"5\"[B]=\"2\""},
        {"no line ends, the last setting", u"[A]=\"1\"[B]=\"2\"", u"B", u"5", u"[A]=\"1\"[B]=\"5\"\n"},
        {"CR alone", u"[A]=\"1\"\r[B]=\"2\"\r[C]=\"3\"\r", u"B", u"5", u"[A]=\"1\"\r[B]=\"5\"\r[C]=\"3\"\r"},
        {"mixed, CR", u"[A]=\"1\"\r\n[B]=\"2\"\r[C]=\"3\"\n[D]=\"4\"", u"B", u"5",
         u"[A]=\"1\"\r\n[B]=\"5\"\r[C]=\"3\"\n[D]=\"4\""},
        {"mixed, LF", u"[A]=\"1\"\r\n[B]=\"2\"\r[C]=\"3\"\n[D]=\"4\"", u"C", u"5",
         u"[A]=\"1\"\r\n[B]=\"2\"\r[C]=\"5\"\n[D]=\"4\""},
        {"LF CR is a line feed and a line", u"[A]=\"1\"\n\r[B]=\"2\"", u"A", u"5", u"[A]=\"5\"\n\r[B]=\"2\""},
        {"something after the quote", u"[A]=\"1\" ; mine\r\n[B]=\"2\"", u"A", u"5", u"[A]=\"5\" ; mine\r\n[B]=\"2\""},
        {"unclosed, to CR LF", u"[A]=\"1\r\n[B]=\"2\"\r\n", u"A", u"5", u"[A]=\"5\"\r\n[B]=\"2\"\r\n"},
        {"unclosed, to CR", u"[A]=\"1 2\r[B]=\"2\"", u"A", u"5", u"[A]=\"5\"\r[B]=\"2\""},
        {"unclosed, to the end", u"[B]=\"2\"\r\n[A]=\"1", u"A", u"5", u"[B]=\"2\"\r\n[A]=\"5\"\n"},
        {"unclosed, the last line", u"[B]=\"2\"\r\n[A]=\"1\r\n", u"A", u"5", u"[B]=\"2\"\r\n[A]=\"5\"\r\n"},
        {"unclosed at the end, a new key after it", u"[B]=\"2\"\r\n[A]=\"1", u"New", u"4",
         u"[B]=\"2\"\r\n[A]=\"1\n[New]=\"4\"\n"},
        {"unclosed, the last line, a new key after it", u"[B]=\"2\"\r\n[A]=\"1\r\n", u"New", u"4",
         u"[B]=\"2\"\r\n[A]=\"1\r\n[New]=\"4\"\n"},
        {"unclosed after LF, a new key after it", u"[A]=\"1\n", u"New", u"4", u"[A]=\"1\n[New]=\"4\"\n"},
        {"unclosed after CR, a new key after it", u"[A]=\"1\r", u"New", u"4", u"[A]=\"1\r[New]=\"4\"\n"},
        {"unclosed with a decimal comma, a new key after it", u"[A]=\"1,5", u"New", u"4",
         u"[A]=\"1,5\n[New]=\"4\"\n"},
        // An unclosed value ends where another setting begins on its line:
        // setting either one keeps the other.
        {"unclosed before another setting", u"[A]=\"7 [Mine]=\"kept\"\r\n[B]=\"2\"", u"A", u"5",
         u"[A]=\"5\"[Mine]=\"kept\"\r\n[B]=\"2\""},
        {"unclosed before another setting, that one set", u"[A]=\"7 [Mine]=\"kept\"\r\n", u"Mine", u"new",
         u"[A]=\"7 [Mine]=\"new\"\r\n"},
        {"unclosed before an unclosed one", u"[A]=\"1 [B]=\"2 [C]=\"3", u"B", u"5", u"[A]=\"1 [B]=\"5\"[C]=\"3"},
        {"unclosed with a comma before another setting", u"[A]=\"1,5[B]=\"2\"", u"A", u"5", u"[A]=\"5\"[B]=\"2\""},
        {"closed, with brackets", u"[A]=\"[x] y [z]\"[B]=\"2\"\n", u"A", u"5", u"[A]=\"5\"[B]=\"2\"\n"},
        {"closed, with brackets, the next one set", u"[A]=\"[x] y [z]\"[B]=\"2\"\n", u"B", u"5",
         u"[A]=\"[x] y [z]\"[B]=\"5\"\n"},
        // ... and before the Ctrl-Zs that end the text or its line, which stay.
        {"unclosed before a Ctrl-Z at the end", u"[B]=\"2\"\r\n[A]=\"1\x1A", u"A", u"5",
         u"[B]=\"2\"\r\n[A]=\"5\"\x1A"},
        {"unclosed before Ctrl-Zs at the end, a new key after it", u"[A]=\"1\x1A\x1A", u"New", u"4",
         u"[A]=\"1\x1A\x1A\n[New]=\"4\"\n"},
        {"unclosed before a Ctrl-Z and CR LF", u"[A]=\"1\x1A\r\n[B]=\"2\"", u"A", u"5",
         u"[A]=\"5\"\x1A\r\n[B]=\"2\""},
        {"closed, with a Ctrl-Z, a new key after it", u"[A]=\"1\x1A\"", u"New", u"4", u"[A]=\"1\x1A\"\n[New]=\"4\"\n"},
        {"the same key twice", u"[A]=\"1\"[A]=\"2\"\r[A]=\"3\"", u"A", u"5", u"[A]=\"5\"[A]=\"2\"\r[A]=\"3\""},
        {"a longer value", u"[A]=\"1\"[B]=\"2\"\r", u"A", u"longer value", u"[A]=\"longer value\"[B]=\"2\"\r"},
        {"a shorter value", u"[A]=\"long old value\"\r[B]=\"2\"", u"A", u"", u"[A]=\"\"\r[B]=\"2\""},
        {"a new key after CR", u"[A]=\"1\"\r", u"New", u"4", u"[A]=\"1\"\r[New]=\"4\"\n"},
        {"a new key after no line end", u"[A]=\"1\"", u"New", u"4", u"[A]=\"1\"\n[New]=\"4\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C().SetText(c.before);
        std::vector<std::pair<std::u16string, std::u16string>> others;
        for (const std::u16string& key : KeysOf(c.before))
            if (key != c.key) others.emplace_back(key, C().GetString(key.c_str(), u"<none>"));
        EXPECT_EQ(C().SetString(c.key, c.value), 1);
        EXPECT_EQ(WideToUtf8(C().GetText()), WideToUtf8(c.after));
        EXPECT_EQ(C().GetString(c.key, u"<none>"), c.value);
        for (const auto& [key, value] : others) {
            SCOPED_TRACE(WideToUtf8(key));
            EXPECT_EQ(C().GetString(key.c_str(), u"<none>"), value);
            // No value reads on past its line, nor into another setting.
            EXPECT_EQ(value.find_first_of(u"\r\n"), std::u16string::npos);
            EXPECT_EQ(value.find(u"]="), std::u16string::npos);
        }
    }
}

// A file the program wrote itself (one setting a line, each ended by a line
// feed) changes in the value set and nowhere else: a whole line replaced by
// the new one, and the file saved is the one saved for that text.
TEST_F(ConfigTest, SettersChangeTheProgramsOwnFileOnlyInTheValue) {
    ASSERT_NO_FATAL_FAILURE(SaveOneSettingOfEachKind());
    const std::u16string written =
        u"< Config.dat >\n[Volume]=\"5\"\n[FullScreen]=\"-1\"\n[Name]=\"表ソ\"\n[Speed]=\"-1.000000\"\n";
    const struct {
        const char16_t* key;
        const char16_t* value;
        std::u16string oldLine, newLine;
    } cases[] = {
        {u"Volume", u"10", u"[Volume]=\"5\"\n", u"[Volume]=\"10\"\n"},
        {u"FullScreen", u"0", u"[FullScreen]=\"-1\"\n", u"[FullScreen]=\"0\"\n"},
        {u"Name", u"", u"[Name]=\"表ソ\"\n", u"[Name]=\"\"\n"},
        {u"Speed", u"2.500000", u"[Speed]=\"-1.000000\"\n", u"[Speed]=\"2.500000\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.key));
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        ASSERT_EQ(C().GetText(), written);
        EXPECT_EQ(C().SetString(c.key, c.value), 1);
        std::u16string want = written;
        want.replace(want.find(c.oldLine), c.oldLine.size(), c.newLine);
        EXPECT_EQ(WideToUtf8(C().GetText()), WideToUtf8(want));
        ASSERT_TRUE(C().SaveAtShutDown());
        EXPECT_EQ(ReadFile(), Config::EncodeFile(want));
        C().SetText(written);
        ASSERT_TRUE(C().SaveAtShutDown());
    }
}

TEST_F(ConfigTest, OverlongLinesAreRefusedAndFloatsIgnoreTheLocale) {
    C().SetText(u"[K]=\"v\"\n");
    std::u16string longValue(60, u'x');
    EXPECT_EQ(C().SetString(u"K", longValue.c_str()), 0);
    EXPECT_EQ(C().GetString(u"K", u""), u"v");  // unchanged, not cut
    std::u16string longKey(60, u'k');
    EXPECT_EQ(C().SetInt(longKey.c_str(), 1), 0);
    EXPECT_EQ(C().GetInt(longKey.c_str(), 8), 8);
    // The longest line that fits: [K]="<56>"\n is 63 characters.
    std::u16string fits(56, u'y');
    EXPECT_EQ(C().SetString(u"K", fits.c_str()), 1);
    EXPECT_EQ(C().GetString(u"K", u""), fits);

    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    C().SetFloat(u"F", 0.5f);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(C().GetString(u"F", u""), u"0.500000");
}

// The settings text has one limit: a setter that would pass it is refused, and
// whatever the setters accepted is saved in a file that the next start reads.
TEST_F(ConfigTest, SettersStopAtTheLimitThatLoadAccepts) {
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));  // missing
    const std::u16string filler = std::u16string(kEmptyConfigText) + u"[Filler]=\"" +
                                  std::u16string(kMaxConfigTextBytes - 100, u'f') + u"\"\n";
    C().SetText(filler);
    const std::u16string value(40, u'v');
    testing::internal::CaptureStderr();
    int accepted = 0;
    for (; accepted < 10; ++accepted) {
        const std::u16string key = u"Key" + Utf8ToWide(std::to_string(accepted));
        const std::u16string before = C().GetText();
        if (C().SetString(key.c_str(), value.c_str()) == 0) {
            EXPECT_EQ(C().GetText(), before);  // a refused setter changes nothing
            break;
        }
    }
    ASSERT_EQ(accepted, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The user settings file " + m_file +
                                                          " is full (65536 bytes); the setting Key1 and any further"),
              std::string::npos);
    // Only the first refusal in a run is reported.
    testing::internal::CaptureStderr();
    EXPECT_EQ(C().SetString(u"Key9", value.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(C().SetString(u"Filler", u"short"), 1);  // a change that shrinks the text is fine
    EXPECT_EQ(C().SetString(u"Filler", filler.substr(25, 40).c_str()), 1);

    ASSERT_TRUE(C().Save());
    C().SetText(u"");
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(C().GetString(u"Key0", u""), value);
    EXPECT_EQ(C().GetString(u"Filler", u""), filler.substr(25, 40));

    // A text at the limit itself is a settings file; one byte more is not.
    const std::string atLimit = "[A]=\"1\"\n" + std::string(kMaxConfigTextBytes - 8, ' ');
    WriteFile(atLimit);
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(C().GetInt(u"A", 0), 1);
    ASSERT_TRUE(C().Save());
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(C().GetInt(u"A", 0), 1);
    WriteFile(atLimit + " ");
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(C().GetInt(u"A", 0), 0);

    // The limit counts the text that is read: a UTF-8 mark before it and NUL
    // bytes in it, which reading drops, are not counted, in either form. What
    // is not read at all (past kMaxConfigReadBytes) is over the limit.
    const std::string mark = "\xEF\xBB\xBF", nuls(1000, '\0');
    auto withNuls = [&](const std::string& text) { return text.substr(0, 8) + nuls + text.substr(8) + nuls; };
    const std::string pastReading = "[A]=\"1\"\n" + std::string(kMaxConfigReadBytes, '\0');
    std::remove((m_file + KeptCopySuffix(1)).c_str());  // the copy of the file one byte over, above
    const struct {
        const char* what;
        std::string bytes;
        bool read;
    } limits[] = {
        {"a mark, at the limit", mark + atLimit, true},
        {"a mark, one byte over", mark + atLimit + " ", false},
        {"NULs, at the limit", withNuls(atLimit), true},
        {"NULs, one byte over", withNuls(atLimit + " "), false},
        {"compressed, a mark and NULs, at the limit", Dflt(mark + withNuls(atLimit)), true},
        {"compressed, a mark and NULs, one byte over", Dflt(mark + withNuls(atLimit + " ")), false},
        {"NULs past what is read", pastReading, false},
        {"compressed, NULs past what is unpacked", Dflt(pastReading), false},
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        std::u16string text;
        EXPECT_EQ(Config::DecodeFile(c.bytes, &text), c.read ? ConfigFileRead::Ok : ConfigFileRead::TooLarge);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(C().GetInt(u"A", 0), c.read ? 1 : 0);
        if (c.read) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(C().GetText(), Utf8ToWide(atLimit));
            ASSERT_TRUE(C().Save());
            ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
            EXPECT_EQ(C().GetText(), Utf8ToWide(atLimit));
        } else {
            EXPECT_NE(said.find(" holds more than 65536 bytes of settings; it was kept as "), std::string::npos)
                << said;
            EXPECT_EQ(ReadPath(m_file + KeptCopySuffix(1)), c.bytes);
        }
        std::remove((m_file + KeptCopySuffix(1)).c_str());
    }
}

TEST_F(ConfigTest, SaveLeavesTheFileWhenTheTextIsOverTheLimit) {
    const std::string old = Dflt("[Volume]=\"3\"\n");
    WriteFile(old);
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    C().SetText(u"[Volume]=\"4\"\n" + std::u16string(kMaxConfigTextBytes, u' '));
    EXPECT_FALSE(C().Save());
    EXPECT_EQ(ReadFile(), old);
    // Two bytes a character in the system code page count as two.
    C().SetText(u"[Volume]=\"4\"\n" + std::u16string(kMaxConfigTextBytes / 2, u'表'));
    EXPECT_FALSE(C().Save());
    EXPECT_EQ(ReadFile(), old);
}

// A user settings file that cannot be used is named in one line, on stderr and
// in the error log, and kept aside before anything can write over it: the
// save that follows writes a new file beside it. Each damaged file of a run
// after another gets a kept name of its own ("Config.DAT.damaged", then
// "Config.DAT.damaged-2", ...), and every copy kept before stays whole.
TEST_F(ConfigTest, AnUnusableFileIsReportedByNameAndKept) {
    const std::string log = m_dir + "/errors.txt";
    SetErrorLogEnabled(true);
    SetErrorLogName(Utf8ToWide(log));
    std::string random(700, '\0');
    uint32_t x = 2024;
    for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24);
    const struct {
        std::string bytes;
        bool folder;  // Config.DAT is a folder (holding a file) rather than a file
        std::string says;
    } cases[] = {
        {std::string(kMaxConfigFileBytes + 1, ' '), false, "holds more than 65536 bytes of settings"},
        {std::string(kMaxConfigTextBytes + 1, ' '), false, "holds more than 65536 bytes of settings"},
        {Dflt(std::string(kMaxConfigTextBytes + 1, 'x')), false, "holds more than 65536 bytes of settings"},
        {"DFLT not a zlib stream", false, "is damaged"},
        {"", true, "cannot be read (Is a directory)"},
        {random, false, "is not settings text (line " +
                            std::to_string(1 + std::count(random.begin(), random.begin() + long(FindNonTextAnsi(random)), '\n')) +
                            " is not text)"},
        {std::string(300, '\0'), false, "is not settings text (line 1 is not text)"},
        {"; volumes\r\n" + std::string(40, '\x03'), false, "is not settings text (line 2 is not text)"},
        {"Volume = 3\r\n[Volume]\r\n", false, "is not settings text (it holds no setting)"},
        {"Volume = 3\r\n\x81\r\n\x1A", false, "is not settings text (line 2 is not text)"},
    };
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::remove(log.c_str());
        if (c.folder) {
            std::filesystem::create_directory(m_file);
            std::ofstream(m_file + "/inside") << "mine";
        } else {
            WriteFile(c.bytes);
        }
        kept.push_back(m_file + KeptCopySuffix(int(kept.size()) + 1));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(C().GetText(), kEmptyConfigText);
        const std::string want = "The user settings file " + m_file + " " + c.says + "; it was kept as " +
                                 kept.back() + " and the default settings are used";
        EXPECT_EQ(said, "meridalune: " + want + "\n");
        std::ifstream f(log);
        std::string logged;
        std::getline(f, logged);
        EXPECT_EQ(logged, want);
        C().SetInt(u"Volume", 2);
        ASSERT_TRUE(C().SaveAtShutDown());
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        EXPECT_EQ(C().GetInt(u"Volume", 0), 2);
        std::remove(m_file.c_str());
    }
    // What was there is kept whole, each in its own copy.
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i]);
        if (cases[i].folder)
            EXPECT_EQ(ReadPath(kept[i] + "/inside"), "mine");
        else
            EXPECT_EQ(ReadPath(kept[i]), cases[i].bytes);
    }
    // A missing file is no error.
    std::remove(m_file.c_str());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SetErrorLogEnabled(false);
    SetErrorLogName(u"");
}

// In a Japanese game the same lines are in Japanese: why the file cannot be
// used and the name it was kept as, a damaged file that cannot be set aside,
// and the temporary files of a cut save.
TEST_F(ConfigTest, AnUnusableFileIsToldInThePlayersLanguage) {
    SetProblemLanguageSource([] { return false; });
    const struct {
        std::string bytes;
        bool folder;
        std::string says;
    } cases[] = {
        {std::string(kMaxConfigFileBytes + 1, ' '), false, "の設定が65536バイトを超えています"},
        {"DFLT not a zlib stream", false, "が壊れています"},
        {"", true, "を読めません（Is a directory）"},
        {std::string(300, '\0'), false, "は設定テキストではありません（1行目がテキストではありません）"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        if (c.folder)
            std::filesystem::create_directory(m_file);
        else
            WriteFile(c.bytes);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "meridalune: ユーザー設定ファイル「" + m_file + "」" + c.says +
                                                              "。「" + m_file + KeptCopySuffix(++n) +
                                                              "」として退避し、既定の設定を使います。\n");
    }
    for (++n; n <= kMaxKeptCopies; ++n) std::ofstream(m_file + KeptCopySuffix(n)) << "older";
    WriteFile("DFLT broken");
    std::ofstream(m_file + ".tmp-Ab12Cd") << "cut";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "meridalune: ユーザー設定ファイル「" + m_file + "」の中断した保存で残った一時ファイル1個を削除しました。\n"
              "meridalune: ユーザー設定ファイル「" + m_file + "」が壊れています。退避できないため（すでに100個のコピー"
              "が保存されています）、そのまま残し、既定の設定を使います。今回の設定は保存しません。\n");
    SetProblemLanguageSource(nullptr);
}

// A file written by hand or by another tool keeps its settings whatever else
// it holds: nothing is named, nothing set aside, and a save keeps them.
TEST_F(ConfigTest, AHandWrittenFileIsReadWhateverElseItHolds) {
    const std::string a = "[BgmVolume]=\"2\"\r\n", b = "[SeVolume]=\"1\"\r\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a Ctrl-Z at the end", a + b + "\x1A"},
        {"a form feed in a comment", "; volumes\f\r\n" + a + b},
        {"a vertical tab after a setting", a + "\v" + b},
        {"a NUL between the settings", a + std::string(1, '\0') + b},
        {"NULs at the end", a + b + std::string(100, '\0')},
        {"a UTF-8 mark", "\xEF\xBB\xBF" + a + b},
        {"a byte that is no character", a + "\x81\r\n" + b},
        {"control bytes by the dozen", a + std::string(40, '\x03') + b},
        // The compressed form's text is read as the plain form's.
        {"compressed, a NUL between the settings", Dflt(a + std::string(1, '\0') + b)},
        {"compressed, a UTF-8 mark and NULs",
         Dflt("\xEF\xBB\xBF" + a + std::string(3, '\0') + b + std::string(100, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        std::u16string text;
        ASSERT_EQ(Config::DecodeFile(c.bytes, &text), ConfigFileRead::Ok);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(C().GetInt(u"BgmVolume", 5), 2);
        EXPECT_EQ(C().GetInt(u"SeVolume", 5), 1);
        EXPECT_FALSE(std::filesystem::exists(m_file + KeptCopySuffix(1)));
        ASSERT_TRUE(C().SaveAtShutDown());
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        EXPECT_EQ(C().GetInt(u"BgmVolume", 5), 2);
        EXPECT_EQ(C().GetInt(u"SeVolume", 5), 1);
    }
    // A file an editor left empty holds no setting, and nothing to keep.
    for (const std::string empty : {"", "\xEF\xBB\xBF", "\r\n \t\r\n\x1A"}) {
        SCOPED_TRACE(empty);
        WriteFile(empty);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(C().LoadFrom(u"/Config.DAT"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(C().GetInt(u"BgmVolume", 5), 5);
        EXPECT_FALSE(std::filesystem::exists(m_file + KeptCopySuffix(1)));
    }
}

TEST_F(ConfigTest, WholeFileReadsRefuseTooLargeFiles) {
    WriteFile(std::string(100, 'a'));
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadWholeFile(u"/Config.DAT", &out, true, 100));
    EXPECT_EQ(out.size(), 100u);
    EXPECT_FALSE(ReadWholeFile(u"/Config.DAT", &out, true, 99));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ReadWholeFile(u"Config.DAT", &out, true));  // not rooted
    EXPECT_FALSE(ReadWholeFile(u"Ini/x.ini", &out, false));  // no game file system here
    EXPECT_FALSE(WriteWholeFile(u"relative.dat", "x", 1));
}

}  // namespace
