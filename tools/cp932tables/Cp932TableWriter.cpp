// Writes the CP932 <-> UTF-16 tables of platform/core/Cp932Tables.h as a C++
// source file, from the build machine's iconv.
//
//   cp932_tables <output.cpp>
#include <iconv.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Cp932Tables.h"
#include "platform/core/Text.h"

namespace {

using cp932::IsTrailByte;
using cp932::kNone;

// Converts `len` bytes with an open descriptor; false when the input is
// rejected. `outLen` receives the bytes written.
bool ConvertOne(iconv_t cd, const char* in, size_t len, char* out, size_t outCap, size_t* outLen) {
    // Resets the descriptor's shift state so that an earlier conversion cannot change how this
    // input is read.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in);
    size_t il = len;
    char* op = out;
    size_t ol = outCap;
    // A leftover input count means part of the input was not converted, which is treated as a
    // rejection too.
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
    *outLen = outCap - ol;
    return true;
}

std::unique_ptr<cp932::Tables> BuildTables() {
    auto t = std::make_unique<cp932::Tables>();
    // kNone marks every code that no converted character fills; rev stays 0 until noteReverse
    // records a code for it.
    t->single.fill(kNone);
    for (auto& row : t->dbl) row.fill(kNone);
    t->rev.fill(0);

    iconv_t toU = iconv_open("UTF-32LE", "CP932");
    iconv_t fromU = iconv_open("CP932", "UTF-32LE");
    // If either direction cannot be opened, both tables fall back to an identity mapping of bytes
    // 0x00 to 0x7F.
    if (toU == reinterpret_cast<iconv_t>(-1) || fromU == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter only ASCII survives; never seen on a normal system.
        std::fprintf(stderr, "cp932_tables: iconv has no CP932; the tables hold ASCII only\n");
        for (int b = 0; b < 0x80; ++b) {
            t->single[b] = static_cast<char16_t>(b);
            t->rev[b] = static_cast<uint16_t>(b);
        }
        if (toU != reinterpret_cast<iconv_t>(-1)) iconv_close(toU);
        if (fromU != reinterpret_cast<iconv_t>(-1)) iconv_close(fromU);
        return t;
    }

    auto decode = [&](const char* in, size_t len) -> char16_t {
        unsigned char out[16];
        size_t n = 0;
        // Anything other than exactly one UTF-32 unit (four bytes) is treated as having no single
        // character.
        if (!ConvertOne(toU, in, len, reinterpret_cast<char*>(out), sizeof out, &n) || n != 4) return kNone;
        // UTF-32LE puts the low byte first, so bytes 0x42 0x30 0x00 0x00 give U+3042.
        uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24);
        // A char16_t cannot hold a code point above U+FFFF, and a surrogate or the kNone value
        // itself would be read as something else.
        if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == kNone) return kNone;
        return static_cast<char16_t>(cp);
    };

    for (int b = 0; b < 256; ++b) {
        // Lead bytes are only valid together with a trail byte, so their single entries stay
        // kNone.
        if (IsAnsiLeadByte(static_cast<uint8_t>(b))) continue;
        char c = static_cast<char>(b);
        // Byte 0 is set to U+0000 directly instead of being passed to iconv.
        t->single[b] = (b == 0) ? char16_t(0) : decode(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsAnsiLeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<uint8_t>(trail))) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // Rows are indexed by lead minus 0x80, so lead 0x81 fills row 1.
            t->dbl[lead - 0x80][trail] = decode(in, 2);
        }
    }

    // Reverse mapping: several CP932 codes can share one character; ask iconv
    // which one it writes, and fall back to the first code found.
    auto noteReverse = [&](char16_t u, uint16_t code) {
        // Once a character has a code, later codes for it are ignored, and kNone is never given a
        // reverse entry.
        if (u == kNone || t->rev[u] != 0) return;
        // The character is written as one UTF-32LE unit: low byte, high byte, then two zero bytes.
        unsigned char in[4] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8), 0, 0};
        char out[8];
        size_t n = 0;
        uint16_t chosen = code;
        if (ConvertOne(fromU, reinterpret_cast<char*>(in), 4, out, sizeof out, &n)) {
            // A one-byte result is a single-byte code; a two-byte result keeps the lead byte in
            // the high half.
            if (n == 1) chosen = static_cast<uint8_t>(out[0]);
            else if (n == 2) chosen = static_cast<uint16_t>((uint8_t(out[0]) << 8) | uint8_t(out[1]));
        }
        t->rev[u] = chosen;
    };
    // Single bytes are noted before double-byte codes, so when iconv does not decide, a character
    // found in both takes its single byte; byte 0 is skipped and keeps rev 0.
    for (int b = 1; b < 256; ++b) noteReverse(t->single[b], static_cast<uint16_t>(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            noteReverse(t->dbl[lead - 0x80][trail], static_cast<uint16_t>((lead << 8) | trail));

    iconv_close(toU);
    iconv_close(fromU);
    return t;
}

// One array's values, 16 to a line.
template <typename Array>
void WriteValues(std::FILE* f, const Array& values) {
    // The double braces, each value followed by a comma, and a line break before every sixteenth
    // value form one array initializer.
    std::fputs("{{", f);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 16 == 0) std::fputs("\n", f);
        std::fprintf(f, "0x%04X,", static_cast<unsigned>(values[i]));
    }
    std::fputs("}}", f);
}

}  // namespace

int main(int argc, char** argv) {
    // A usage error exits with 2; a write failure exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp932_tables <output.cpp>\n");
        return 2;
    }
    const std::unique_ptr<cp932::Tables> t = BuildTables();
    // Output goes to a ".part" file that is renamed only after a complete write, so a failed run
    // leaves any earlier output file unchanged.
    const std::string tmp = std::string(argv[1]) + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::perror(tmp.c_str());
        return 1;
    }
    std::fputs("// Written by cp932_tables from the build machine's iconv; not edited by hand.\n"
               "#include \"platform/core/Cp932Tables.h\"\n\n"
               "namespace cp932 {\n\nextern const Tables kTables = {\n",
               f);
    // Aggregate initialization fills members in declaration order, so single, dbl and rev must be
    // written in the same order that Tables declares them.
    WriteValues(f, t->single);
    std::fputs(",\n{{", f);
    for (const auto& row : t->dbl) {
        WriteValues(f, row);
        std::fputs(",", f);
    }
    std::fputs("}},\n", f);
    WriteValues(f, t->rev);
    std::fputs("};\n\n}  // namespace cp932\n", f);
    // Flushing and checking the error flag catch write failures before the rename.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
