// PNG decoding with libpng.

#include "GameEngine/media/graphics/PngReader.h"

#include <csetjmp>

#include "platform/core/Diagnostics.h"

// The read struct carries this object as its error pointer, so ErrorCallback can find it. If
// either struct cannot be made, both end up null and ReadHeader returns false.
PngReader::PngReader(IFile* file) {
    m_file.Assign(file);
    // The running library's own version, so its compatibility check passes.
    m_png = png_create_read_struct(png_get_libpng_ver(nullptr), this, &PngReader::ErrorCallback, nullptr);
    if (m_png) {
        m_info = png_create_info_struct(m_png);
        if (!m_info) Destroy();
    }
}

PngReader::~PngReader() { Destroy(); }

// Can run more than once: the pointers are nulled, so later calls do nothing.
void PngReader::Destroy() {
    if (m_png) png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    m_png = nullptr;
    m_info = nullptr;
}

void PngReader::ReadCallback(png_structp png, png_bytep data, size_t length) {
    auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
    // A short read, or a length too large for 32 bits, raises a libpng error. That jumps back to
    // the active setjmp in SetUp or Decode.
    if (length > UINT32_MAX || self->m_file->Read(data, uint32_t(length)) != length) png_error(png, "truncated");
}

// Logs a fixed message instead of libpng's own, marks the reader as failed and jumps back to the
// setjmp; it never returns.
void PngReader::ErrorCallback(png_structp png, png_const_charp) {
    auto* self = static_cast<PngReader*>(png_get_error_ptr(png));
    DebugOutput(u"png_struct 構造体の初期化に失敗しました。\n");
    self->m_error = true;
    png_longjmp(png, 1);
}

bool PngReader::SetUp() {
    // Any libpng error raised later in this function returns here as false.
    if (setjmp(png_jmpbuf(m_png))) return false;
    // Images larger than kMaxDimension in either direction are rejected while png_read_info reads
    // the header.
    png_set_user_limits(m_png, kMaxDimension, kMaxDimension);
    png_set_read_fn(m_png, this, &PngReader::ReadCallback);
    png_read_info(m_png, m_info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(m_png, m_info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // The transforms turn every input into 8-bit, 4-channel rows stored as B, G, R, A. Palette and
    // gray become RGB, tRNS becomes alpha, and 16-bit samples are cut to 8 bits; images with no
    // alpha get an opaque 0xFF added after each pixel.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m_png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(m_png);
        png_set_gray_to_rgb(m_png);
    }
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(m_png, m_info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(m_png);
        hasAlpha = true;
    }
    if (depth == 16) png_set_strip_16(m_png);
    png_set_bgr(m_png);
    if (!hasAlpha) png_set_add_alpha(m_png, 0xFF, PNG_FILLER_AFTER);
    // An interlaced image needs several full passes over the rows; a plain one needs 1.
    m_passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(m_png) : 1;
    png_read_update_info(m_png, m_info);

    m_width = int32_t(w);
    m_height = int32_t(h);
    // This keeps the file's own bit depth, taken before 16-bit samples were stripped.
    m_bitDepth = depth;
    // After the transforms every row must be exactly width x 4 bytes.
    if (png_get_rowbytes(m_png, m_info) != size_t(w) * 4 || png_get_bit_depth(m_png, m_info) != 8 ||
        png_get_channels(m_png, m_info) != 4)
        png_error(m_png, "unsupported pixel layout");
    m_headerRead = true;
    return true;
}

// Returns false only when construction failed. A header that cannot be read destroys the libpng
// state and throws loadPNGException.
bool PngReader::ReadHeader() {
    if (!m_png || !m_info) return false;
    if (!SetUp()) {
        Destroy();
        throw loadPNGException();
    }
    return true;
}

// Row y is written at bits + y x pitch. On interlaced images, each pass rewrites the same rows and
// adds that pass's pixels.
bool PngReader::Decode(uint8_t* bits, int32_t pitch) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    for (int pass = 0; pass < m_passes; ++pass)
        for (int32_t y = 0; y < m_height; ++y) png_read_row(m_png, bits + size_t(y) * size_t(pitch), nullptr);
    png_read_end(m_png, nullptr);
    return true;
}

bool PngReader::ReadRows(uint8_t* bits, int32_t pitch) {
    // The header must have been read first, and each destination row must hold width x 4 bytes.
    if (!m_png || !m_info || !m_headerRead || !bits || pitch < m_width * 4) return false;
    CriticalSectionLock lock(m_lock);
    // After a failure the libpng state is destroyed, so later calls return false at the null check
    // above.
    if (!Decode(bits, pitch)) {
        Destroy();
        throw loadPNGException();
    }
    return true;
}
