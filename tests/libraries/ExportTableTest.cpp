// Each shared library exports exactly the functions of its interface: the
// dynamic symbol table of the built file, read here, holds those and nothing
// else (no helper code linked into the library leaks out of it). And neither
// holds a copy of the platform core: each calls the one the process loads.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Clock.h"

namespace {

using Names = std::set<std::string>;

struct Symbol {
    std::string name;
    bool defined;
    unsigned char bind, type, visibility;
};

// The symbols of an ELF file's tables of one type (SHT_DYNSYM, SHT_SYMTAB).
std::vector<Symbol> ReadSymbols(const std::string& path, uint32_t table, std::string* error) {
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
    std::vector<Symbol> found;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != table) continue;
        Elf64_Shdr strings = section(symbols.sh_link);
        if (!fits(symbols.sh_offset, symbols.sh_size) || !fits(strings.sh_offset, strings.sh_size)) {
            *error = "damaged symbol table";
            return {};
        }
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + symbols.sh_offset + at, sizeof sym);
            if (sym.st_name == 0 || sym.st_name >= strings.sh_size) continue;
            const char* name = file.data() + strings.sh_offset + sym.st_name;
            found.push_back({std::string(name, strnlen(name, strings.sh_size - sym.st_name)), sym.st_shndx != SHN_UNDEF,
                             static_cast<unsigned char>(ELF64_ST_BIND(sym.st_info)),
                             static_cast<unsigned char>(ELF64_ST_TYPE(sym.st_info)),
                             static_cast<unsigned char>(ELF64_ST_VISIBILITY(sym.st_other))});
        }
    }
    if (found.empty()) *error = table == SHT_DYNSYM ? "no dynamic symbols" : "no symbol table";
    return found;
}

// The defined, visible symbols of an ELF shared object's dynamic table.
Names ExportedNames(const char* path, std::string* error) {
    Names names;
    for (const Symbol& sym : ReadSymbols(path, SHT_DYNSYM, error))
        if (sym.defined && sym.visibility == STV_DEFAULT &&
            (sym.bind == STB_GLOBAL || sym.bind == STB_WEAK || sym.bind == STB_GNU_UNIQUE))
            names.insert(sym.name);
    if (names.empty() && error->empty()) *error = "no dynamic symbols";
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

// The file this process runs the platform core from: the one that holds the
// clock the core keeps.
std::string PlatformCoreFile() {
    Dl_info info{};
    return dladdr(GetClockSource(), &info) && info.dli_fname ? info.dli_fname : "";
}

TEST(Libraries, EachCallsTheOnePlatformCoreOfTheProcess) {
    namespace fs = std::filesystem;
    const std::string core = PlatformCoreFile();
    ASSERT_NE(core, "");
    ASSERT_NE(fs::canonical(core), fs::canonical("/proc/self/exe"))
        << "the platform core is linked into the program, not a library of its own";
    // What the core defines for its callers: its exported functions and
    // objects, not the instances of templates and inline functions (weak)
    // that any library holds of its own.
    std::string error;
    Names defined;
    for (const Symbol& sym : ReadSymbols(core, SHT_DYNSYM, &error))
        if (sym.defined && sym.bind == STB_GLOBAL && (sym.type == STT_FUNC || sym.type == STT_OBJECT))
            defined.insert(sym.name);
    ASSERT_TRUE(error.empty()) << core << ": " << error;
    for (const char* library : {PLOTWEAVE_LIBRARY, PANELRY_LIBRARY}) {
        SCOPED_TRACE(library);
        // Every definition, the local ones a version script left in the
        // file included: none may be one of the core's.
        Names copied, imported;
        for (const Symbol& sym : ReadSymbols(library, SHT_SYMTAB, &error))
            if (sym.defined && defined.count(sym.name)) copied.insert(sym.name);
        ASSERT_TRUE(error.empty()) << error;
        for (const Symbol& sym : ReadSymbols(library, SHT_DYNSYM, &error))
            if (!sym.defined && defined.count(sym.name)) imported.insert(sym.name);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_TRUE(copied.empty()) << "a copy of the platform core: " << testing::PrintToString(copied);
        EXPECT_FALSE(imported.empty()) << "none of the platform core's functions is called";
    }
}

}  // namespace
