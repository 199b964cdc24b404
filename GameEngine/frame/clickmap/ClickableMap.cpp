#include "GameEngine/frame/clickmap/ClickableMap.h"

#include <cmath>

#include "GameEngine/frame/clickmap/ClickMapFile.h"
#include "GameEngine/frame/system/ProblemReport.h"

namespace {
// One screen size for every map: the graphic base sets it after a device reset,
// while no hit test runs.
std::atomic<float> g_screenWidth{800.0f};
std::atomic<float> g_screenHeight{600.0f};

// Relative distance from a whole pixel within which a product is taken as that
// pixel: twice the rounding of a single float (2^-24), and far below the gap
// between a whole pixel and any pixel / client size that is not whole (at least
// 1 / client size).
constexpr double kPixelSnap = 0x1p-23;

// Screen pixel of a normalised coordinate (coordinate x screen size). A cursor
// position arrives as pixel / client size in a single float, and that rounding
// can leave the product a hair below the pixel it names (387 / 800 x 800 gives
// 386.99997), which would hit the left neighbour; a product that close to a
// whole pixel is that pixel. The product of two floats is exact in double.
// Otherwise the product is rounded down, so a point just left of or above the
// picture never lands in its first column or row. Values that do not fit give
// a pixel far outside any map.
int64_t ToPixel(float normalised, float scale) {
    double v = double(normalised) * double(scale);
    const double whole = std::nearbyint(v);
    if (std::fabs(v - whole) <= std::fabs(whole) * kPixelSnap) v = whole;
    v = std::floor(v);
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return INT64_MIN;
    return static_cast<int64_t>(v);
}

int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A map that cannot be used is named (once a run), with what its header says
// when it was read: its buttons would otherwise do nothing without a word.
bool Refuse(IFile* file, uint64_t size, const std::vector<uint8_t>& data) {
    const char16_t* name = file->GetName();
    const std::u16string_view path = name ? name : u"";
    if (data.size() >= kClickMapHeaderSize)
        ReportFileProblemf(path, u"The click map %s cannot be used: it is damaged (%d x %d cells in %d bytes).",
                           u"クリックマップ「%s」を使えません（%d×%dのセルと%dバイトが合わず、壊れています）。", path,
                           LoadI32(data.data()), LoadI32(data.data() + 4), size);
    else
        ReportFileProblemf(path, u"The click map %s cannot be used: it is damaged (%d bytes).",
                           u"クリックマップ「%s」を使えません（%dバイト、壊れています）。", path, size);
    return false;
}
}  // namespace

float ClickableMap::ScreenWidth() { return g_screenWidth.load(); }
float ClickableMap::ScreenHeight() { return g_screenHeight.load(); }

bool ClickableMap::SetScreenSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return false;
    g_screenWidth = static_cast<float>(width);
    g_screenHeight = static_cast<float>(height);
    return true;
}

bool ClickableMap::Load(IFile* file) {
    if (!file) return false;
    uint64_t size = file->GetSize();
    std::vector<uint8_t> data;
    // Nothing longer than the largest map is worth reading whole: its header
    // says what it claims to be.
    const bool fits = size >= kClickMapHeaderSize && size <= kClickMapHeaderSize + kMaxClickMapCells;
    data.resize(fits ? static_cast<size_t>(size) : size >= kClickMapHeaderSize ? kClickMapHeaderSize : 0);
    if (!data.empty() && file->Read(data.data(), static_cast<uint32_t>(data.size())) < data.size()) data.clear();
    ClickMapCells parsed;
    if (!fits || data.empty() || !ParseClickMap(data.data(), data.size(), &parsed)) return Refuse(file, size, data);
    m_cells = std::move(parsed.cells);
    m_width = parsed.width;
    m_height = parsed.height;
    return true;
}

int32_t ClickableMap::CellAt(int64_t px, int64_t py) const {
    if (m_cells.empty()) return -1;
    int64_t cx = px - m_originX, cy = py - m_originY;
    if (cx < 0 || cx >= m_width || cy < 0 || cy >= m_height) return -1;
    return m_cells[static_cast<size_t>(cy) * static_cast<size_t>(m_width) + static_cast<size_t>(cx)];
}

int32_t ClickableMap::HitTest(float x, float y) {
    int64_t px = ToPixel(x, g_screenWidth.load());
    int64_t py = ToPixel(y, g_screenHeight.load());
    if (px == INT64_MIN || py == INT64_MIN) return -1;
    return CellAt(px, py);
}
