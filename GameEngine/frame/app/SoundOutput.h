#pragma once
// The sound output of the run (SDL2 audio, or the null sink when headless or
// asked for with MERIDALUNE_AUDIO=null), owned by start-up so that its thread
// ends with the program's shut-down instead of outliving it.

#include <memory>

class AudioBackend;

class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    // Makes the output and installs it for the sound base; before the sound base starts.
    void Open();
    // Uninstalls and closes it; after the sound base has stopped.
    void Close();

private:
    std::unique_ptr<AudioBackend> m_backend;
};
