// Each shared library exports exactly the functions of its interface: the
// dynamic symbol table of the built file, read here, holds those and nothing
// else (no helper code linked into the library leaks out of it).
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"

namespace {

using Names = std::set<std::string>;

// The defined, visible symbols of an ELF shared object's dynamic table.
Names ExportedNames(const char* path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fits = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
    Elf64_Ehdr eh;
    if (!fits(0, sizeof eh) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 || file[EI_CLASS] != ELFCLASS64) {
        *error = "not a 64-bit ELF file";
        return {};
    }
    std::memcpy(&eh, file.data(), sizeof eh);
    auto section = [&](unsigned i) {
        Elf64_Shdr sh{};
        if (fits(eh.e_shoff + uint64_t(i) * sizeof sh, sizeof sh))
            std::memcpy(&sh, file.data() + eh.e_shoff + uint64_t(i) * sizeof sh, sizeof sh);
        return sh;
    };
    Names names;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings = section(symbols.sh_link);
        if (!fits(symbols.sh_offset, symbols.sh_size) || !fits(strings.sh_offset, strings.sh_size)) {
            *error = "damaged symbol table";
            return {};
        }
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + symbols.sh_offset + at, sizeof sym);
            int bind = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.sh_size) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
            if (ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT) continue;
            const char* name = file.data() + strings.sh_offset + sym.st_name;
            names.insert(std::string(name, strnlen(name, strings.sh_size - sym.st_name)));
        }
    }
    if (names.empty()) *error = "no dynamic symbols";
    return names;
}

// Each name is checked against the interface header by taking its address.
#define EXPORT(name) (static_cast<void>(&name), #name)

TEST(Libraries, EachExportsExactlyItsInterface) {
    struct Library {
        const char* path;
        Names interface;
    } libraries[] = {
        {PLOTWEAVE_LIBRARY,
         {EXPORT(GetPackMax), EXPORT(GetPackFile), EXPORT(GetPatchMax), EXPORT(SetPackName),
          EXPORT(GetNextScriptFile), EXPORT(GetBackScriptFile), EXPORT(searchRoot), EXPORT(SetFeeling),
          EXPORT(CheckScriptNo), EXPORT(GetVersionToRoute), EXPORT(LoadInitScript), EXPORT(ZeroReset),
          EXPORT(GetStory), EXPORT(CheckScript), EXPORT(GetRouteMapPage), EXPORT(GetReadScriptCount),
          EXPORT(GetScriptMax), EXPORT(SetRoot), EXPORT(SetScript), EXPORT(SetDigScript),
          EXPORT(CheckInputScript)}},
        {PANELRY_LIBRARY,
         {EXPORT(SystemMenuInit), EXPORT(SystemMenuExit), EXPORT(SetMenuBar), EXPORT(SystemInit),
          EXPORT(setSystemInit), EXPORT(getNextMode), EXPORT(GetResFlag), EXPORT(ResetFlag), EXPORT(SetReMenu),
          EXPORT(GetRouteLoad), EXPORT(ResetRouteLoad), EXPORT(GetNextChapter), EXPORT(SelectReadCheck),
          EXPORT(GetSelectRead), EXPORT(GetReplay), EXPORT(CommentSet), EXPORT(GetMute), EXPORT(GetMenVoice),
          EXPORT(GetSkipFlag), EXPORT(GetSuperSkipFlag), EXPORT(GetAutoDraw), EXPORT(GetMouseWheel),
          EXPORT(GetDrawMessage), EXPORT(SetDrawMessage), EXPORT(SetFullFlag), EXPORT(GetFullFlag),
          EXPORT(SetWideFlag), EXPORT(GetWideFlag), EXPORT(SetVistaDisplay), EXPORT(CheckVistaDisplay),
          EXPORT(SetPageNo), EXPORT(GetErrorFlag), EXPORT(ResetError), EXPORT(GetMasterVolume),
          EXPORT(SetMasterVolume), EXPORT(SomMove), EXPORT(SomStop), EXPORT(GetSomFlag)}},
    };
    for (const auto& lib : libraries) {
        SCOPED_TRACE(lib.path);
        std::string error;
        Names exported = ExportedNames(lib.path, &error);
        ASSERT_TRUE(error.empty()) << error;
        Names extra, missing;
        for (const auto& n : exported)
            if (!lib.interface.count(n)) extra.insert(n);
        for (const auto& n : lib.interface)
            if (!exported.count(n)) missing.insert(n);
        EXPECT_TRUE(extra.empty()) << "exported beyond the interface: " << testing::PrintToString(extra);
        EXPECT_TRUE(missing.empty()) << "not exported: " << testing::PrintToString(missing);
    }
}

}  // namespace
