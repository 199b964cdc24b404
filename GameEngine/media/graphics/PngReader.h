#pragma once
// PNG decoding with libpng into 32-bit rows in blue, green, red, alpha order.
//
// Every kind of PNG is turned into 8-bit BGRA by the library's transforms
// (palette and grey expanded, 16-bit channels reduced, transparency chunks made
// alpha, alpha 255 added where the picture has none, interlacing resolved), and
// the row size is checked before any row is read, so no row can overrun.
// Library errors come back from the library by a jump and are raised here as
// loadPNGException; the reader's state travels through the library's I/O
// pointer, so pictures decode on several threads at once.

#include <png.h>

#include <cstdint>

#include "GameEngine/frame/system/Exception.h"  // loadPNGException
#include "common/IFaceHolder.h"
#include "common/IFile.h"
#include "platform/core/Sync.h"


class PngReader {
public:
    // Largest width or height accepted.
    static constexpr uint32_t kMaxDimension = 8192;

    explicit PngReader(IFile* file);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Reads the header chunks and sets up the transforms. Throws
    // loadPNGException on a library error; false when the structures could not
    // be made.
    bool ReadHeader();
    // Reads every row into rows `pitch` bytes apart (each Width() x 4 bytes),
    // then the end of the picture. Throws loadPNGException on a library error.
    bool ReadRows(uint8_t* bits, int32_t pitch);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t BitDepth() const { return m_bitDepth; }
    bool HeaderRead() const { return m_headerRead; }
    bool HasError() const { return m_error; }

private:
    static void ReadCallback(png_structp png, png_bytep data, size_t length);
    [[noreturn]] static void ErrorCallback(png_structp png, png_const_charp message);
    void Destroy();
    bool SetUp();     // runs under the library's jump buffer
    bool Decode(uint8_t* bits, int32_t pitch);

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitDepth = 0;
    int m_passes = 1;
    CriticalSection m_lock;
    IFaceHolder<IFile> m_file;
    bool m_error = false;
    bool m_headerRead = false;
};
