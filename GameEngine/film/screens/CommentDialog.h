#pragma once
// The save-comment dialog. The engine thread, inside the save screen, asks for
// it and waits in a send to the main window; the main window runs the modal
// dialog and hands the typed text to the menu library (CommentSet). OK hands
// the text over (at most 120 bytes of system code-page text, as the Japanese
// prompt's 60 double-byte characters); cancel and the close box hand nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "GameEngine/film/screens/CommentPanel.h"
#include "platform/core/Sync.h"

namespace FILM {

// The texts of the dialog in one language.
struct CommentDialogTexts {
    int resource;
    std::u16string_view caption;
    std::u16string_view prompt;
    std::u16string_view ok;
    std::u16string_view cancel;
};
const CommentDialogTexts& JapaneseCommentDialog();  // resource 115
const CommentDialogTexts& EnglishCommentDialog();   // resource 119

// Who shows the dialog and collects the typed text (main thread, modal).
class ICommentInput {
public:
    virtual ~ICommentInput() = default;
    // True when closed with OK (*typed holds the text), false for cancel, the
    // close box, or a dialog that could not be shown.
    virtual bool Run(const CommentDialogTexts& texts, const std::u16string& initial, std::u16string* typed) = 0;
};

// The dialog on the main window's own message loop: characters edit the text
// (backspace deletes), Enter is OK, Esc and the close box cancel; where the
// window system delivers key presses only, letters, digits and space type as
// on a plain keyboard. A moved window repaints the game picture behind it.
class MessageLoopCommentInput final : public ICommentInput {
public:
    bool Run(const CommentDialogTexts& texts, const std::u16string& initial, std::u16string* typed) override;
    // The panel drawn over the game while the dialog is open.
    CommentPanel& Panel() { return m_panel; }

private:
    void Show(const CommentDialogTexts& texts, const std::u16string& text);

    CommentPanel m_panel;
    bool m_panelShown = false;
};

class CommentDialog {
public:
    // Longest comment taken from the edit box, in bytes of system code-page text.
    static constexpr size_t kMaxCommentBytes = 120;
    // The UTF-16 buffer it is converted into, with its terminator.
    static constexpr size_t kCommentUnits = 260;

    static CommentDialog& Instance();

    // Installs the runner of the main window (the window's WM_USER) and the
    // input; null input restores the message-loop dialog.
    void Install(ICommentInput* input);
    void Uninstall();
    void SetEnglish(bool english) { m_english = english; }
    // The glyphs of the dialog's picture (the engine's font) and their size.
    void SetGlyphDrawer(CommentPanel::GlyphDrawer drawer, int width, int height) {
        m_loopInput.Panel().SetGlyphDrawer(std::move(drawer));
        m_loopInput.Panel().SetGlyphSize(width, height);
    }

    // Engine thread: keeps the old comment, asks the main window and waits until
    // the dialog has closed. 1 once it has.
    int Open(std::u16string_view oldComment);
    // Main thread: runs the dialog once (what the window's WM_USER does).
    void RunOnMainThread();
    std::u16string GetKeptComment() const;

    // The comment handed over for a typed text: cut to 120 code-page bytes
    // (never inside a double-byte character) and converted back.
    static std::u16string LimitComment(std::u16string_view typed);

private:
    mutable CriticalSection m_lock;
    std::u16string m_kept;
    bool m_english = false;
    ICommentInput* m_input = nullptr;
    MessageLoopCommentInput m_loopInput;
};

}  // namespace FILM
