// The mode driver's settings files survive any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameEngine/film/modes/StartSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FILM::StartSettings start = FILM::StartSettings::Parse(bytes);
    FILM::EndingList list = FILM::EndingList::Parse(bytes);
    (void)start;
    for (int i = -2; i < list.endingMax + 2; ++i) (void)list.EndingPicture(i);
    return 0;
}
