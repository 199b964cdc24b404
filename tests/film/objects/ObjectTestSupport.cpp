/*
 * Gives the script-object tests a throwaway game folder, a capture of trace and error-log lines,
 * and PNG pictures built from a pixel function. LooseFiles points the module, start and pack
 * directories at a fresh temporary folder and starts the stream engine over it. The destructor
 * stops the engine before the folder is deleted. CapturedLines sends error-log output to a
 * per-process file and trace lines to a vector, and undoes both when destroyed.
 */
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tests/media/graphics/PictureFixtures.h"

namespace fs = std::filesystem;

namespace objtest {

LooseFiles::LooseFiles() {
    std::string pattern = (fs::temp_directory_path() / "ml_objects_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. On failure the root stays empty, the expectation below
    // fails, and the destructor skips removal.
    m_root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(m_root.empty());
    fs::create_directories(m_root + "/Packs");
    SetModuleDirectory(Utf8ToWide(m_root));
    SetStartDirectory(Utf8ToWide(m_root));
    ConfigureFileSystem({u".GPK", Utf8ToWide(m_root + "/Packs/"), Utf8ToWide(m_root + "/CD/"), false});
    // The engine starts only after the file system points at the temporary folder, so it reads
    // loose files from there.
    EXPECT_TRUE(GetStreamEngine().StartEngine());
}

LooseFiles::~LooseFiles() {
    // The engine stops before the folder is removed, so its thread does not touch deleted files.
    GetStreamEngine().Stop();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_root.empty()) fs::remove_all(m_root, ec);
}

void LooseFiles::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The name is relative to the root and may contain subfolders, which are created first. An
    // existing file is truncated.
    fs::path p = fs::path(m_root) / name;
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

CapturedLines::CapturedLines() {
    // The process id keeps concurrent test processes apart. Removing the file first means Errors
    // sees only lines written while this object lives.
    m_logPath = (fs::temp_directory_path() / ("ml_objects_log_" + std::to_string(::getpid()) + ".txt")).string();
    fs::remove(m_logPath);
    SetErrorLogName(Utf8ToWide(m_logPath));
    SetErrorLogEnabled(true);
    // The sink captures this, so the destructor clears it before the vector goes away.
    SetDebugSink([this](std::u16string_view line) { m_traces.emplace_back(line); });
    // Files named before (by another test of the process) are named again.
    ForgetReportedFiles();
}

CapturedLines::~CapturedLines() {
    SetDebugSink(nullptr);
    SetErrorLogEnabled(false);
    std::error_code ec;
    fs::remove(m_logPath, ec);
}

// Returns a copy, so later traces do not change a list already taken.
std::vector<std::u16string> CapturedLines::Traces() { return m_traces; }

std::vector<std::u16string> CapturedLines::Errors() {
    // The file is reread on every call. A missing file yields an empty list.
    std::ifstream f(m_logPath, std::ios::binary);
    std::vector<std::u16string> lines;
    std::string line;
    // The log is in the system code page.
    while (std::getline(f, line)) lines.push_back(AnsiToWide(line));
    return lines;
}

std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // The size is computed in size_t, four samples per pixel, so large sizes do not overflow int.
    recipe.samples.reserve(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            // Samples go out as R, G, B, A from 0xAARRGGBB; for example 0x80FF2000 becomes 255,
            // 32, 0, 128.
            recipe.samples.push_back(uint16_t((c >> 16) & 255));
            recipe.samples.push_back(uint16_t((c >> 8) & 255));
            recipe.samples.push_back(uint16_t(c & 255));
            recipe.samples.push_back(uint16_t(c >> 24));
        }
    return EncodePng(recipe);
}

}  // namespace objtest
