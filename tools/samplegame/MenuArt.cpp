/*
 * Paints menu pictures on 800 x 450 canvases. Base draws one of four backdrops with an optional
 * heading. Face and Arrow draw rounded buttons in the colours of a Look, with a centred label, the
 * picture of arrow marks, or a single arrow on top. Caption draws shadowed text through the member
 * text painter, and AddSystemPng stores a canvas as an RGBA PNG in the "System" pack.
 */
#include "tools/samplegame/MenuArt.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tools/samplegame/GameFiles.h"

namespace samplegame {

namespace {

struct Colours {
    uint32_t face, edge, text;
};

// Look::Text gives a transparent face and edge with only a text colour, and Face draws no button
// for it.
Colours ColoursOf(Look look) {
    switch (look) {
        case Look::Normal: return {0xC8243453u, 0xFF7A8DB5u, 0xFFE6EBFFu};
        case Look::Hover: return {0xF0466AA8u, 0xFFF0F4FFu, 0xFFFFFFFFu};
        case Look::State: return {0xF0A4722Au, 0xFFFFE2A0u, 0xFFFFF6E0u};
        case Look::Pressed: return {0xFFD69A3Cu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        case Look::Disabled: return {0xFF383A40u, 0xFF5A5C64u, 0xFF8A8C94u};  // covers the face below
        case Look::Text: break;
    }
    return {0, 0, 0xFFF2F4FFu};
}

int LabelSize(int w, int h, const TextPainter& text, const std::string& label) {
    // Starts at 55% of the height, clamped to 9..22, and shrinks by one until the label fits
    // within w - 6 or reaches 8. For example, h 30 starts at 16.
    int size = std::clamp(h * 11 / 20, 9, 22);
    while (size > 8 && text.Measure(label, size) > w - 6) --size;
    return size;
}

// A label made of one to three arrow marks of one direction ("<", ">", "^"
// or "v"), optionally ending in a bar ("|"): the picture of those arrows,
// which the face shows instead of the characters.
struct ArrowLabel {
    char direction = 0;
    int count = 0;
    bool bar = false;
};

// Accepts labels such as ">>" or "<|", and rejects "|", "><" and ">>>>"; on rejection out is left
// untouched.
bool ParseArrowLabel(const std::string& label, ArrowLabel* out) {
    if (label.empty() || std::string("<>^v").find(label[0]) == std::string::npos) return false;
    ArrowLabel a;
    a.direction = label[0];
    size_t i = 0;
    while (i < label.size() && label[i] == a.direction) ++i, ++a.count;
    if (i < label.size() && label[i] == '|') a.bar = true, ++i;
    if (i != label.size() || a.count > 3) return false;
    *out = a;
    return true;
}

// Draws the arrows centred in the rectangle: solid triangles touching one
// another along their direction, and the bar across the way they point.
void DrawArrows(Canvas& canvas, int x, int y, int w, int h, const ArrowLabel& a, uint32_t argb) {
    const bool across = a.direction == '<' || a.direction == '>';
    const int along = across ? w : h, side = across ? h : w;
    // For a 60 x 30 rectangle and ">>", half is min(8, 60 / 6 = 10) = 8, depth 10 and length 20,
    // so the marks start 10 left of the middle.
    const int half = std::max(3, std::min(side * 2 / 7, along / (2 * a.count + 2)));  // half the base
    const int depth = half * 5 / 4;                                                   // base to point
    const int barWidth = a.bar ? std::max(2, half / 3) : 0, barGap = a.bar ? 1 : 0;
    const int length = a.count * depth + barGap + barWidth;
    const bool forward = a.direction == '>' || a.direction == 'v';
    // Positions along the direction of travel, from the rectangle's middle.
    const int start = -length / 2;
    auto point = [&](int t, int s) {  // t along the way of pointing, s across it
        // Negating t for '<' and '^' mirrors the same layout, so one set of offsets serves all
        // four directions.
        const int u = forward ? t : -t;
        return across ? std::pair<int, int>{x + w / 2 + u, y + h / 2 + s} : std::pair<int, int>{x + w / 2 + s, y + h / 2 + u};
    };
    for (int k = 0; k < a.count; ++k) {
        const int t0 = start + k * depth;
        const auto p0 = point(t0, -half), p1 = point(t0, half), p2 = point(t0 + depth, 0);
        canvas.Triangle(p0.first, p0.second, p1.first, p1.second, p2.first, p2.second, argb);
    }
    if (a.bar) {
        const auto p0 = point(start + a.count * depth + barGap, -half);
        const auto p1 = point(start + a.count * depth + barGap + barWidth, half);
        // FillRect needs a positive width and height, so the two corners are ordered with min and
        // abs.
        canvas.FillRect(std::min(p0.first, p1.first), std::min(p0.second, p1.second), std::abs(p1.first - p0.first),
                        std::abs(p1.second - p0.second), argb);
    }
}

}  // namespace

Canvas MenuArt::Base(Backdrop backdrop, const std::string& heading, int panelW, int panelH, int panelY) const {
    // A negative panelY centres the panel vertically.
    if (panelY < 0) panelY = (450 - panelH) / 2;
    Canvas c(800, 450, 0);
    switch (backdrop) {
        case Backdrop::Screen:
            c.VerticalGradient(0, 450, 0xFF0E1630u, 0xFF2A3A66u);
            // Sixty fixed points are spread across the top 300 rows, the same on every run.
            for (int i = 0; i < 60; ++i) c.Blend((i * 379) % 800, (i * 131) % 300, 0xA0FFFFFFu);  // stars
            c.FillRect(0, 0, 800, 48, 0x60000000u);
            c.FillRect(0, 48, 800, 2, 0x80A0B4E0u);
            break;
        case Backdrop::Overlay:
            c.Fill(0xC00A0F1Eu);
            c.FillRect(0, 48, 800, 2, 0x80A0B4E0u);
            break;
        case Backdrop::Popup: {
            c.Fill(0x50000000u);
            const int x = (800 - panelW) / 2, y = panelY;
            // Opaque: nothing of the screen below shows through the panel.
            c.FillRect(x, y, panelW, panelH, 0xFF182440u);
            c.Frame(x, y, panelW, panelH, 2, 0xFFB8C6E8u);
            break;
        }
        case Backdrop::Clear: break;
    }
    if (!heading.empty()) {
        // A popup's heading sits inside the panel, 40 rows below its top; other backdrops put it
        // in the top band.
        if (backdrop == Backdrop::Popup)
            Caption(c, 0, panelY + 40, 800, 40, heading, 24);
        else
            Caption(c, 220, 6, 360, 40, heading, 26);
    }
    return c;
}

void MenuArt::Face(Canvas& canvas, int x, int y, int w, int h, const std::string& label, Look look) const {
    const Colours k = ColoursOf(look);
    if (look != Look::Text) canvas.Button(x, y, w, h, k.face, k.edge);
    ArrowLabel arrows;
    if (ParseArrowLabel(label, &arrows))
        DrawArrows(canvas, x, y, w, h, arrows, k.text);
    else if (!label.empty())
        m_text.DrawCentred(canvas, x, y, w, h, label, LabelSize(w, h, m_text, label), k.text);
}

void MenuArt::Arrow(Canvas& canvas, int x, int y, int w, int h, bool right, Look look) const {
    const Colours k = ColoursOf(look);
    canvas.Button(x, y, w, h, k.face, k.edge);
    // The arrow's size is a third of the shorter side, at least 3, and its point faces right or
    // left.
    const int cx = x + w / 2, cy = y + h / 2, s = std::max(3, std::min(w, h) / 3);
    if (right)
        canvas.Triangle(cx - s / 2, cy - s, cx - s / 2, cy + s, cx + s, cy, k.text);
    else
        canvas.Triangle(cx + s / 2, cy - s, cx + s / 2, cy + s, cx - s, cy, k.text);
}

void MenuArt::Caption(Canvas& canvas, int x, int y, int w, int h, const std::string& text, int size,
                      uint32_t argb) const {
    m_text.DrawShadowed(canvas, x, y, w, h, text, size, argb);
}

void AddSystemPng(GameFiles& files, const std::string& path, const Canvas& canvas) {
    // Menu pictures are always encoded with their alpha.
    files.Add("System", path, EncodePng(canvas, true));
}

}  // namespace samplegame
