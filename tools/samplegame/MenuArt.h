#pragma once
// The look of the sample's menus: backgrounds of the 800 x 450 content area,
// button faces in their looks (normal on the base picture; highlighted, in
// force, pressed or unavailable on the chip picture), and the PNG output.

#include <cstdint>
#include <string>

#include "tools/samplegame/Canvas.h"
#include "tools/samplegame/TextPainter.h"

namespace samplegame {

class GameFiles;

enum class Backdrop {
    Screen,   // an opaque screen of its own, with a heading
    Overlay,  // a dark veil over the game, with a heading
    Popup,    // clear around a framed panel in the middle
    Clear,    // nothing but what is drawn on it
};

enum class Look {
    Normal,    // as the base picture shows an item
    Hover,     // highlighted under the cursor
    State,     // the setting in force
    Pressed,   // highlighted while in force
    Disabled,  // not available
    Text,      // a caption: only the label, no face
};

class MenuArt {
public:
    explicit MenuArt(const TextPainter& text) : m_text(text) {}

    const TextPainter& Text() const { return m_text; }

    // An 800 x 450 base picture; Popup frames a panel of the given size,
    // centred across and with its top at panelY (centred when negative).
    Canvas Base(Backdrop backdrop, const std::string& heading, int panelW = 480, int panelH = 260,
                int panelY = -1) const;
    // A chip picture (transparent) of the given size.
    Canvas Chip(int width, int height) const { return Canvas(width, height, 0); }

    // A button face with its label, sized to the rectangle. A label of arrow
    // marks ("<<", ">", ">>|", "^^", "v" and the like) is drawn as arrows.
    void Face(Canvas& canvas, int x, int y, int w, int h, const std::string& label, Look look) const;
    // A small arrow face (left or right pointing) for level and page steps.
    void Arrow(Canvas& canvas, int x, int y, int w, int h, bool right, Look look) const;
    // Writes a line of text centred in a rectangle.
    void Caption(Canvas& canvas, int x, int y, int w, int h, const std::string& text, int size,
                 uint32_t argb = 0xFFF2F4FF) const;

private:
    const TextPainter& m_text;
};

// Adds the picture as "System/<path>" (RGBA).
void AddSystemPng(GameFiles& files, const std::string& path, const Canvas& canvas);

}  // namespace samplegame
