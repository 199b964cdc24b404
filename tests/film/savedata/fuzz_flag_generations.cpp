// The flag file and its previous generation from untrusted bytes, through a
// start of the save slots (LoadFlags), a save (SaveFlags) and the next start.
//
// Input: a byte of which files lie in the save folder (1 the flag file, 2 its
// previous generation, 4 a temporary file an interrupted save left, 8 a
// damaged flag file kept by an earlier start, 16 every kept name taken by
// earlier starts), two bytes of the flag file's length, the flag file, then
// the previous one.
//
// Whatever the files hold: a damaged flag file is set aside whole, beside any
// copy kept before, and the previous generation stands in when it is good; a good one is read as it is;
// temporary files go; the save writes a good flag file whose previous
// generation is the good file it replaced; and the next start reads what was
// saved. A damaged flag file that cannot be set aside stays as it is, and
// neither the save nor the next start writes over it or over any kept copy.
//
// Each input writes and reads real files (in memory, see FuzzFolder.h) through
// two starts and a save; each start sweeps the temporary files of all 100
// slot names and both flag files, which formats and converts every one of
// those paths. That sweep, which the game does once per start, bounds this
// target under a thousand inputs a second; an input with every kept name taken
// also writes and checks the 100 kept copies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "tests/film/savedata/FuzzSaveFolder.h"
#include "tests/film/savedata/SaveTestSupport.h"

using namespace FILM;

namespace {

const std::string kFlags = "flags.dat", kPrevious = "flags.dat.prev", kDamaged = "flags.dat.damaged",
                  kDamagedAgain = "flags.dat.damaged-2", kTemporary = "flags.dat.tmp-Fz0001";
const std::vector<uint8_t> kKeptBefore = {'k', 'e', 'p', 't'};

SaveSettings FuzzNames() { return test::Names(u"/Save/save%03d.dat", u"", u"/Save/flags.dat"); }

// The image a store saves; stores of the same flags save the same image.
std::vector<uint8_t> Image(const FlagsHash* store) {
    IFaceHolder<MemoryStream> out(new MemoryStream());
    if (!store->Save(out.Get())) std::abort();
    return out->Bytes();
}

// The image of the flags a file holds, or false when the store refuses it.
bool ImageOfFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* image) {
    IFaceHolder<FlagsHash> store;
    store.Attach(FlagsHash::Create());
    IFaceHolder<MemoryStream> in(new MemoryStream(bytes.data(), bytes.size()));
    if (!store->Load(in.Get())) return false;
    *image = Image(store.Get());
    return true;
}

bool Exists(const std::string& name) {
    std::vector<uint8_t> ignored;
    return fuzzsave::ReadSaveFile(name, &ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsave::Root();
    if (size < 3) return 0;
    const uint8_t present = data[0];
    const size_t split = std::min<size_t>(size - 3, size_t(data[1] | data[2] << 8));
    const std::vector<uint8_t> flags(data + 3, data + 3 + split), previous(data + 3 + split, data + size);
    fuzzsave::ClearSaveFolder();
    if (present & 1) fuzzsave::WriteSaveFile(kFlags, flags.data(), flags.size());
    if (present & 2) fuzzsave::WriteSaveFile(kPrevious, previous.data(), previous.size());
    if (present & 4) fuzzsave::WriteSaveFile(kTemporary, data, 3);
    if (present & 8) fuzzsave::WriteSaveFile(kDamaged, kKeptBefore.data(), kKeptBefore.size());
    const bool allTaken = present & 16;
    if (allTaken)
        for (int n = 1; n <= kMaxKeptCopies; ++n)
            fuzzsave::WriteSaveFile(kFlags + KeptCopySuffix(n), kKeptBefore.data(), kKeptBefore.size());
    const std::string keptAs = (present & 8) ? kDamagedAgain : kDamaged;
    // Every kept copy still holds what it held.
    auto keptCopiesStay = [&] {
        std::vector<uint8_t> copy;
        for (int n = 1; n <= (allTaken ? kMaxKeptCopies : 0); ++n)
            if (!fuzzsave::ReadSaveFile(kFlags + KeptCopySuffix(n), &copy) || copy != kKeptBefore) std::abort();
    };

    std::vector<uint8_t> flagsImage, previousImage;
    const bool flagsGood = (present & 1) && ImageOfFile(flags, &flagsImage);
    const bool previousGood = (present & 2) && ImageOfFile(previous, &previousImage);
    // A damaged flag file that cannot be set aside.
    const bool kept = (present & 1) && !flagsGood && allTaken;
    auto keptInPlace = [&] {
        std::vector<uint8_t> onDisk;
        if (!fuzzsave::ReadSaveFile(kFlags, &onDisk) || onDisk != flags) std::abort();
        keptCopiesStay();
    };

    std::vector<uint8_t> saved;
    {
        test::Start start(FuzzNames());
        if (start.saves.LoadFlags() != 1) std::abort();
        if (Exists(kTemporary)) std::abort();
        std::vector<uint8_t> onDisk;
        keptCopiesStay();
        if (kept) {
            // Left in place; the save of the run writes neither it nor its
            // previous generation, and neither does the next start.
            keptInPlace();
            if (previousGood && Image(start.engine.system.Get()) != previousImage) std::abort();
            if (start.saves.SaveFlags() != 0) std::abort();
            keptInPlace();
            std::vector<uint8_t> generation;
            if (fuzzsave::ReadSaveFile(kPrevious, &generation) != bool(present & 2)) std::abort();
            if ((present & 2) && generation != previous) std::abort();
            test::Start next(FuzzNames());
            if (next.saves.LoadFlags() != 1) std::abort();
            keptInPlace();
            return 0;
        }
        if (flagsGood) {
            if (Image(start.engine.system.Get()) != flagsImage) std::abort();
            if (!fuzzsave::ReadSaveFile(kFlags, &onDisk) || onDisk != flags || (!allTaken && Exists(keptAs)))
                std::abort();
        } else {
            if ((present & 1) && (!fuzzsave::ReadSaveFile(keptAs, &onDisk) || onDisk != flags)) std::abort();
            if (Exists(kFlags)) std::abort();
            if (previousGood && Image(start.engine.system.Get()) != previousImage) std::abort();
        }

        if (start.saves.SaveFlags() != 1) std::abort();
        saved = Image(start.engine.system.Get());
        std::vector<uint8_t> written, writtenImage;
        if (!fuzzsave::ReadSaveFile(kFlags, &written) || !ImageOfFile(written, &writtenImage) || writtenImage != saved)
            std::abort();
        std::vector<uint8_t> generation;
        const bool hasGeneration = fuzzsave::ReadSaveFile(kPrevious, &generation);
        if (flagsGood && (!hasGeneration || generation != flags)) std::abort();
        if (!flagsGood && (present & 2) && (!hasGeneration || generation != previous)) std::abort();
    }

    test::Start next(FuzzNames());
    if (next.saves.LoadFlags() != 1 || Image(next.engine.system.Get()) != saved) std::abort();
    std::vector<uint8_t> before;
    if ((present & 8) && (!fuzzsave::ReadSaveFile(kDamaged, &before) || before != kKeptBefore)) std::abort();
    keptCopiesStay();
    return 0;
}
