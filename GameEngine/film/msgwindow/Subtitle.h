#pragma once
// The one message window of the engine, drawn at key 8500: the lines of the
// current message with their ruby lines at the bottom of the picture, and the
// choice display with one or two choices, their highlight, the fade-out and the
// flash of the chosen one.
//
// Text is drawn with the engine's font into two frame buffers (the text page
// and the choice page), uploaded as textures every frame and shown with one
// sprite per line. Everything runs on the engine thread: the engine calls every
// operation there and the draw list draws the window on the same thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "GameEngine/film/engine/IMessageWindow.h"
#include "GameEngine/film/msgwindow/GlyphPen.h"
#include "GameEngine/film/msgwindow/SubtitleLayout.h"
#include "common/GraphicResources.h"
#include "common/ICMap.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

namespace FILMOBJ {

// The engine settings the window follows, read when it starts.
struct SubtitleOptions {
    // "[LeftArrangement]": every line starts at the left edge of the widest centred line.
    bool leftArrangement = false;
    // "[SelectType]": English choices stand one above the other, not side by side.
    bool selectType = false;
};

class Subtitle final : public InterfaceBaseNoRef<FILM::IMessageWindow> {
public:
    static constexpr int kMaxLines = 10;
    static constexpr int kRowHeight = 48;         // texel rows of one line in a page
    static constexpr int kTextPageWidth = 2048;
    static constexpr int kChoicePageWidth = 1024;
    static constexpr int kChoicePageHeight = 512;
    static constexpr int kChoiceBand = 256;       // choice page rows of one choice
    static constexpr int kChoiceLines = 3;
    static constexpr uint32_t kNormalColour = 0xFFF0F0F0u;
    static constexpr uint32_t kHighlightColour = 0xFFFE4A1Fu;

    // Choice states.
    enum { kChoiceNormal = 1, kChoiceFading = 2, kChoiceFlash = 3 };

    // options is asked once per start (the engine reads its settings before
    // its thread starts the window); empty: both settings off.
    explicit Subtitle(IEngine& engine, std::function<SubtitleOptions()> options = {});
    ~Subtitle() override;

    // ---- Render module ----
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

    // ---- Text page ----
    void BeginPage() override;
    void RenderLine(std::u16string_view text, std::u16string_view ruby, int hasRuby) override;
    // The same with its result: false when the page is full (or has no room for
    // another row) or the text is empty.
    bool AddLine(std::u16string_view text, std::u16string_view ruby, int hasRuby);
    void SetVisible(int visible) override { m_visible = visible; }
    int LetterKerning(char16_t c) const;

    // ---- Choices ----
    void SetSelectTexts(std::u16string_view first, std::u16string_view second) override;
    void SetClock(uint32_t t) override { m_clock = t; }
    void ClearSelectPage() override;
    void SetSelectMapsOne(std::u16string_view text) override { ArmOne(text); }
    void SetSelectMapsTwo(std::u16string_view first, std::u16string_view second) override {
        ArmTwo(first, second);
    }
    void ShowSelect() override { Show(); }
    int PollSelect() override;
    void FadeOutSelect() override;
    void FlashChosen(int index) override;
    bool ArmOne(std::u16string_view text);
    bool ArmTwo(std::u16string_view first, std::u16string_view second);
    // False when no choice is armed.
    bool Show();
    void ClearSelect() { m_selectMode = 0; }
    void SetHighlight(int index);
    // The choice at a normalised point (halves of the window), or under the
    // engine's cursor on the click map in full screen with the wide display type;
    // -1 for none.
    int HitTest(const float point[2]);
    void UpdateLayout() override;

