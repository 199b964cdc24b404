#pragma once
// How the sound codecs open their files by name: a streamed engine file for the
// stream decoder, a file reader for the file-reader decoder. The program installs
// the engine's file system here; tests install their own.

#include <memory>
#include <string>

#include "GameEngine/media/sound/SoundFileReader.h"
#include "common/IFile.h"

class SoundFileOpener {
public:
    virtual ~SoundFileOpener() = default;
    // A streamed file with that ring size (0: the default), one reference; null when missing.
    virtual IStreamFile* OpenStream(const char16_t* path, uint32_t ringSize) = 0;
    // A file reader, not yet opened; null when missing.
    virtual std::unique_ptr<SoundFileReader> OpenReader(const char16_t* path) = 0;
};

// The opener in use: the one installed, else the engine's file system.
SoundFileOpener* GetSoundFileOpener();
// The opener over the engine's file system (streamed files and file readers).
SoundFileOpener* GetEngineSoundFileOpener();
// Installs an opener (null: none); the caller keeps it alive while installed.
void SetSoundFileOpener(SoundFileOpener* opener);
