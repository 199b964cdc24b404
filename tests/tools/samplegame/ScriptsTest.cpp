// One script per scene of every route: each is found where the engine looks,
// parses with the engine's parser, uses only commands the engine knows with
// their argument counts, and names only files that are in the packs.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/film/script/ScriptPath.h"
#include "GameEngine/film/script/Timecode.h"
#include "RouteProc/RouteTable.h"
#include "platform/core/Text.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

using namespace sampletest;

namespace {

std::string Narrow(const std::u16string& s) { return WideToUtf8(s); }

bool IsTimecode(const std::u16string& t) {
    if (t.size() != 8 || t[2] != u':' || t[5] != u':') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (t[i] < u'0' || t[i] > u'9') return false;
    return true;
}

// Every script path of the route tables: the scenes, and every scene a rule jumps to.
std::set<std::u16string> RouteScriptPaths() {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    std::set<std::u16string> paths;
    for (int i = 0; i < data.sceneCount; ++i) paths.insert(data.scenes[i].path);
    for (int i = 0; i < data.stepCount; ++i) {
        const plotweave::Step& st = data.steps[i];
        if (st.code != plotweave::StepCode::Jump) continue;
        const plotweave::RouteTable& r = data.routes[st.route];
        EXPECT_LT(st.value, r.sceneCount);
        paths.insert(data.scenes[r.firstScene + st.value].path);
    }
    return paths;
}

// Whether the scene's forward rule asks a choice (its first test is a pick).
bool IsChoice(const plotweave::SceneEntry& scene) {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    for (int k = 0; k < scene.forward.count; ++k) {
        const plotweave::StepCode c = data.steps[scene.forward.first + k].code;
        if (c <= plotweave::StepCode::Goto) return c == plotweave::StepCode::IfPick;
    }
    return false;
}

bool RegistersEnding(const plotweave::SceneEntry& scene) {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    for (int k = 0; k < scene.forward.count; ++k)
        if (data.steps[scene.forward.first + k].code == plotweave::StepCode::Ending) return true;
    return false;
}

// Where a sentence of the text begins with a lower-case letter (at the start
// or after a full stop, question or exclamation mark and a space), or npos.
size_t SentenceInLowerCase(const std::u16string& text) {
    bool starts = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ') continue;
        if (starts && c >= u'a' && c <= u'z') return i;
        starts = c == u'.' || c == u'?' || c == u'!';
    }
    return std::u16string::npos;
}

}  // namespace

class SampleScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(GameFolder().empty()) << Error();
        OpenSamplePacks();
    }
};

TEST_F(SampleScriptsTest, EveryScriptOfTheRouteWalkIsFoundInBothModes) {
    const std::set<std::u16string> paths = RouteScriptPaths();
    EXPECT_GT(paths.size(), 1500u);
    for (const std::u16string& name : paths) {
        // The script folder as the engine forms it from "[ScriptFolder]": with
        // "English/" appended in English mode.
        for (bool english : {false, true}) {
            std::u16string path;
            ASSERT_TRUE(FILM::MakeScriptPath(english ? u"Script/English/" : u"Script/", name, english, &path))
                << Narrow(name);
            EXPECT_TRUE(GameFileExists(path)) << Narrow(path);
        }
    }
}

