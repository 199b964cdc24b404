#include "tests/film/screens/ScreenTestSupport.h"

#include "GameEngine/film/objects/TickRate.h"
#include "platform/core/Text.h"

namespace screentest {

namespace {
// The only route from the capture-less table callbacks to the library; a newer library overwrites
// it.
FakeMenuLibrary* g_current = nullptr;
// Dereferences without a check, so table callbacks may only run while a FakeMenuLibrary lives.
FakeMenuLibrary& L() { return *g_current; }

// A null text narrows to an empty string.
std::string Narrow(const char16_t* text) { return text ? WideToUtf8(text) : std::string(); }
}  // namespace

int32_t FakeScreen::Init(IGfxDevice*, IEngine*) {
    ++inits;
    // Resetting the count means a screen that is opened again runs its full number of passes
    // again.
    processed = 0;
    return 1;
}

int32_t FakeScreen::Term() {
    ++terms;
    return 1;
}

int32_t FakeScreen::Process() {
    // With passes = 2, the first call leaves processed at 1 and returns 1 (still running), and the
    // second reaches 2 and finishes with 0; with passes of 1 or less the first call already
    // finishes.
    if (++processed < passes) return 1;
    if (resFlagOnFinish != -1) L().resFlag = resFlagOnFinish;
    // The request is passed on only when a test has set onRequest.
    if (requestOnFinish != -1 && L().onRequest) L().onRequest(requestOnFinish);
    return 0;
}

FakeMenuLibrary::FakeMenuLibrary() {
    g_current = this;
    table = FILM::MenuLibrary{
        [](int mode, IMenuBase** out) {
            // Modes 0 and 1 leave *out as it was and still report 1.
            if (mode != 0 && mode != 1) *out = &L().Screen(mode);
            return 1;
        },
        [](int request, IMenuBase** out) {
            *out = request == 0 || request == 8 || request > 10 ? nullptr : &L().GameScreen(request);
        },
        [](int mode, IEngine*) {
            auto it = L().nextMode.find(mode);
            // A mode without an entry in nextMode answers 2.
            return it == L().nextMode.end() ? 2 : it->second;
        },
        [] { return L().resFlag; },
        [] { L().resFlag = 0; },
        [](int v) { L().reMenu = v; },
        [] { return L().replay; },
        [] { return L().errorFlag; },
        [](int v) {
            L().errorFlag = v;
            // Recorded as, for example, "ResetError 0".
            L().calls.push_back("ResetError " + std::to_string(v));
        },
        [] { return L().fullFlag; },
        [](int v) { L().fullFlag = v; },
        [] { return L().wideFlag; },
        [](int v) { L().wideFlag = v; },
        [](int v) { L().vistaDisplay = v; },
        [](int kind) { return kind == 3 ? -9.0f : -1.0f; },
        [] { return 0; },
        [](int v) {
            L().calls.push_back("SomMove " + std::to_string(v));
            // Both motion calls are recorded in order and answer with somFlag, so a test can make
            // the device look absent.
            return L().somFlag;
        },
        [] {
            L().calls.push_back("SomStop");
            return L().somFlag;
        },
        [] { return L().somFlag; },
        [](const char16_t* text) {
            L().calls.push_back("CommentSet " + Narrow(text));
            // A null text is stored as an empty comment, just as Narrow records it in calls.
            L().comments.push_back(text ? text : u"");
        },
        [](IEngine*) { return L().story; },
        [](IEngine*) { return L().scriptNo; },
    };
    // The table is a member, so the installed pointer stays valid until the destructor removes it.
    FILM::SetMenuLibrary(&table);
}

FakeMenuLibrary::~FakeMenuLibrary() {
    FILM::SetMenuLibrary(nullptr);
    g_current = nullptr;
}

FakeMenuLibrary& FakeMenuLibrary::Current() { return L(); }

FakeScreen& FakeMenuLibrary::Screen(int mode) {
    auto& slot = m_screens[mode];
    // operator[] creates an empty slot on first use, so a test can fetch and configure a screen
    // before the code under test asks for it and then get the same object.
    if (!slot) slot = std::make_unique<FakeScreen>(mode);
    return *slot;
}

FakeScreen& FakeMenuLibrary::GameScreen(int request) {
    auto& slot = m_gameScreens[request];
    // Game screens get ids offset by 100 (request 3 is id 103), which keeps them apart from
    // title-side screens.
    if (!slot) slot = std::make_unique<FakeScreen>(100 + request);
    return *slot;
}

void ScreenWorld::SetUp() {
    scopedClock = std::make_unique<ScopedClockSource>(&clock);
    files = std::make_unique<objtest::LooseFiles>();
    services = std::make_unique<objtest::ScopedServices>();
    services->engine.english = true;
    lib = std::make_unique<FakeMenuLibrary>();
    // The tick rate is set after the library and services exist; ASSERT_TRUE only returns early
    // from SetUp, so a failed Start fails the test.
    FILM::InitTickRate();
    ASSERT_TRUE(Start());
}

void ScreenWorld::TearDown() {
    // The graphic base stops first, and the library is uninstalled only after that.
    GraphicBaseTest::TearDown();
    lib.reset();
    services.reset();
    files.reset();
    scopedClock.reset();
}

// Only RGB is compared, so 0xFF00FF00 reads as 0x0000FF00.
uint32_t ScreenWorld::PixelAt(int x, int y) { return target.PixelAt(x, y) & 0x00FFFFFFu; }

void ScreenWorld::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) { files->Write(name, bytes); }

void ScreenWorld::WriteText(const std::string& name, const std::string& text) {
    WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> FlatPng(int width, int height, uint32_t argb) {
    // The pixel callback ignores its coordinates, which gives every pixel the same colour.
    return objtest::MakePng(width, height, [argb](int, int) { return argb; });
}

}  // namespace screentest
