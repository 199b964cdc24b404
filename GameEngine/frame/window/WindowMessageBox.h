#pragma once
// Message boxes over the main window: while a box is up the main window is shown
// minimised, and restored afterwards. Installed at start-up as the sink of
// ShowMessageBox.

#include "platform/core/Diagnostics.h"

class WindowMessageBoxSink : public IMessageBoxSink {
public:
    int Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) override;
};
