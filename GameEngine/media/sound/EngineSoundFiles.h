#pragma once
// The engine's file reader as the byte source of the file-reader decoder.

#include <memory>

#include "GameEngine/frame/files/FileReader.h"
#include "GameEngine/media/sound/SoundFileReader.h"

// Takes the reader over (it need not be opened yet); null for null.
std::unique_ptr<SoundFileReader> MakeEngineSoundReader(std::unique_ptr<FileReader> reader);
