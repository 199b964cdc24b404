/*
 * Tracks one script choice: Arm stores its frames and texts and holds "[Next]" back until
 * SetSelectResult or TakePick stores a pick. In script-list mode the host's read flags let
 * ChooseReadSelect keep the pick or replace it, with columns 0 to 2 standing for picks -1 to 1.
 */
#include "GameEngine/film/message/ChoiceState.h"

#include <cstdlib>

#include "GameEngine/film/message/IChoiceHost.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Clock.h"

namespace FILM {

void ChoiceState::Arm(IChoiceHost* host, uint32_t start, uint32_t end, std::u16string_view first,
                      std::u16string_view second) {
    m_count = 0;
    m_start = start;
    m_end = end;
    m_first = first;
    m_second.clear();
    m_count = 1;
    if (second != u"NULL" && second != u"null") {
        m_second = second;
        m_count = 2;
    }
    m_nextAllowed = 0;
    if (!host) return;
    host->SetSelectPending(1);
    host->SetSelectShowing(1);
    if (host->GetScriptListMode()) host->SelectReadCheck();
}

void ChoiceState::SetSelectResult(IChoiceHost* host, int pick) {
    m_pick = pick;
    m_nextAllowed = 1;
    if (host) host->SetSelectShowing(0);
}

void ChoiceState::TakePick(IChoiceHost* host, IEngine* engine, int pick) {
    SetSelectResult(host, pick);
    if (engine) SetFeeling(engine, 1);
}

int ChoiceState::IsSelectDone(IChoiceHost* host) const {
    return host && host->GetScriptListMode() ? m_nextAllowed : 0;
}

int ChoiceState::ChooseReadSelect(IChoiceHost* host, int pick) const {
    if (!host) return kNoPickYet;
    // A pick of -1, 0 or 1 is kept when its column (pick + 1) is marked read.
    if (pick >= kNoChoiceTaken && pick <= 1 && host->GetSelectRead(pick + 1) != 0) return pick;
    int read[3];
    int count = 0;
    for (int column = 0; column < 3; ++column) {
        if (host->GetSelectRead(column) != 0) read[count++] = column;
    }
    if (count == 0) return kNoPickYet;
    std::srand(TimeGetTime());
    // Subtracting one turns the random read column back into a pick; for example, column 2 gives
    // pick 1.
    return read[std::rand() % count] - 1;
}

}  // namespace FILM
