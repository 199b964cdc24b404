// The mode driver's settings files survive any bytes, and so does the check
// that names one that is not settings text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "GameEngine/film/modes/StartSettings.h"
#include "platform/core/TextCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FILM::StartSettings start = FILM::StartSettings::Parse(bytes);
    FILM::EndingList list = FILM::EndingList::Parse(bytes);
    (void)start;
    const SettingsTextCheck check = CheckSettingsText(bytes, 64);
    if (check.line > 1 + size_t(std::count(bytes.begin(), bytes.end(), '\n'))) std::abort();
    if ((check.fault == SettingsTextFault::None) != DescribeSettingsTextFault(check, false).empty()) std::abort();
    for (int i = -2; i < list.endingMax + 2; ++i) (void)list.EndingPicture(i);
    return 0;
}
