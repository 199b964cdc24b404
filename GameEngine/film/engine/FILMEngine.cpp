// The engine object: construction, start (Init) and end (Exit), the hosts it
// gives the back log and the save slots, and its render module (the fade).

#include "GameEngine/film/engine/FILMEngine.h"

#include <vector>

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/objects/TickRate.h"
#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/GameLanguage.h"
#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "common/GraphicResources.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/IMenuBar.h"
#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"

namespace FILM {

// The message window until the real one is installed: shows nothing, picks nothing.
class FILMEngine::SilentMessageWindow final : public InterfaceBaseNoRef<IMessageWindow> {
public:
    // Each device and render call does nothing and reports 1.
    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice*) override { return 1; }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }
    void SetSelectTexts(std::u16string_view, std::u16string_view) override {}
    void SetClock(uint32_t) override {}
    void SetVisible(int) override {}
    void UpdateLayout() override {}
    void BeginPage() override {}
    void RenderLine(std::u16string_view, std::u16string_view, int) override {}
    void ClearSelectPage() override {}
    void SetSelectMapsOne(std::u16string_view) override {}
    void SetSelectMapsTwo(std::u16string_view, std::u16string_view) override {}
    void ShowSelect() override {}
    // Gives -2 on every poll.
    int PollSelect() override { return -2; }
    void FadeOutSelect() override {}
    void FlashChosen(int) override {}
};

// What the save slots need of the engine.
class FILMEngine::SaveHost final : public ISaveDataHost {
public:
    // Stores only a reference to the engine, which owns this host.
    explicit SaveHost(FILMEngine& e) : m_e(e) {}
    void ReleaseMainScript() override {
        // The main slot is stopped before it is released.
        m_e.m_mainSlot.Stop();
        m_e.m_mainSlot.Release();
    }
    void LoadMainScript(int startFrame, std::u16string_view name, float version) override {
        m_e.m_mainSlot.Load(static_cast<uint32_t>(startFrame), name, version);
    }
    int PollMainScript() override {
        // 1 when Poll reports true, -1 when loading failed or no layer exists, otherwise 0.
        if (m_e.m_mainSlot.Poll()) return 1;
        return m_e.m_mainSlot.IsFailed() || !m_e.m_mainSlot.HasLayer() ? -1 : 0;
    }
    std::u16string GetCurrentScriptName() override { return m_e.GetScriptName(); }
    void SetCurrentScriptName(std::u16string_view name) override { m_e.SetScriptNameText(name); }
    float GetScriptVersion() override { return m_e.m_scriptVersion; }
    bool UseEnglish() override { return m_e.m_settings.useEnglish; }
    void RouteZeroReset() override { ZeroReset(&m_e); }
    // The :: prefix calls the free function; without it this method would call itself.
    void ResetRouteLoad() override { ::ResetRouteLoad(); }
    void ClearLoadingFlag() override { m_e.m_loadingRequested = false; }
    void WaitAfterLoad(uint32_t milliseconds) override { m_e.Sleep(milliseconds); }

private:
    FILMEngine& m_e;
};

// What the back log needs of the engine.
class FILMEngine::LogHost final : public IBackLogHost {
public:
    explicit LogHost(FILMEngine& e) : m_e(e) {}
    void ClearGameFlags() override { m_e.ClearGameFlags(); }
    // Without save data nothing is copied and 0 is returned.
    int CopyGameFlags(const FlagsHash* source) override {
        return m_e.m_saveData ? m_e.m_saveData->CopyGameFlags(source) : 0;
    }
    void SetGameBool(std::u16string_view name, int value) override {
        // The name is copied into a string so that the C-string call gets a terminator.
        m_e.SetGameBool(std::u16string(name).c_str(), value);
    }
    int RestoreScript(std::u16string_view name, float version) override {
        return m_e.m_saveData ? m_e.m_saveData->RestoreScript(name, version) : 0;
    }
    int ReplayToScript(std::u16string_view name) override {
        return m_e.m_saveData ? m_e.m_saveData->ReplayToScript(name) : 0;
    }
    void LogMainScriptChange() override { m_e.m_mainSlot.LogScriptChange(); }
    float GetRouteVersion() override { return GetVersionToRoute(&m_e); }
    int GetRouteLoad() override { return ::GetRouteLoad(); }
    // Atomic load of the back-select request.
    bool IsBackSelectRequested() override { return m_e.m_backSelect.load(); }
    bool UseEnglish() override { return m_e.m_settings.useEnglish; }
    void MinimizeMainWindow() override { DX9GraphicBase::MinimizeWindow(); }
    void RestoreMainWindow() override { DX9GraphicBase::RestoreWindow(); }
    void SetWindowSubtitle(std::u16string_view text) override {
        ::SetWindowSubTitle(std::u16string(text).c_str());
    }

private:
    FILMEngine& m_e;
};

