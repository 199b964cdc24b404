#pragma once
// The text screens' stand-in engine with what the replay gallery also reads:
// the result of the last choice, the play list it is given, and the replay
// and list modes.

#include <string>
#include <vector>

#include "tests/menu/textfake/TextEngine.h"

namespace menutest {

class GalleryEngine : public TextEngine {
public:
    int selectResult = -1;
    std::vector<std::u16string> scriptList;
    std::vector<int> listModes, replayModes;
    int replayMode = 0;

    void Unlock(const char16_t* flag) { systemBools[flag] = 1; }

    int GetSelectResult() override { return selectResult; }
    int AddScriptList(const char16_t* script) override {
        scriptList.push_back(script);
        return 1;
    }
    void SetScriptListMode(int on) override { listModes.push_back(on); }
    void SetReplayMode(int on) override {
        replayModes.push_back(on);
        replayMode = on;
    }
    int GetReplayMode() override { return replayMode; }
};

}  // namespace menutest