TEST_F(SampleScriptsTest, EveryScriptParsesIntoKnownCommandsThatNameExistingFiles) {
    // Argument counts the engine's dispatcher and passes accept.
    const std::map<std::u16string, size_t> counts = {
        {u"[CreateBG]", 4}, {u"[PlayMovie]", 4}, {u"[EndRoll]", 3},   {u"[PlayVoice]", 5}, {u"[PlayBgm]", 3},
        {u"[PlaySe]", 4},   {u"[EndBGM]", 3},    {u"[BlackFade]", 3}, {u"[SetSELECT]", 4}, {u"[Next]", 1},
        {u"[PrintText]", 4}, {u"[SkipFRAME]", 1},
    };
    std::set<std::u16string> checked;  // files already found
    auto expectFile = [&](const std::u16string& path, const std::u16string& script) {
        if (checked.count(path)) return;
        EXPECT_TRUE(GameFileExists(path)) << Narrow(path) << " named by " << Narrow(script);
        checked.insert(path);
    };
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    size_t choices = 0, voices = 0, movies = 0;
    for (int i = 0; i < data.sceneCount; ++i) {
        const plotweave::SceneEntry& scene = data.scenes[i];
        std::vector<FILM::ScriptCommand> commands;
        FILM::ScriptParser parser(commands);
        ASSERT_EQ(FILM::LoadScript(u"Script/English/", scene.path, FILM::ScriptFormat{false, true}, parser),
                  FILM::ScriptLoadError::None)
            << Narrow(scene.path);
        EXPECT_EQ(parser.UnfinishedAt(), FILM::ScriptParser::kNoPosition) << Narrow(scene.path);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back().name, u"[Next]") << Narrow(scene.path);
        size_t selects = 0, skipPoints = 0;
        uint32_t last = 0;
        for (const FILM::ScriptCommand& c : commands) {
            auto known = counts.find(c.name);
            ASSERT_NE(known, counts.end()) << Narrow(c.name) << " in " << Narrow(scene.path);
            ASSERT_EQ(c.args.size(), known->second) << Narrow(c.name) << " in " << Narrow(scene.path);
            EXPECT_TRUE(IsTimecode(c.args.front())) << Narrow(c.args.front());
            last = std::max(last, FILM::TimecodeToFrames(c.args.back()));
            const auto& a = c.args;
            if (c.name == u"[CreateBG]") expectFile(a[2] + u".png", scene.path);
            if (c.name == u"[PlayMovie]" || c.name == u"[EndRoll]") expectFile(a[1] + u".wmv", scene.path), ++movies;
            if (c.name == u"[PlaySe]") expectFile(a[2] + u".ogg", scene.path);
            if (c.name == u"[EndBGM]") expectFile(a[1] + u".ogg", scene.path);
            if (c.name == u"[PlayBgm]") {
                expectFile(a[1] + u"_int.ogg", scene.path);
                expectFile(a[1] + u"_loop.ogg", scene.path);
            }
            if (c.name == u"[PlayVoice]") {
                expectFile(a[1] + u".ogg", scene.path);
                ++voices;
                // The mouth frames of the picture the voice is selected on.
                for (const FILM::ScriptCommand& bg : commands)
                    if (bg.name == u"[CreateBG]")
                        for (const char16_t* f : {u".A.png", u".B.png", u".C.png"}) expectFile(bg.args[2] + a[3] + f, scene.path);
            }
            if (c.name == u"[SetSELECT]") {
                ++selects;
                EXPECT_FALSE(a[1].empty());
                EXPECT_NE(a[2], u"NULL") << "the routes' choices have two answers";
                EXPECT_LE(a[1].size(), 33u) << "an English choice wraps after 33 characters";
            }
            if (c.name == u"[SkipFRAME]") ++skipPoints;
            if (c.name == u"[PrintText]") {
                EXPECT_FALSE(a[2].empty());
                EXPECT_EQ(SentenceInLowerCase(a[2]), std::u16string::npos)
                    << "a sentence begins in lower case: " << Narrow(a[2]) << " in " << Narrow(scene.path);
            }
        }
        EXPECT_EQ(FILM::TimecodeToFrames(commands.back().args[0]), last) << "[Next] closes " << Narrow(scene.path);
        EXPECT_EQ(selects, IsChoice(scene) ? 1u : 0u) << Narrow(scene.path);
        // A super skip stops before every ending roll.
        EXPECT_EQ(skipPoints, RegistersEnding(scene) ? 1u : 0u) << Narrow(scene.path);
        choices += selects;
    }
    EXPECT_GT(choices, 100u);
    EXPECT_GT(voices, 300u);
    EXPECT_GT(movies, 10u);
}