    // ---- State, for the engine and for tests ----
    int IsVisible() const { return m_visible; }
    int LineCount() const { return m_lineCount; }
    int LineWidth(int row) const { return Row(row) ? m_lineWidth[size_t(row)] : 0; }
    int RubyWidth(int row) const { return Row(row) ? m_rubyWidth[size_t(row)] : 0; }
    int HasRuby(int row) const { return Row(row) ? m_rubyFlag[size_t(row)] : 0; }
    int TextHeight() const { return m_textHeight; }
    int SelectMode() const { return m_selectMode; }
    int Hovered() const { return m_hovered; }
    int ChoiceState(int c) const { return Choice(c) ? m_choices[size_t(c)].state : 0; }
    uint32_t ChoiceColour(int c) const { return Choice(c) ? m_choices[size_t(c)].colour : 0; }
    int ChoiceLineCount(int c) const { return Choice(c) ? m_choices[size_t(c)].lineCount : 0; }
    bool ChoiceShown(int c) const { return Choice(c) && m_choices[size_t(c)].shown; }
    const std::u16string& SelectLabel(int i) const { return m_labels[i == 1 ? 1 : 0]; }
    const SubtitleLayout& Layout() const { return m_layout; }
    bool TextTextureOk() const { return m_textOk != 0; }
    bool ChoiceTextureOk() const { return m_choiceOk != 0; }
    bool HasClickMap() const { return static_cast<bool>(m_clickMap); }
    IFBuffer* TextPage() const { return m_textPage.Get(); }
    IFBuffer* ChoicePage() const { return m_choicePage.Get(); }

protected:
    void Start() override;
    void Stop() override;

private:
    struct ChoiceEntry {
        std::array<IFaceHolder<ISprite>, kChoiceLines> sprites;
        uint32_t colour = kNormalColour;
        float x = 0.0f, y = 0.0f;
        std::array<float, kChoiceLines> offsets{};
        int lineCount = 0;
        std::u16string text;
        int state = kChoiceNormal;
        bool shown = false;
        bool fadeRequest = false;
        bool chosenRequest = false;
        uint32_t animStart = 0;
    };

    static bool Row(int row) { return row >= 0 && row < kMaxLines; }
    static bool Choice(int c) { return c == 0 || c == 1; }
    bool EnglishStacked() const { return m_english && m_options.selectType; }
    bool WideFullScreen() const;
    void MakeTexture(IFaceHolder<ITexture>& texture, IFBuffer* page, int& ok);
    void LogTextureFailure();
    static void ClearPage(IFBuffer* page);
    // The part of a text before its first NUL unit (texts may come from fixed buffers).
    static std::u16string_view UpToNul(std::u16string_view text);

    void SetChoiceText(int c, std::u16string_view text, float position, int count);
    void LoadClickMap(const char16_t* path);
    int MapHitTest();
    void DrawText();
    void DrawSelect(IGfxDevice* device);
    void DrawChoice(ChoiceEntry& entry, int count);
    void FinishChoice(ChoiceEntry& entry);
    static bool BindTexture(IGfxDevice* device, ITexture* texture);

    IEngine& m_engine;
    std::function<SubtitleOptions()> m_optionSource;
    SubtitleOptions m_options;
    GlyphPen m_pen;
    bool m_english = false;
    bool m_rubyInUse = false;

    int m_visible = 0;
    IFaceHolder<IFBuffer> m_textPage;
    IFaceHolder<IFBuffer> m_choicePage;
    IFaceHolder<ITexture> m_textTexture;
    IFaceHolder<ITexture> m_choiceTexture;
    std::array<IFaceHolder<ISprite>, kMaxLines> m_lineSprites;
    std::array<IFaceHolder<ISprite>, kMaxLines> m_rubySprites;
    int m_lineCount = 0;
    std::array<int, kMaxLines> m_lineWidth{};
    int m_textHeight = 256;
    std::array<int, kMaxLines> m_rubyFlag{};
    std::array<int, kMaxLines> m_rubyWidth{};
    std::u16string m_labels[2];
    std::array<ChoiceEntry, 2> m_choices;
    int m_selectMode = 0;
    uint32_t m_clock = 0;
    float m_lastCursor[2] = {-1.0f, -1.0f};
    int m_hovered = -1;
    SubtitleLayout m_layout;
    int m_textOk = 0;
    int m_choiceOk = 0;
    // A page changed since its texture was last filled.
    bool m_textDirty = false;
    bool m_choiceDirty = false;
    IFaceHolder<ICMap> m_clickMap;
};

}  // namespace FILMOBJ
