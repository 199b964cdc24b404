#pragma once
// The back-log image: the whole content of a save slot file.
//
//   "SLog"                         4 raw bytes
//   records, each a VarInt type and its body:
//     1 script change  String name (< 1024 units), 4 raw bytes of the version
//                      float, flag image
//     3 route point    String script path (< 1024 units), String route-point
//                      name (< 64 units), VarInt sequence, flag image
//     4 select record  String script name (< 1024 units), VarInt pick
//   VarInt 0           the end
//
// Type 2 (a message line) is never written. Readers take the records in any
// order and number; every read is bounded, so any bytes fail cleanly.

#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/ByteStream.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "common/IFaceHolder.h"

namespace FILM {

enum class BackLogRecordType : int32_t {
    End = 0,
    ScriptChange = 1,
    Message = 2,
    RoutePoint = 3,
    SelectRecord = 4,
};

struct BackLogLimits {
    static constexpr uint8_t kMagic[4] = {'S', 'L', 'o', 'g'};
    // A string read back must be shorter than these.
    static constexpr uint32_t kScriptNameUnits = 1024;
    static constexpr uint32_t kScriptPathUnits = 1024;
    static constexpr uint32_t kPointNameUnits = 64;
};

struct ScriptChangeRecord {
    std::u16string name;
    float version = 0.0f;
    IFaceHolder<FlagsHash> flags;
};

struct RoutePointRecord {
    std::u16string path;
    std::u16string name;
    int32_t sequence = 0;
    IFaceHolder<FlagsHash> flags;
};

struct SelectRecord {
    std::u16string name;
    int32_t pick = 0;
};

// Writes the parts of an image. Each call is false on the first failed write.
class BackLogImageWriter {
public:
    explicit BackLogImageWriter(IByteStream* stream) : m_archive(stream) {}

    bool WriteMagic();
    bool WriteType(BackLogRecordType type);
    // Bodies without their type. A string too long to be read back fails the
    // write, so that a saved image always loads again.
    bool WriteScriptChangeBody(std::u16string_view name, float version, const FlagsHash* flags);
    bool WriteRoutePointBody(std::u16string_view path, std::u16string_view name, int32_t sequence,
                             const FlagsHash* flags);
    bool WriteSelectRecord(std::u16string_view name, int32_t pick);  // type and body
    bool WriteEnd();

private:
    bool WriteFlags(const FlagsHash* flags);

    BinaryArchive m_archive;
};

// Reads the parts of an image from a stream of any bytes.
class BackLogImageReader {
public:
    explicit BackLogImageReader(IByteStream* stream) : m_archive(stream) {}

    // False on a short read or bytes other than "SLog".
    bool ReadMagic();
    bool ReadType(int32_t* type);
    // Bodies of the record types; each flag image goes into a new store.
    bool ReadScriptChange(ScriptChangeRecord& out);
    // The name and version only, for readers that decide before the flags.
    bool ReadScriptChangeHead(ScriptChangeRecord& out);
    bool ReadFlags(IFaceHolder<FlagsHash>& out);
    bool ReadRoutePoint(RoutePointRecord& out);
    bool ReadSelectRecord(SelectRecord& out);

private:
    BinaryArchive m_archive;
};

}  // namespace FILM
