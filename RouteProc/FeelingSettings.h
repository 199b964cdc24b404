#pragma once
// The feeling and threshold settings of the story: "Ini/FeelingScript.ini"
// (feeling changes per script) and "Ini/StanderdScript.ini" (one threshold per
// script), read once per process through the engine, and the counters a new
// game resets.

#include <string>
#include <vector>

struct IEngine;

namespace plotweave {

class FeelingSettings {
public:
    // The process-wide settings.
    static FeelingSettings& Instance();

    // Reads whichever of the two files is not loaded yet; a missing or empty
    // file is tried again at the next call.
    void Load(IEngine* engine);
    // Back to the not-loaded state (process detach).
    void Unload();
    bool IsLoaded() const { return !m_feelingText.empty() && !m_thresholdText.empty(); }

    // Every listed counter := 0, then "ROUTE" and "SCENE" := 0.
    void ZeroReset(IEngine* engine) const;
    // Adds (apply) or subtracts the two changes listed for the script.
    void ApplyFeelingScript(IEngine* engine, const char16_t* scriptPath, bool apply) const;
    // Whether the script's counter lies above its threshold; false without an entry.
    bool CheckStanderdScript(IEngine* engine, const char16_t* scriptPath) const;

    const std::vector<std::u16string>& ResetList() const { return m_resetList; }

    // Texts set directly (tests and tools); the reset names are collected as on load.
    void SetTexts(std::u16string feeling, std::u16string threshold);

private:
    std::u16string m_feelingText;
    std::u16string m_thresholdText;
    std::vector<std::u16string> m_resetList;
};

// One change of a counter, saturating; "001" and "002" notify the engine.
void AddFeeling(IEngine* engine, const std::u16string& name, int change);
void SubFeeling(IEngine* engine, const std::u16string& name, int change);

}  // namespace plotweave
