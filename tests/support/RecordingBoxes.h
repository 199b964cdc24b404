#pragma once
// A message-box sink that records what would have been shown and answers OK.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Diagnostics.h"

namespace testsupport {

class RecordingBoxes : public IMessageBoxSink {
public:
    int Show(std::u16string_view text, std::u16string_view caption, uint32_t) override {
        texts.emplace_back(text);
        captions.emplace_back(caption);
        return kIdOk;
    }
    std::vector<std::u16string> texts, captions;
};

}  // namespace testsupport
