// The message window's choice display: arming one or two choices with their
// text and click map, hit tests by halves of the window or by the click map,
// the per-frame poll of mouse and keys, and the highlight, fade-out and flash.

#include <algorithm>

#include "GameEngine/film/msgwindow/LetterKerning.h"
#include "GameEngine/film/msgwindow/Subtitle.h"
#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/PanelryExports.h"

namespace FILMOBJ {

namespace {
// A fade-out lasts 24 ticks of the clock given to SetClock, and a flash lasts 48: 24 lit, then 24
// fading.
constexpr uint32_t kTickRate = 24;  // frames of the script clock per second
constexpr float kChoiceWidth = 533.4f;
constexpr float kCentreX = 533.4f;  // the middle of the picture at scale 1 (1066.8 wide)
// Single or stacked English choices are this wide at scale 1; all other choices use kChoiceWidth.
constexpr float kWideChoiceWidth = 1066.8f;
constexpr float kChoiceTop = 568.0f;
// Input indices passed to the engine's GetInputState.
constexpr int kInputLeftClick = 0, kInputRightClick = 1, kInputLeft = 4, kInputRight = 5, kInputDecide = 6,
              kInputCancel = 7;

// Characters of the word that starts at `from` (up to the next space or the end).
int WordLength(std::u16string_view text, size_t from) {
    // For example, "go on" measured from index 3 gives 2, and measuring from a space gives 0.
    size_t end = from;
    while (end < text.size() && text[end] != u' ') ++end;
    return int(end - from);
}
}  // namespace

void Subtitle::SetSelectTexts(std::u16string_view first, std::u16string_view second) {
    m_labels[0] = std::u16string(first);
    m_labels[1] = std::u16string(second);
}

void Subtitle::ClearSelectPage() {
    // The page is marked dirty so the next PreRender uploads the cleared picture.
    ClearPage(m_choicePage.Get());
    m_choiceDirty = true;
}

bool Subtitle::ArmOne(std::u16string_view text) {
    // A null view is refused, while an empty view that has data is armed as a choice with no text.
    if (!text.data()) return false;
    // Any earlier map is dropped first, so outside wide full screen there is no map and hits are
    // tested by halves.
    m_clickMap.Reset();
    m_selectMode = 1;
    const float s = m_layout.scale;
    // Stacked English places the choice by y; every other case places it by x at the picture's
    // middle.
    SetChoiceText(0, text, EnglishStacked() ? -268.0f * s : kCentreX * s, 1);
    if (WideFullScreen())
        LoadClickMap(DX9GraphicBase::IsTypeMiniNote() ? u"System/Select/Select_1_Note.cmap"
                                                      : u"System/Select/Select_1_Full.cmap");
    return true;
}

bool Subtitle::ArmTwo(std::u16string_view first, std::u16string_view second) {
    if (!first.data() || !second.data()) return false;
    m_clickMap.Reset();
    m_selectMode = 2;
    const float s = m_layout.scale;
    const bool mini = DX9GraphicBase::IsTypeMiniNote() != 0;
    if (EnglishStacked()) {
        // Stacked English gets two y positions, while side-by-side choices get x at 266.7 and 800,
        // about a quarter and three quarters of the 1066.8-wide picture.
        SetChoiceText(0, first, -418.7f * s, 2);
        SetChoiceText(1, second, -118.0f * s, 2);
        if (WideFullScreen())
            LoadClickMap(mini ? u"System/Select/Select_2_Note_H.cmap" : u"System/Select/Select_2_Full_H.cmap");
    } else {
        SetChoiceText(0, first, 266.7f * s, 2);
        SetChoiceText(1, second, 800.0f * s, 2);
        if (WideFullScreen())
            LoadClickMap(mini ? u"System/Select/Select_2_Note.cmap" : u"System/Select/Select_2_Full.cmap");
    }
    return true;
}

void Subtitle::LoadClickMap(const char16_t* path) {
    // A map that cannot be read stays empty and reports no choice.
    m_clickMap.Assign(new ClickableMap());
    IFile* file = OpenGameFile(path);
    if (!file) {
        ReportFileProblemf(path, u"The click map %s is missing: the choices cannot be clicked.",
                           u"クリックマップ「%s」がありません。選択肢をクリックできません。", path);
        return;
    }
    m_clickMap->Load(file);
    // The file is released once the map has loaded from it.
    file->Release();
}

// Draws choice c into its band of the choice page, from row c * 256, one 48-row row per wrapped
// line, and records each line's start offset for DrawChoice.
void Subtitle::SetChoiceText(int c, std::u16string_view text, float position, int count) {
    ChoiceEntry& e = m_choices[size_t(c)];
    text = UpToNul(text);
    e.text = std::u16string(text);
    const int advance = m_english ? kEnglishLetterAdvance : 36;
    const int half = advance / 2;
    // English wraps at 66 characters when the sprites are wide (stacked, or a single choice), and
    // at 33 otherwise.
    const bool wideLines = m_english && (m_options.selectType || count == 1);
    const int maxChars = !m_english ? 11 : wideLines ? 66 : 33;
    if (EnglishStacked()) {
        e.x = kCentreX * m_layout.scale;
        e.y = position;
    } else {
        e.x = position;
        e.y = 0.0f;
    }
    // The animation state is reset, so a re-armed choice starts plain and in the normal state.
    e.shown = e.fadeRequest = e.chosenRequest = false;
    e.state = kChoiceNormal;
    e.colour = kNormalColour;
    e.offsets.fill(0.0f);

    // Only English text wraps, at spaces; a line past the third is not drawn.
    int line = 0, onLine = 0, x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        // A space breaks the line when the characters so far plus the next word exceed the limit,
        // for example 30 + 5 > 33. The breaking space is neither drawn nor counted.
        if (m_english && ch == u' ' && onLine + WordLength(text, i + 1) > maxChars) {
            // The offset centres the line on x; for example, 30 English characters give -(30 * 8 +
            // 4) = -244.
            if (line < kChoiceLines) e.offsets[size_t(line)] = -float(onLine * half + 4);
            ++line;
            onLine = 0;
            x = 0;
            continue;
        }
        // Characters past the third line still advance the count but are not drawn.
        if (line < kChoiceLines) m_pen.Draw(m_choicePage.Get(), x, c * kChoiceBand + kRowHeight * line, ch);
        x += advance + LetterKerning(ch);
        ++onLine;
    }
    // The last line gets no extra 4; for example, 5 Japanese characters give -90.
    if (line < kChoiceLines) e.offsets[size_t(line)] = -float(onLine * half);
    e.lineCount = std::min(line + 1, kChoiceLines);
    m_choiceDirty = true;
    const float atlasWidth = wideLines ? 1024.0f : 2048.0f;
    for (int k = 0; k < e.lineCount; ++k) {
        if (ISprite* sprite = e.sprites[size_t(k)].Get())
            sprite->SetTexRect(0, 0.0f, float(c * kChoiceBand + k * kRowHeight) / kChoicePageHeight,
                               kChoicePageWidth / atlasWidth, 0.09375f);
    }
}

