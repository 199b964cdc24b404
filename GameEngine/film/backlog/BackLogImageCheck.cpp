/*
 * Walks a back-log image with a BackLogImageReader and reads each record body into a throwaway
 * record, so every bounded read runs. It answers true only when the end record is reached after
 * the magic and whole records.
 */
#include "GameEngine/film/backlog/BackLogImageCheck.h"

#include "GameEngine/film/backlog/BackLogImage.h"

namespace FILM {

bool IsWholeBackLogImage(IByteStream* stream) {
    if (!stream) return false;
    BackLogImageReader reader(stream);
    if (!reader.ReadMagic()) return false;
    for (;;) {
        int32_t type = 0;
        if (!reader.ReadType(&type)) return false;
        switch (static_cast<BackLogRecordType>(type)) {
        case BackLogRecordType::End:
            return true;
        case BackLogRecordType::ScriptChange: {
            ScriptChangeRecord record;
            if (!reader.ReadScriptChange(record)) return false;
            break;
        }
        case BackLogRecordType::RoutePoint: {
            RoutePointRecord record;
            if (!reader.ReadRoutePoint(record)) return false;
            break;
        }
        case BackLogRecordType::SelectRecord: {
            SelectRecord record;
            if (!reader.ReadSelectRecord(record)) return false;
            break;
        }
        // Message records and unknown type numbers fail the check, since records carry no length
        // that would let them be skipped.
        default:
            return false;
        }
    }
}

}  // namespace FILM
