/*
 * Minimises the main window around a modal box that has no owner, and restores it afterwards only
 * when a main window existed.
 */
#include "GameEngine/frame/window/WindowMessageBox.h"

#include "GameEngine/frame/window/MainWindow.h"

int WindowMessageBoxSink::Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) {
    bool hadWindow = ShowMainWindow(wnd::SW_SHOWMINIMIZED) || GetMainWindow();
    int answer = wnd::MessageBox(nullptr, std::u16string(text), std::u16string(caption), flags);
    if (hadWindow) ShowMainWindow(wnd::SW_RESTORE);
    return answer;
}
