#pragma once
// The two-way choice a script layer opens, from its arming up to the moment the
// pick is stored. The pick then stays for the rest of the script: the route
// library reads it through the engine when it applies the choice's feelings and
// when it chooses the next script.

#include <cstdint>
#include <string>
#include <string_view>

struct IEngine;

namespace FILM {

struct IChoiceHost;

class ChoiceState {
public:
    static constexpr int kNoPickYet = -2;
    static constexpr int kNoChoiceTaken = -1;

    // Opens a choice shown from frame start to frame end (absolute frames). A
    // second text of "NULL" or "null" makes a choice of one option.
    void Arm(IChoiceHost* host, uint32_t start, uint32_t end, std::u16string_view first, std::u16string_view second);

    // Stores the pick, allows "[Next]" again and ends the choice's showing.
    void SetSelectResult(IChoiceHost* host, int pick);
    // Stores the pick, then has the route library apply the feeling changes of
    // the chosen branch (it reads the pick back through the engine).
    void TakePick(IChoiceHost* host, IEngine* engine, int pick);

    // In script-list mode: whether the pick is stored; otherwise 0.
    int IsSelectDone(IChoiceHost* host) const;
    // In script-list mode: the pick when its outcome has been read, else one of
    // the read outcomes at random (-1, 0 or 1), or kNoPickYet when none is read.
    int ChooseReadSelect(IChoiceHost* host, int pick) const;

    int GetCount() const { return m_count; }
    uint32_t GetStart() const { return m_start; }
    uint32_t GetEnd() const { return m_end; }
    const std::u16string& GetFirstText() const { return m_first; }
    const std::u16string& GetSecondText() const { return m_second; }
    int GetPick() const { return m_pick; }
    int IsNextAllowed() const { return m_nextAllowed; }

private:
    int m_count = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    std::u16string m_first;
    std::u16string m_second;
    int m_pick = kNoPickYet;
    int m_nextAllowed = 1;
};

}  // namespace FILM