// Shows the first selectMode entries and hit tests the current cursor, so a choice already under
// it is hovered; auto mode leaves the highlight unchanged.
bool Subtitle::Show() {
    if (m_selectMode <= 0) return false;
    for (int c = 0; c < m_selectMode; ++c) m_choices[size_t(c)].shown = true;
    const EngineCursorPos cursor = m_engine.GetCursorPos();
    m_lastCursor[0] = cursor.x;
    m_lastCursor[1] = cursor.y;
    m_hovered = HitTest(m_lastCursor);
    if (!m_engine.GetAutoMode()) SetHighlight(m_hovered);
    return true;
}

void Subtitle::SetHighlight(int index) {
    // An index of -1, or any index other than 0 and 1, clears both highlights.
    for (int c = 0; c < 2; ++c) m_choices[size_t(c)].colour = c == index ? kHighlightColour : kNormalColour;
}

int Subtitle::MapHitTest() {
    if (!m_clickMap) return -1;
    const EngineCursorPos cursor = m_engine.GetCursorPos();
    // Region 0 (and outside the map) is no choice; a region beyond the armed
    // choices is none either.
    const int choice = m_clickMap->HitTest(cursor.x, cursor.y) - 1;
    // Map regions count from 1. For example, region 2 with one choice armed gives choice 1, which
    // is outside the armed range, so the result is -1.
    return choice >= 0 && choice < m_selectMode ? choice : -1;
}

