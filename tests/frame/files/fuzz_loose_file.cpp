// Loose game files from untrusted bytes: the optional 16-byte header record,
// "DFLT" inflation with a size the data claims, and reads across the file.
#include <cstddef>
#include <cstdint>

#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "tests/frame/files/FuzzGameFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRoot();
    FileHeaderRecord rec;
    if (size >= FileHeaderRecord::kSize) FileHeaderRecord::TryParse(data, &rec);
    FuzzWriteFile("loose.bin", data, size);
    IFaceHolder<IFile> f;
    f.Attach(OpenGameFile(u"loose.bin"));
    if (f) FuzzDrain(f.Get());
    return 0;
}