// Made on the first call; a function-local static is initialised once, even across threads.
FILMEngine& FILMEngine::Instance() {
    // Never deleted: the engine outlives every thread that may still call it.
    static FILMEngine* engine = new FILMEngine;
    return *engine;
}

// The hosts and slots receive *this before construction ends; here they only store it.
FILMEngine::FILMEngine()
    : m_saveHost(std::make_unique<SaveHost>(*this)),
      m_logHost(std::make_unique<LogHost>(*this)),
      m_mainSlot(*this),
      m_preloadSlot(*this),
      m_silentWindow(std::make_unique<SilentMessageWindow>()) {
    // Starts on the silent window, so m_messageWindow is never null.
    m_messageWindow = m_silentWindow.get();
    m_config = &Config::Instance();
    // The back log calls back into the engine through LogHost.
    m_backLog.SetHost(m_logHost.get());
}

FILMEngine::~FILMEngine() {
    // Join runs before both slots are reset.
    Join();
    m_mainSlot.Reset();
    m_preloadSlot.Reset();
}

void FILMEngine::SetMessageWindow(IMessageWindow* window) {
    // Null brings back the silent window, keeping the pointer non-null.
    m_messageWindow = window ? window : m_silentWindow.get();
}

void FILMEngine::Relayout() {
    m_mainSlot.ApplyPlacement();
    m_messageWindow->UpdateLayout();
}

std::u16string FILMEngine::GetScriptName() const {
    CriticalSectionLock lock(m_nameLock);
    // Returns a copy made under the lock, so the caller's string is unaffected by later renames.
    return m_scriptName;
}

std::u16string FILMEngine::GetSelectOwnerName() const {
    CriticalSectionLock lock(m_nameLock);
    return m_selectOwnerName;
}

void FILMEngine::SetScriptNameText(std::u16string_view name) {
    CriticalSectionLock lock(m_nameLock);
    // A longer name is cut to kScriptNameChars - 1 characters; a shorter one is taken whole.
    m_scriptName.assign(name.substr(0, kScriptNameChars - 1));
}

void FILMEngine::SetSelectPending(bool on) {
    // Only the name copy is guarded. The owner name is taken from the current script whether on is
    // true or false.
    m_selectPending = on;
    CriticalSectionLock lock(m_nameLock);
    m_selectOwnerName = m_scriptName;
}

void FILMEngine::ReadSettingsFile() {
    std::vector<uint8_t> bytes;
    std::u16string text;
    // A failed read leaves text empty, so FromText gives every default.
    if (ReadGameSettingsFile(kEngineSettingsFileKey, u"engine", FilmEngineSettings::kMaxFileBytes, &bytes))
        text = SettingsTextFromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    m_settings = FilmEngineSettings::FromText(std::move(text));
}

