/*
 * Encodes and decodes the slot image: four magic bytes, then records each led by a variable-length
 * type tag, with bodies of strings, floats, variable-length integers and flag images, and finally
 * an End tag. The writer refuses strings at or over the same limits the reader passes to
 * ReadString, and every method returns false at its first failed step.
 */
#include "GameEngine/film/backlog/BackLogImage.h"

namespace FILM {

bool BackLogImageWriter::WriteMagic() { return m_archive.WriteBytes(BackLogLimits::kMagic, 4); }

bool BackLogImageWriter::WriteType(BackLogRecordType type) {
    return m_archive.WriteVarInt(static_cast<int32_t>(type));
}

bool BackLogImageWriter::WriteFlags(const FlagsHash* flags) {
    // A non-null store writes its own image straight to the archive's stream.
    if (flags) return flags->Save(m_archive.Stream());
    // An entry without flags still writes a readable (empty) image.
    IFaceHolder<FlagsHash> empty;
    empty.Attach(FlagsHash::Create());
    return empty.Get()->Save(m_archive.Stream());
}

bool BackLogImageWriter::WriteScriptChangeBody(std::u16string_view name, float version, const FlagsHash* flags) {
    // Names of kScriptNameUnits units or more are refused, the limit ReadScriptChangeHead reads
    // with.
    if (name.size() >= BackLogLimits::kScriptNameUnits) return false;
    return m_archive.WriteString(name) && m_archive.WriteFloat(version) && WriteFlags(flags);
}

bool BackLogImageWriter::WriteRoutePointBody(std::u16string_view path, std::u16string_view name, int32_t sequence,
                                             const FlagsHash* flags) {
    if (path.size() >= BackLogLimits::kScriptPathUnits || name.size() >= BackLogLimits::kPointNameUnits) return false;
    return m_archive.WriteString(path) && m_archive.WriteString(name) && m_archive.WriteVarInt(sequence) &&
           WriteFlags(flags);
}

// Unlike the entry bodies, a select record writes its own type tag.
bool BackLogImageWriter::WriteSelectRecord(std::u16string_view name, int32_t pick) {
    if (name.size() >= BackLogLimits::kScriptNameUnits) return false;
    return WriteType(BackLogRecordType::SelectRecord) && m_archive.WriteString(name) && m_archive.WriteVarInt(pick);
}

bool BackLogImageWriter::WriteEnd() { return WriteType(BackLogRecordType::End); }

bool BackLogImageReader::ReadMagic() {
    uint8_t magic[4];
    if (!m_archive.ReadBytes(magic, 4)) return false;
    for (int i = 0; i < 4; ++i) {
        // Any byte unlike kMagic rejects the image.
        if (magic[i] != BackLogLimits::kMagic[i]) return false;
    }
    return true;
}

bool BackLogImageReader::ReadType(int32_t* type) { return m_archive.ReadVarInt(type); }

bool BackLogImageReader::ReadFlags(IFaceHolder<FlagsHash>& out) {
    IFaceHolder<FlagsHash> store;
    store.Attach(FlagsHash::Create());
    // Each read uses a fresh store, so no earlier flags mix in; out is left unchanged on failure.
    if (!store.Get()->Load(m_archive.Stream())) return false;
    out = std::move(store);
    return true;
}

// Reading the head alone lets BackLog check the version before any flags are read.
bool BackLogImageReader::ReadScriptChangeHead(ScriptChangeRecord& out) {
    return m_archive.ReadString(out.name, BackLogLimits::kScriptNameUnits) && m_archive.ReadFloat(&out.version);
}

// Head and flags in one call.
bool BackLogImageReader::ReadScriptChange(ScriptChangeRecord& out) {
    return ReadScriptChangeHead(out) && ReadFlags(out.flags);
}

bool BackLogImageReader::ReadRoutePoint(RoutePointRecord& out) {
    return m_archive.ReadString(out.path, BackLogLimits::kScriptPathUnits) &&
           m_archive.ReadString(out.name, BackLogLimits::kPointNameUnits) && m_archive.ReadVarInt(&out.sequence) &&
           ReadFlags(out.flags);
}

bool BackLogImageReader::ReadSelectRecord(SelectRecord& out) {
    return m_archive.ReadString(out.name, BackLogLimits::kScriptNameUnits) && m_archive.ReadVarInt(&out.pick);
}

}  // namespace FILM
