/*
 * Reads flag images out of a byte buffer and prints them as text. DumpImage wraps the bytes from
 * an offset in a MemoryStream, loads a FlagsHash from it and prints each flag through PrintFlags.
 * DumpAllImages finds every copy of the image magic and hands each position to DumpImage.
 */
#include "tools/savedump/SaveDump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "platform/core/Text.h"

namespace FILM {

namespace {

const char* TypeName(FlagType t) {
    switch (t) {
    case FlagType::Int: return "int";
    case FlagType::Float: return "float";
    case FlagType::String: return "string";
    case FlagType::Bool: return "bool";
    }
    // Reached for a value outside the four named types.
    return "?";
}

// Quotes text, escaping what would make the line ambiguous.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    // Escaping works on UTF-8 bytes. The unsigned cast below leaves bytes of 0x80 and above as
    // they are, so multi-byte characters pass through, while a byte 0x07 becomes \x07.
    for (char c : WideToUtf8(text)) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
            out += buf;
        } else out += c;
    }
    return out + "\"";
}

}  // namespace

void PrintFlags(const FlagsHash& flags, std::ostream& out) {
    flags.ForEach([&](const std::u16string& name, const FlagBase& v) {
        const FlagType type = v.GetType();
        out << Quoted(name) << '\t' << TypeName(type) << "\tattr=" << v.GetAttribute() << '\t';
        if (type == FlagType::String) out << Quoted(v.GetString());
        else out << WideToUtf8(v.GetString());
        out << '\n';
    });
}

bool DumpImage(const std::vector<uint8_t>& bytes, size_t offset, std::ostream& out) {
    // An offset equal to the size is allowed and loads from an empty stream.
    if (offset > bytes.size()) {
        out << "error: offset " << offset << " is past the end (" << bytes.size() << " bytes)\n";
        return false;
    }
    auto* stream = new MemoryStream(bytes.data() + offset, bytes.size() - offset);
    stream->AddRef();
    FlagsHash* flags = FlagsHash::Create();
    const bool ok = flags->Load(stream);
    // Printed after Load so the flag count and the bytes consumed are known; on damage they show
    // how far reading got.
    out << "image at " << offset << ": " << flags->Count() << " flags, " << stream->Position() << " bytes\n";
    PrintFlags(*flags, out);
    if (!ok) out << "error: the image is damaged or cut short after " << flags->Count() << " flags\n";
    flags->Release();
    stream->Release();
    return ok;
}

size_t DumpAllImages(const std::vector<uint8_t>& bytes, std::ostream& out) {
    size_t whole = 0;
    const uint8_t* magic = reinterpret_cast<const uint8_t*>(FlagsHash::kImageMagic);
    auto it = bytes.begin();
    while ((it = std::search(it, bytes.end(), magic, magic + 4)) != bytes.end()) {
        whole += DumpImage(bytes, static_cast<size_t>(it - bytes.begin()), out) ? 1 : 0;
        // Moving one byte on, not past the image, lets the search also find the magic where it
        // occurs inside an earlier image.
        ++it;
    }
    return whole;
}

}  // namespace FILM