int Subtitle::HitTest(const float point[2]) {
    // In wide full screen the point is ignored, and the engine's cursor is tested against the
    // click map.
    if (WideFullScreen()) return MapHitTest();
    const float x = point[0], y = point[1];
    auto inUnit = [](float v) { return v >= 0.0f && v < 1.0f; };
    // Stacked English choices split the height, the others the width.
    const float across = EnglishStacked() ? x : y;
    const float along = EnglishStacked() ? y : x;
    if (!inUnit(across)) return -1;
    if (m_selectMode == 1) return inUnit(along) ? 0 : -1;
    if (m_selectMode == 2) {
        // Two choices split the along coordinate into halves: 0.3 gives 0 and 0.7 gives 1.
        if (along >= 0.0f && along < 0.5f) return 0;
        if (along >= 0.5f && along < 1.0f) return 1;
    }
    return -1;
}

int Subtitle::PollSelect() {
    // Returns -2 while undecided, -1 for a cancel, and the choice index once a choice is made.
    if (m_selectMode <= 0) return -2;
    const EngineCursorPos cursor = m_engine.GetCursorPos();
    const float point[2] = {cursor.x, cursor.y};
    // Hover is tested again only when the cursor moves, so a hover set by the keys lasts until the
    // mouse moves.
    if (point[0] != m_lastCursor[0] || point[1] != m_lastCursor[1]) {
        m_lastCursor[0] = point[0];
        m_lastCursor[1] = point[1];
        m_hovered = HitTest(point);
    }
    if (m_engine.GetInputState(kInputLeftClick)) {
        const int hit = HitTest(point);
        // A click decides only when it lands on the hovered choice; otherwise it falls through to
        // the keys.
        if (hit == m_hovered && hit != -1) return hit;
    } else if (m_engine.GetInputState(kInputRightClick)) {
        // A right click cancels only when the left button is not pressed.
        return -1;
    }
    if (m_engine.GetInputState(kInputLeft)) {
        // The keys wrap around: with two choices, Left from -1 or 0 gives 1, and Right from 1
        // gives 0.
        if (--m_hovered < 0) m_hovered = m_selectMode - 1;
    } else if (m_engine.GetInputState(kInputRight)) {
        if (++m_hovered >= m_selectMode) m_hovered = 0;
    }
    // Decide needs a hovered choice; with none, it does nothing.
    if (m_engine.GetInputState(kInputDecide) && m_hovered != -1) return m_hovered;
    if (m_engine.GetInputState(kInputCancel)) return -1;
    // In the play-list mode only a choice read before lights up.
    if (m_engine.GetScriptListMode() == 0 || (m_hovered != -1 && GetSelectRead(m_hovered + 1) != 0))
        SetHighlight(m_hovered);
    else
        SetHighlight(-1);
    return -2;
}

void Subtitle::FlashChosen(int index) {
    // This only records a request; DrawChoice turns it into the flash while the entry is still in
    // its normal state.
    if (Choice(index)) m_choices[size_t(index)].chosenRequest = true;
}

void Subtitle::FadeOutSelect() {
    for (int c = 0; c < std::max(m_selectMode, 0); ++c) {
        m_choices[size_t(c)].fadeRequest = true;
        // FlashChosen sets no start time, so a flash is timed from this clock value as well.
        m_choices[size_t(c)].animStart = m_clock;
    }
    // Dropping the map makes MapHitTest report no choice from here on.
    m_clickMap.Reset();
}

