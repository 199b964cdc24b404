#pragma once
// A music sound made of an optional intro, played once, and a main part; each part
// is a decoder of its own. acmOgg decodes its parts with OggVorbisACM over streamed
// files, vacmOgg with VorbisfileACM over file readers. These run on the player's
// thread (opening on the owner's) and need no lock of their own.

#include "GameEngine/media/sound/AudioCodec.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

class IntroLoopCodec : public InterfaceBase<IBGMACM> {
public:
    bool IsReady() override;
    bool GetFormat(WaveFormat** out) override;
    bool SetEndMode(uint32_t mode) override;
    uint32_t GetEndMode() override;
    bool GetLength(int64_t* out) override;
    bool Seek(int64_t frame) override;
    bool IsDataReady() override;
    bool WaitSeek() override;
    bool IsEnd() override;
    bool GetNextBuffer(IAudioDecodeBuffer** out) override;
    bool GetTotalLength(int64_t* out) override;
    bool IsOpen() override;
    uint32_t GetBlockSize() override;
    bool Open(const char16_t* mainName, const char16_t* introName) override;

protected:
    // Opens one part: the file, then a decoder on it. Null when either fails; the
    // decoder comes with one reference. `opened` tells whether the file opened.
    virtual IAudioCodecModule* OpenPart(const char16_t* name, bool* fileOpened) = 0;

private:
    IFaceHolder<IAudioCodecModule> m_main;
    IFaceHolder<IAudioCodecModule> m_intro;
    bool m_introFinished = true;
    bool m_opened = false;
};

class acmOgg : public IntroLoopCodec {
protected:
    IAudioCodecModule* OpenPart(const char16_t* name, bool* fileOpened) override;
};

class vacmOgg : public IntroLoopCodec {
protected:
    IAudioCodecModule* OpenPart(const char16_t* name, bool* fileOpened) override;
};
