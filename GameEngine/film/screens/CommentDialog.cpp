/*
 * Runs the save-comment dialog on the main thread and hands the result to the menu library.
 * CommentDialog::Open, on the engine thread, stores the old comment and sends WM_USER to the main
 * window. The window's runner calls RunOnMainThread, which uses the installed ICommentInput or,
 * when none is installed, the built-in MessageLoopCommentInput. MessageLoopCommentInput pumps the
 * window's messages itself, edits the text and redraws a CommentPanel over the game on every
 * change. m_lock guards the kept comment and the input pointer, because the engine thread and the
 * main thread both reach them.
 */
#include "GameEngine/film/screens/CommentDialog.h"

#include "GameEngine/film/screens/MenuLibrary.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "platform/core/Text.h"
#include "platform/window/MessageCodes.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"

namespace FILM {

namespace {
constexpr char16_t kEnter = u'\r';
constexpr char16_t kEscape = 0x1B;
constexpr char16_t kBackspace = 0x08;
}  // namespace

const CommentDialogTexts& JapaneseCommentDialog() {
    static const CommentDialogTexts texts{115, u"コメント入力", u"コメント入力（６０文字以内）", u"OK", u"キャンセル"};
    return texts;
}

const CommentDialogTexts& EnglishCommentDialog() {
    static const CommentDialogTexts texts{119, u"Enter comment", u"Insert comments (120 characters or less)", u"OK",
                                          u"Cancel"};
    return texts;
}

namespace {

// The character a key press types where the window system delivers key presses
// only (letters, digits, space and the editing keys); 0 for other keys.
char16_t CharacterOfKey(uint32_t vk) {
    // The high bit of GetKeyState means Shift is held now, so a shifted letter gives the capital
    // and an unshifted one the small letter.
    const bool shift = (wnd::GetKeyState(wnd::VK_SHIFT) & 0x8000) != 0;
    if (vk >= 'A' && vk <= 'Z') return shift ? char16_t(vk) : char16_t(vk - 'A' + 'a');
    // Shifted digits give 0, so the symbols on the digit keys are never typed here.
    if (vk >= '0' && vk <= '9' && !shift) return char16_t(vk);
    switch (vk) {
    case wnd::VK_SPACE: return u' ';
    case wnd::VK_RETURN: return kEnter;
    case wnd::VK_ESCAPE: return kEscape;
    case wnd::VK_BACK: return kBackspace;
    case wnd::VK_OEM_PERIOD: return shift ? 0 : u'.';
    case wnd::VK_OEM_COMMA: return shift ? 0 : u',';
    case wnd::VK_OEM_MINUS: return shift ? u'_' : u'-';
    default: return 0;
    }
}

// One typed character applied to the text; true once the dialog closes (*ok
// tells how).
bool Edit(std::u16string* text, char16_t c, bool* ok) {
    if (c == kEnter || c == kEscape) {
        *ok = c == kEnter;
        return true;
    }
    // Backspace removes the last code unit. If what is left then ends in a high surrogate, that
    // unit goes too, so deleting after a pair leaves no lone half.
    if (c == kBackspace) {
        if (!text->empty()) text->pop_back();
        // A surrogate pair goes as a whole.
        if (!text->empty() && text->back() >= 0xD800 && text->back() <= 0xDBFF) text->pop_back();
    } else if (c >= 0x20) {
        text->push_back(c);
    }
    return false;
}

}  // namespace

void MessageLoopCommentInput::Show(const CommentDialogTexts& texts, const std::u16string& text) {
    // Without a graphics device, or when the panel cannot be built, the dialog still takes input
    // but nothing is drawn.
    if (!DX9GraphicBase::IsInitialized()) return;
    if (!m_panel.Update(std::u16string(texts.prompt), text)) return;
    // The panel is registered only once per dialog, so later redraws just rebuild its picture.
    if (!m_panelShown) DX9GraphicBase::RegisterModule(&m_panel, CommentPanel::kDrawKey);
    m_panelShown = true;
    DX9GraphicBase::RenderFrame();
}

bool MessageLoopCommentInput::Run(const CommentDialogTexts& texts, const std::u16string& initial,
                                  std::u16string* typed) {
    std::u16string text = initial;
    Show(texts, text);
    // The destructor runs on every return path, including quit and close. It unregisters the panel
    // and frees its picture, so nothing of the dialog outlives Run.
    struct Hide {
        MessageLoopCommentInput& input;
        ~Hide() {
            if (input.m_panelShown) DX9GraphicBase::UnregisterModule(&input.m_panel);
            input.m_panelShown = false;
            input.m_panel.Discard();
        }
    } hide{*this};
    wnd::Msg msg;
    bool ok = false;
    for (;;) {
        // Kept so that the picture is rebuilt and a frame rendered only when a message actually
        // changed the text.
        const std::u16string before = text;
        // GetMessage gives 0 for WM_QUIT and a negative value on error; either one ends the dialog
        // as a cancel.
        if (wnd::GetMessage(&msg) <= 0) {
            // The quit message belongs to the main loop: leave it for the pump.
            if (msg.message == wnd::WM_QUIT) wnd::PostQuitMessage(int(msg.wParam));
            return false;
        }
        bool closed = false;
        switch (msg.message) {
        case wnd::WM_CHAR:
            closed = Edit(&text, static_cast<char16_t>(msg.wParam), &ok);
            break;
        case wnd::WM_KEYDOWN:
        case wnd::WM_SYSKEYDOWN:
            // Keys belong to the dialog while it is open: no accelerator runs.
            if (char16_t c = CharacterOfKey(static_cast<uint32_t>(msg.wParam))) closed = Edit(&text, c, &ok);
            break;
        case wnd::WM_CLOSE:
            // The close box cancels the dialog without being dispatched, so the window itself
            // stays open.
            return false;
        case wnd::WM_MOVE:
            DX9GraphicBase::RenderFrame();
            break;
        case wnd::WM_MOUSEMOVE:
            InputMouse::WakeCursor();
            break;
        default:
            wnd::DispatchMessage(&msg);
            break;
        }
        if (closed) {
            if (ok) *typed = text;
            return ok;
        }
        if (text != before) Show(texts, text);
    }
}

CommentDialog& CommentDialog::Instance() {
    static CommentDialog dialog;
    return dialog;
}

// The pointer is swapped under the lock because RunOnMainThread reads it on the main thread. The
// runner is set afterwards, outside the lock.
void CommentDialog::Install(ICommentInput* input) {
    {
        CriticalSectionLock lock(m_lock);
        m_input = input;
    }
    SetCommentDialogRunner([this] { RunOnMainThread(); });
}

void CommentDialog::Uninstall() {
    // The runner is cleared first, so no new run can start with an input that is about to be
    // dropped.
    SetCommentDialogRunner(nullptr);
    CriticalSectionLock lock(m_lock);
    m_input = nullptr;
}

int CommentDialog::Open(std::u16string_view oldComment) {
    {
        CriticalSectionLock lock(m_lock);
        m_kept.assign(oldComment);
    }
    // The old comment must be stored before this send, because the dialog reads it back as its
    // initial text.
    SendToMainWindow(wnd::WM_USER, 0, 0);
    return 1;
}

std::u16string CommentDialog::GetKeptComment() const {
    CriticalSectionLock lock(m_lock);
    return m_kept;
}

// Example: 70 double-byte characters make 140 code-page bytes. These are cut to 120 bytes, which
// is 60 characters, and then to at most 259 UTF-16 units, leaving room for the terminator.
std::u16string CommentDialog::LimitComment(std::u16string_view typed) {
    const std::string bytes = WideToAnsi(typed);
    const std::u16string wide = AnsiToWide(TruncateAnsi(bytes, kMaxCommentBytes));
    return std::u16string(TruncateWide(wide, kCommentUnits - 1));
}

void CommentDialog::RunOnMainThread() {
    ICommentInput* input;
    bool english;
    {
        CriticalSectionLock lock(m_lock);
        input = m_input ? m_input : &m_loopInput;
        english = m_english;
    }
    std::u16string typed;
    const CommentDialogTexts& texts = english ? EnglishCommentDialog() : JapaneseCommentDialog();
    // Cancel, the close box or a quit return here, so the menu library keeps its previous comment.
    if (!input->Run(texts, GetKeptComment(), &typed)) return;
    const std::u16string comment = LimitComment(typed);
    MenuLib().commentSet(comment.c_str());
}

}  // namespace FILM