bool FILMEngine::Init() {
    InitTickRate();
    // The tick rate is set before the clock starts at the end of Init.
    m_clock.tickRate = GetTickRate();
    m_systemFlags.Attach(FlagsHash::Create());
    m_gameFlags.Attach(FlagsHash::Create());

    {
        // A click map made only to set the scale all click maps share.
        ICMap* map = new ClickableMap;
        map->AddRef();
        map->SetScreenSize(GetScreenWidth(), GetContentHeight());
        // Balances the AddRef; the map is not kept.
        map->Release();
    }
    InputMouse::UpdateClientSize();

    ReadSettingsFile();
    // The config value wins. The settings file gives only the default, with -1 standing for on.
    m_agate = m_config->GetBool(u"UseAgate", m_settings.agateDefault ? -1 : 0) != 0;
    // An installer script value, when given, overrides the settings version.
    m_scriptVersion = FilmEngineSettings::ScriptVersionFrom(m_installScript, m_settings.scriptVersion);
    // Two ticks under the tick rate: 22 at 24 ticks a second.
    m_lookAhead = static_cast<int>(m_clock.tickRate) - 2;
    // The save data gets the back log and both flag tables created above.
    m_saveData = std::make_unique<SaveData>(m_saveHost.get(), &m_backLog, m_gameFlags.Get(), m_systemFlags.Get());
    m_saveData->Configure(SaveSettings::FromText(m_settings.text));
    if (const std::u16string& saveFolder = m_saveData->GetSettings().saveFolder; !saveFolder.empty()) {
        std::u16string local = MakeLocalPath(saveFolder);
        // The save folder is created only when its local path is non-empty and under 1024
        // characters.
        if (!local.empty() && local.size() < 1024) CreateDirectoryTree(local);
    }
    // Flags load after Configure has applied the save settings.
    m_saveData->LoadFlags();

    std::u16string folder = m_settings.ScriptFolder();
    // An empty folder keeps m_scriptFolder as it was.
    if (!folder.empty()) m_scriptFolder = folder;

    SystemMenuInit(m_config);
    SetMenuBar(&m_menuBar);

    m_font.Attach(FontData::Create());
    std::u16string font = m_settings.FontFile();
    // With no font file the font stays unloaded but still gets its size.
    if (!font.empty()) m_font->Load(font.c_str());
    m_font->SetSize(48, 48);

    m_messageWindow->SetSelectTexts(m_settings.select1, m_settings.select2);
    m_state = kStateIdle;
    m_listMode = 0;
    m_replayMode = 0;
    m_playList.clear();
    // The script objects see the engine through one view made for the process.
    static bool objectEngineSet = false;
    // Only the first Init in the process sets the object engine; later Init calls keep it.
    if (!objectEngineSet) SetObjectEngine(this);
    objectEngineSet = true;
    // The clock starts last, counting from its base ticks.
    m_clock.Start();
    m_initialized = true;
    return true;
}

bool FILMEngine::Exit() {
    // Exit without Init, or a second Exit, does nothing.
    if (!m_initialized) return true;
    // A script preloaded and never played goes with the engine at the latest
    // (releasing it ends its loader threads).
    m_preloadSlot.Reset();
    // Flags are saved while the save data still exists.
    if (m_saveData) m_saveData->SaveFlags();
    // The current Agate choice is written back to the config.
    m_config->SetBool(u"UseAgate", m_agate);
    SystemMenuExit(m_config);
    // Save data goes before the flag tables whose pointers it was given.
    m_saveData.reset();
    m_font.Reset();
    m_gameFlags.Reset();
    m_systemFlags.Reset();
    m_initialized = false;
    return true;
}

// ---- Render module: the fade sprite over everything ----

int32_t FILMEngine::OnLostDevice() {
    ReleaseRenderStates();
    return 1;
}

int32_t FILMEngine::OnResetDevice(IGfxDevice*) {
    // Render states are recorded again for the new device.
    RecordRenderStates();
    if (m_fadeSprite)
        m_fadeSprite->SetRect(-0.5f, -0.5f, float(GetScreenWidth() + 1), float(GetContentHeight() + 1), 1.0f);
    return 1;
}

int32_t FILMEngine::Render() {
    // Draws the fade only while it is visible; the call always reports 1.
    if (m_fadeVisible) FILM::DrawColourQuad(m_fadeSprite);
    return 1;
}

}  // namespace FILM
