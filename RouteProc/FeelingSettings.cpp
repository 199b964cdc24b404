#include "RouteProc/FeelingSettings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"
#include "RouteProc/RouteState.h"
#include "RouteProc/SettingsEntries.h"
#include "common/IEngine.h"

namespace plotweave {
namespace {

// Script entries are keyed by the path without its story folder ("01/").
std::u16string_view EntryKey(const char16_t* scriptPath) {
    std::u16string_view path = scriptPath ? scriptPath : u"";
    return path.size() > 3 ? path.substr(3) : std::u16string_view{};
}

// The file's bytes; empty when there is none.
std::string ReadWholeFile(IEngine* engine, const char16_t* path) {
    IFile* file = engine->OpenFile(path);
    if (!file) return {};
    uint64_t size = file->GetSize();
    std::string bytes;
    // Settings texts are small; anything absurdly large is not one.
    if (size > 0 && size <= (64u << 20)) {
        bytes.resize(static_cast<size_t>(size));
        uint32_t got = file->Read(bytes.data(), static_cast<uint32_t>(size));
        bytes.resize(std::min<size_t>(got, bytes.size()));
    }
    file->Release();
    return bytes;
}

// Names a file that is there but cannot be read as settings text, with what is
// wrong; what it gives is used all the same. Its entries need no lines of
// their own (all of them may stand on one), so no line is too long.
void NameUnreadableText(IEngine* engine, const char16_t* path, std::string_view bytes) {
    const SettingsTextCheck check = CheckSettingsText(bytes, 0);
    if (check.fault == SettingsTextFault::None) return;
    const bool english = engine->GetUseEnglish() != 0;
    // The engine's line takes one argument, the path; what is wrong is part of
    // the pattern (it holds no percent sign).
    const std::u16string pattern =
        english ? u"The route settings file %s cannot be read as settings text: " + DescribeSettingsTextFault(check, true) +
                      u".\n"
                : u"ルート設定ファイル「%s」を設定テキストとして読めません（" + DescribeSettingsTextFault(check, false) +
                      u"）。\n";
    engine->LogError(pattern.c_str(), path);
}

void ChangeCounter(IEngine* engine, const std::u16string& name, int64_t change) {
    if (change == 0) return;
    int64_t value = static_cast<int64_t>(engine->GetGameInt(name.c_str())) + change;
    engine->SetGameInt(name.c_str(), static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    if (name == u"001" || name == u"002") engine->SetFeelingChanged(1);
}

}  // namespace

FeelingSettings& FeelingSettings::Instance() {
    // Destroyed when the library is unloaded: the settings go with it.
    static FeelingSettings settings;
    return settings;
}

void FeelingSettings::Load(IEngine* engine) {
    if (IsLoaded() || !engine) return;
    auto loadOne = [&](std::u16string& text, const char16_t* path, const char16_t* note) {
        if (!text.empty()) return;
        const std::string bytes = ReadWholeFile(engine, path);
        text = AnsiToWide(bytes);
        if (!text.empty()) NameUnreadableText(engine, path, bytes);
        if (text.empty()) {
            // Without it the story's feelings and thresholds do nothing: say so.
            engine->LogError(engine->GetUseEnglish()
                                 ? u"The route settings file %s is missing or empty: the story's feelings and thresholds "
                                   u"are not applied.\n"
                                 : u"ルート設定ファイル「%s」がないか空です。好感度としきい値は反映されません。\n",
                             path);
            return;
        }
        for (const auto& name : ReadResetNames(text)) AddResetName(m_resetList, name);
        DebugPrintf(u"%s\n", note);
    };
    loadOne(m_feelingText, u"Ini/FeelingScript.ini", u"Ini/FeelingScript.ini\u8aad\u8fbc\u307f");
    loadOne(m_thresholdText, u"Ini/StanderdScript.ini", u"Ini/StanderdScript.ini\u8aad\u8fbc\u307f");
}

void FeelingSettings::Unload() {
    m_feelingText.clear();
    m_thresholdText.clear();
    m_resetList.clear();
}

void FeelingSettings::SetTexts(std::u16string feeling, std::u16string threshold) {
    Unload();
    m_feelingText = std::move(feeling);
    m_thresholdText = std::move(threshold);
    for (const auto& name : ReadResetNames(m_feelingText)) AddResetName(m_resetList, name);
    for (const auto& name : ReadResetNames(m_thresholdText)) AddResetName(m_resetList, name);
}

void FeelingSettings::ZeroReset(IEngine* engine) const {
    for (const auto& name : m_resetList) engine->SetGameInt(name.c_str(), 0);
    ResetRoute(engine);
}

void FeelingSettings::ApplyFeelingScript(IEngine* engine, const char16_t* scriptPath, bool apply) const {
    auto at = FindEntry(m_feelingText, EntryKey(scriptPath));
    if (!at) return;
    for (const FlagChange& c : ReadPairs(m_feelingText, *at, 2)) {
        if (apply) AddFeeling(engine, c.name, c.amount);
        else SubFeeling(engine, c.name, c.amount);
    }
}

bool FeelingSettings::CheckStanderdScript(IEngine* engine, const char16_t* scriptPath) const {
    auto at = FindEntry(m_thresholdText, EntryKey(scriptPath));
    if (!at) return false;
    auto pairs = ReadPairs(m_thresholdText, *at, 1);
    if (pairs.empty()) return false;
    return engine->GetGameInt(pairs[0].name.c_str()) > pairs[0].amount;
}

void AddFeeling(IEngine* engine, const std::u16string& name, int change) { ChangeCounter(engine, name, change); }

void SubFeeling(IEngine* engine, const std::u16string& name, int change) {
    ChangeCounter(engine, name, -static_cast<int64_t>(change));
}

}  // namespace plotweave