void Subtitle::DrawSelect(IGfxDevice* device) {
    // Mode -1, set when the last entry finishes, draws nothing until choices are armed again.
    if (m_selectMode != 1 && m_selectMode != 2) return;
    if (!BindTexture(device, m_choiceTexture.Get())) return;
    if (m_selectMode == 1) {
        DrawChoice(m_choices[0], 1);
        return;
    }
    // The second entry goes first when it is the chosen one.
    const bool secondFirst = m_choices[1].chosenRequest;
    DrawChoice(m_choices[secondFirst ? 1 : 0], 2);
    DrawChoice(m_choices[secondFirst ? 0 : 1], 2);
}

void Subtitle::FinishChoice(ChoiceEntry& entry) {
    entry.colour = 0;
    entry.shown = false;
    // The display ends with the last animation: the flash of the chosen entry
    // outlasts the fade-out of the other.
    for (int c = 0; c < std::max(m_selectMode, 0); ++c)
        if (m_choices[size_t(c)].shown) return;
    // At -1 the display is over: PollSelect returns -2 and DrawSelect draws nothing.
    m_selectMode = -1;
}

void Subtitle::DrawChoice(ChoiceEntry& entry, int count) {
    if (!entry.shown) return;
    // A flash request wins over a fade request; once an entry leaves the normal state, later
    // requests are ignored.
    if (entry.chosenRequest && entry.state == kChoiceNormal) {
        entry.state = kChoiceFlash;
        entry.chosenRequest = false;
    } else if (entry.fadeRequest && entry.state == kChoiceNormal) {
        entry.state = kChoiceFading;
        entry.fadeRequest = false;
    }

    const SubtitleLayout& l = m_layout;
    const float s = l.scale;
    // Half the height of the entry's lines; for example, 3 lines at scale 1.2 give 3 * 48 * 1.2 /
    // 2 = 86.4.
    const float half = float(entry.lineCount) * float(kRowHeight) * s / 2.0f;
    float baseY;
    if (DX9GraphicBase::GetDisplayType() == 1) {
        // Display type 1 takes no verticalOffset here; the other types add it, and Japanese adds a
        // further 24.
        baseY = !m_english ? -12.0f * s : EnglishStacked() ? entry.y - half : -268.0f * s - half;
    } else {
        baseY = !m_english         ? l.verticalOffset + 24.0f
                : EnglishStacked() ? entry.y + l.verticalOffset - half
                                   : -268.0f * s + l.verticalOffset - half;
    }

    // Ticks are counted unsigned from the animStart set by FadeOutSelect.
    const uint32_t d = m_clock - entry.animStart;
    uint32_t colour = entry.colour;
    if (entry.state == kChoiceFading) {
        if (d >= kTickRate) return FinishChoice(entry);
        // Alpha falls as d grows: at d = 12 it is 255 - 127 = 128, which gives 0x80F0F0F0.
        colour = ((255u - d * 255u / kTickRate) << 24) + 0xF0F0F0u;
    } else if (entry.state == kChoiceFlash) {
        if (d >= 2 * kTickRate) return FinishChoice(entry);
        // The entry is lit in the highlight colour for 24 ticks, then that colour fades; for
        // example, d = 36 gives alpha 128.
        colour = d < kTickRate ? kHighlightColour : ((255u - (d - kTickRate) * 255u / kTickRate) << 24) + 0xFE4A1Fu;
    }

    // This uses the same test as SetChoiceText's wide lines, so the sprite width matches the
    // texture share set there.
    const float w = m_english && (m_options.selectType || count == 1) ? kWideChoiceWidth : kChoiceWidth;
    for (int k = 0; k < entry.lineCount; ++k) {
        ISprite* sprite = entry.sprites[size_t(k)].Get();
        if (!sprite) continue;
        sprite->SetColor(colour);
        // x is the line's offset around the entry's x, and y steps down 48 * scale per line from
        // the choice top plus baseY.
        sprite->SetRect(entry.offsets[size_t(k)] * s + entry.x, float(k * kRowHeight) * s + kChoiceTop * s + baseY,
                        w * s, float(kRowHeight) * s, 1.0f);
        sprite->Draw();
    }
}

}  // namespace FILMOBJ
