// Many players started, sought, sped up and destroyed at once on several threads,
// over real decoders and a sink that mixes on its own thread.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GameEngine/media/sound/DX8SoundBase.h"
#include "GameEngine/media/sound/DX8WaveBase.h"
#include "GameEngine/media/sound/IntroLoopCodec.h"
#include "SoundTestSupport.h"
#include "common/IFaceHolder.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// Six threads each run three rounds on shared files and one initialised sound base, mixing voice
// and looping players, speeds, seeks, fades and mutes with no synchronisation between threads.
TEST(PlayerStress, ManyPlayersStartSeekAndDieTogether) {
    NullAudioBackend sink(true);
    ScopedAudioBackend scope(&sink);
    MemoryFileOpener files;
    files.Add(u"a_int.ogg", EncodeOgg(MakeSignal(2, 44100, 22050, 1), 2, 44100));
    files.Add(u"a_loop.ogg", EncodeOgg(MakeSignal(2, 44100, 44100, 2), 2, 44100));
    files.Add(u"v.ogg", EncodeOgg(MakeSignal(1, 22050, 30000, 3), 1, 22050));
    // An empty settings text makes Initialize use its defaults.
    DX8SoundBase::SetSettingsReader([](std::string* b, size_t) {
        b->clear();
        return true;
    });
    char16_t error[260];
    ASSERT_TRUE(DX8SoundBase::Initialize(error, 260));

    auto worker = [](int id) {
        for (int round = 0; round < 3; ++round) {
            // Voice alternates with the parity of id plus round; id 1 in round 0 is not a voice,
            // and in round 1 it is.
            const bool voice = (id + round) % 2 == 0;
            IFaceHolder<IBGMACM> codec;
            // acmOgg is used for voices and for ids divisible by 3, vacmOgg for the rest.
            codec.Attach(voice || id % 3 == 0 ? static_cast<IBGMACM*>(new acmOgg()) : static_cast<IBGMACM*>(new vacmOgg()));
            codec->AddRef();
            // A non-voice opens the loop file together with its intro file.
            const bool opened = voice ? codec->Open(u"v.ogg", u"") : codec->Open(u"a_loop.ogg", u"a_int.ogg");
            IFaceHolder<DX8WaveBase> player(new DX8WaveBase(voice));
            // When Open fails, the player gets no source and is not prepared, yet every later call
            // below still runs on it.
            if (opened) {
                player->SetSource(codec.Get());
                player->Prepare();
                codec->SetEndMode(voice ? kEndModeOnce : kEndModeLoop);
            }
            player->Play(-300);
            // Round 1 uses speed 2 and the other rounds use 12, so both speeds are driven.
            player->SetSpeed(round == 1 ? 2.0f : 12.0f);
            // Each thread seeks to its own position, from 5 for id 0 to 10 for id 5.
            player->Seek(5 + id);
            player->SetVolumeFade(-2000, 30);
            player->SetMute(true);
            int64_t length = 0;
            player->GetLength(&length);
            player->GetLevelAt(length);
            player->IsFinished();
            player->Pause();
            player->Resume();
            player->SetMute(false);
            // Only the last round stops explicitly; earlier rounds release the player through its
            // holder while it may still be playing.
            if (round == 2) player->Stop();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();
    // Terminate comes only after every thread has joined, so no player outlives the sound base.
    DX8SoundBase::Terminate();
    DX8SoundBase::SetSettingsReader(nullptr);
}

}  // namespace
