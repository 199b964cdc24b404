#pragma once
// The mode driver's two settings files: the start script file (logo, title,
// first script, music, backgrounds) and the ending list (the title background
// after each ending). 8-bit text in the system code page, read once per
// process; only the first 1024 and 2048 bytes count.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace FILM {

// Without the file every name is empty and every flag off: a picture logo,
// the title screen, no ending background. The file's own keys default to on
// (and "[StartMode]" to a new game) when it is there but lacks them.
struct StartSettings {
    static constexpr size_t kMaxBytes = 1024;

    bool logoIsMovie = false;       // "[MovieView]"
    bool logoView = false;          // "[LogoView]"
    bool startInGame = false;       // "[StartMode]" is not "Title"
    bool endingBackground = false;  // "[EndBGView]"
    std::u16string startScript;  // "[StartScript]"
    std::u16string titleMusic;   // "[TitleBGM]"
    std::u16string menuMusic;    // "[SystemBGM]"
    std::u16string baseFile;     // "[BaseFile]"
    std::u16string logoFile;     // "[LogoFile]" with ".wmv" or ".png"; empty without one

    static StartSettings Parse(std::string_view bytes);
};

struct EndingList {
    static constexpr size_t kMaxBytes = 2048;
    // Key patterns longer than this are not looked up.
    static constexpr size_t kMaxPatternChars = 128;
    // Endings counted at most (a larger "[EndingMax]" is cut to this).
    static constexpr int kMaxEndings = 1000;

    std::u16string allClear;             // "[AllClear]"
    int endingMax = 0;                   // "[EndingMax]"
    std::vector<std::u16string> endings;  // "[Ending01]" ... in number order

    static EndingList Parse(std::string_view bytes);
    // The background after the ending of index `endNo`; empty when there is none.
    std::u16string EndingPicture(int endNo) const;
};

}  // namespace FILM
