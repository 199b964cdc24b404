#include "tools/samplegame/MenuArt.h"

#include <algorithm>

#include "tools/samplegame/GameFiles.h"

namespace samplegame {

namespace {

struct Colours {
    uint32_t face, edge, text;
};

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
    int size = std::clamp(h * 11 / 20, 9, 22);
    while (size > 8 && text.Measure(label, size) > w - 6) --size;
    return size;
}

}  // namespace

Canvas MenuArt::Base(Backdrop backdrop, const std::string& heading, int panelW, int panelH, int panelY) const {
    if (panelY < 0) panelY = (450 - panelH) / 2;
    Canvas c(800, 450, 0);
    switch (backdrop) {
        case Backdrop::Screen:
            c.VerticalGradient(0, 450, 0xFF0E1630u, 0xFF2A3A66u);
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
            c.FillRect(x, y, panelW, panelH, 0xE8182440u);
            c.Frame(x, y, panelW, panelH, 2, 0xFFB8C6E8u);
            break;
        }
        case Backdrop::Clear: break;
    }
    if (!heading.empty()) {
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
    if (!label.empty()) m_text.DrawCentred(canvas, x, y, w, h, label, LabelSize(w, h, m_text, label), k.text);
}

void MenuArt::Arrow(Canvas& canvas, int x, int y, int w, int h, bool right, Look look) const {
    const Colours k = ColoursOf(look);
    canvas.Button(x, y, w, h, k.face, k.edge);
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
    files.Add("System", path, EncodePng(canvas, true));
}

}  // namespace samplegame
