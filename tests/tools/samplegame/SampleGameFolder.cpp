#include "tests/tools/samplegame/SampleGameFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Text.h"
#include "tools/samplegame/SampleGame.h"

namespace sampletest {

namespace fs = std::filesystem;

namespace {

// What identifies the test program: a new build writes the game again.
std::string ProgramStamp() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "unknown";
    std::ostringstream s;
    s << self.string() << ' ' << fs::file_size(self, ec) << ' '
      << fs::last_write_time(self, ec).time_since_epoch().count();
    return s.str();
}

struct Folder {
    std::string root;
    std::string error;

    Folder() {
        const fs::path base = fs::absolute("sample-game");
        std::error_code ec;
        fs::create_directories(base, ec);
        // One writer at a time; the others wait and then find it written.
        const int lock = ::open((base / ".lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        const std::string stamp = ProgramStamp();
        std::string written;
        std::getline(std::ifstream(base / "stamp"), written);
        if (written != stamp || !fs::exists(base / "Packs" / "Ini.GPK")) {
            fs::remove(base / "stamp", ec);
            fs::remove_all(base / "Packs", ec);
            samplegame::Options options;
            if (samplegame::WriteSampleGame(base.string(), options, &error))
                std::ofstream(base / "stamp") << stamp << '\n';
        }
        if (lock >= 0) {
            ::flock(lock, LOCK_UN);
            ::close(lock);
        }
        if (error.empty()) root = base.string();
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

}  // namespace

const std::string& GameFolder() { return TheFolder().root; }
const std::string& Error() { return TheFolder().error; }

std::u16string Widen(const std::string& ascii) { return Utf8ToWide(ascii); }

void OpenSamplePacks() {
    static bool opened = [] {
        const std::string root = GameFolder();
        if (root.empty()) return false;
        SetModuleDirectory(Utf8ToWide(root + "/"));
        SetStartDirectory(Utf8ToWide(root + "/"));
        ConfigureFileSystem({u".GPK", Utf8ToWide(root + "/Packs/"), Utf8ToWide(root + "/CD/"), false});
        OpenPackFiles();
        return true;
    }();
    (void)opened;
}

bool ReadGameFile(const std::u16string& path, std::vector<uint8_t>* bytes) {
    IFaceHolder<IFile> file;
    file.Attach(OpenGameFile(path.c_str()));
    if (!file) return false;
    const uint64_t size = file->GetSize();
    bytes->assign(static_cast<size_t>(size), 0);
    return size == 0 || file->Read(bytes->data(), static_cast<uint32_t>(size)) == size;
}

bool GameFileExists(const std::u16string& path) {
    IFaceHolder<IFile> file;
    file.Attach(OpenGameFile(path.c_str()));
    return static_cast<bool>(file);
}

}  // namespace sampletest
