// The command dispatcher: every command word the scheduled pass hands over,
// its argument count check, the objects it creates and their set-up. A command
// with another argument count does nothing. Objects that cannot open their
// file are destroyed at once and the script goes on without them.

#include "GameEngine/film/data/FlagStack.h"
#include "GameEngine/film/layer/BaseLayer.h"
#include "GameEngine/film/layer/CommandArgs.h"
#include "GameEngine/film/layer/CommandWords.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/objects/ImageChar.h"
#include "GameEngine/film/objects/Mono.h"
#include "GameEngine/film/objects/Movie.h"
#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "platform/core/Format.h"

namespace FILMOBJ {

namespace cmd = FILM::cmd;
using FILM::CommandArgs;

namespace {

constexpr int kPriorityPicture = 1000;
constexpr int kPriorityFade = 7500;
// All four colour bytes set to 0xFF.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The fixed size of a colour fade, in the script's 800 x 450 units.
constexpr float kFadeWidth = 800.0f;
constexpr float kFadeHeight = 450.0f;
// Longest object name ("BGS" and the counter).
constexpr size_t kObjectNameChars = 11;

// The trace names the file, and the 0 returned becomes the command's result in Execute; every
// other path there returns 1.
int CreateError(const std::u16string& file) {
    FILM::TraceLine(Format(u"CreateError File \"%s\"\n", file));
    return 0;
}

}  // namespace

// A null command returns 1. Otherwise the name is matched exactly, and each command runs only with
// its exact argument count. Unknown words and wrong counts return 1.
int BaseLayer::Execute(int reserved, const char16_t* command, FILM::FlagStack* arguments) {
    (void)reserved;
    if (!command) return 1;
    const std::u16string_view name = command;
    const CommandArgs a(arguments);
    const int n = a.Count();
    const bool listMode = m_engine && m_engine->GetScriptListMode();

    if (name == cmd::kSkipFrame) {
        // A later SkipFRAME replaces an earlier one, and none takes effect once the end roll is
        // recorded. Frames adds the layer's start frame to the script-relative timecode.
        if (n == 1 && !m_endRollRecorded) {
            m_skipTarget = Frames(a.Frames(1));
            m_skipTargetSet = true;
        }
        return 1;
    }
    if (name == cmd::kCreateBg) return n == 4 ? CreatePicture(arguments) : 1;
    // For PlayMovie, argument 3 is the loop flag. EndRoll never loops and, like its music, is left
    // out in script list mode.
    if (name == cmd::kPlayMovie) return n == 4 ? CreateMovie(arguments, a.Int(3)) : 1;
    if (name == cmd::kEndRoll) return n == 3 && !listMode ? CreateMovie(arguments, 0) : 1;
    if (name == cmd::kPlayVoice) return n == 5 ? CreateVoice(arguments) : 1;
    if (name == cmd::kPlayBgm) return n == 3 ? LoadPendingMusic(arguments) : 1;
    if (name == cmd::kPlaySe) {
        if (n != 4) return 1;
        const uint32_t start = Frames(a.Frames(1));
        // Sounds a jump passes over are dropped before the channel number is checked. Arguments
        // are 1 start, 2 channel, 3 file and 4 end.
        if (IsSoundSkipped(start)) return 1;
        const int channel = a.Int(2);
        // The layer has eight effect channels; others are ignored.
        if (channel < 0 || channel >= kSeChannels) return 1;
        return PlayOnChannel(channel, start, Frames(a.Frames(4)), a.Text(3));
    }
    // Accepted, with nothing done here.
    if (name == cmd::kAudioComment) return 1;
    if (name == cmd::kEndBgm) {
        if (n != 3 || listMode) return 1;
        // Arguments are 1 start, 2 file and 3 end, on the channel after the eight effect channels.
        return PlayOnChannel(kEndMusicChannel, Frames(a.Frames(1)), Frames(a.Frames(3)), a.Text(2));
    }
    if (name == cmd::kBlackFade || name == cmd::kWhiteFade) {
        // Arguments are 1 start, 2 direction and 3 end.
        return n == 3 ? CreateFade(arguments, name == cmd::kWhiteFade) : 1;
    }
    if (name == cmd::kSetSelect) return n == 4 ? OpenChoice(arguments) : 1;
    return 1;
}

std::u16string BaseLayer::NextObjectName() {
    // The counter goes up before the name is made, so the first object is "BGS1". A create that
    // fails afterwards still uses up its number, so later lookups of the newest name find nothing.
    ++m_objectCounter;
    return NewestObjectName();
}

std::u16string BaseLayer::NewestObjectName() const {
    // Rebuilds the latest name without counting; fades are named "Z" and never move the counter.
    return FormatLimited(kObjectNameChars, u"BGS%d", m_objectCounter);
}

int BaseLayer::AddObject(const std::u16string& name, FILM::objectBase* object) {
    // The current placement is applied before the object enters the table, so objects made after
    // SetOrigin match those moved by it.
    object->SetOrigin(m_placement.x, m_placement.y, m_placement.scale);
    m_objects.Add(name.c_str(), object);
    return 1;
}

int BaseLayer::CreatePicture(FILM::FlagStack* args) {
    const CommandArgs a(args);
    const std::u16string name = NextObjectName();
    const std::u16string file = a.Text(3);
    // Arguments are 1 start, 3 file and 4 end; argument 2 is not read here. The holder drops the
    // picture on either error return.
    IFaceHolder<ImageChar> picture(new ImageChar(Frames(a.Frames(1)), m_speed, Frames(a.Frames(4))));
    // The picture decodes on its own thread; a name the file system would
    // refuse is caught (and named) here so that the failure is reported now.
    if (!FILM::IsUsableDataName(file + u".png", ImageChar::kMaxPath)) {
        FILM::LogOpenFailure(file + u".png");
        return CreateError(file);
    }
    if (!picture->LoadFile(file.c_str())) return CreateError(file);
    picture->SetPriority(kPriorityPicture);
    picture->SetColor(kOpaqueWhite);
    picture->SetZoom(1.0f);
    picture->SetPosition(0.0f, 0.0f);
    picture->SetBlendMode(FILM::kBlendNormal);
    // Voices already made are offered to the new picture by key; a voice made later reaches only
    // the newest object, through CreateVoice.
    for (VoiceSound* voice : m_voices) picture->SelectVoice(voice->GetKey());
    return AddObject(name, picture.Get());
}

int BaseLayer::CreateMovie(FILM::FlagStack* args, int loop) {
    const CommandArgs a(args);
    const std::u16string name = NextObjectName();
    const std::u16string file = a.Text(2);
    // The end is read from the last argument: position 4 for PlayMovie, 3 for EndRoll, with the
    // file always at position 2.
    IFaceHolder<Movie> movie(new Movie(Frames(a.Frames(1)), m_speed, Frames(a.Frames(a.Count()))));
    // The movie takes the base size set by SetBaseSize, 800 x 450 unless changed.
    movie->SetSize(m_baseWidth, m_baseHeight);
    movie->SetLoop(loop);
    if (!movie->LoadFile(file.c_str())) return CreateError(file);
    movie->SetPriority(kPriorityPicture);
    movie->SetColor(kOpaqueWhite);
    movie->SetSourceRect(0.0f, 1.0f, m_baseWidth, m_baseHeight + 1.0f);
    movie->SetBlendMode(FILM::kBlendNormal);
    return AddObject(name, movie.Get());
}

int BaseLayer::CreateFade(FILM::FlagStack* args, bool white) {
    const CommandArgs a(args);
    const uint32_t start = Frames(a.Frames(1));
    const uint32_t end = Frames(a.Frames(3));
    const int in = cmd::FadeDirectionIsIn(a.Text(2));
    IFaceHolder<Mono> fade(new Mono(start, m_speed, end));
    // The fade's size stays 800 x 450, while its source rectangle follows the base size, one unit
    // shorter than the base height.
    fade->SetSize(kFadeWidth, kFadeHeight);
    fade->SetPriority(kPriorityFade);
    fade->SetSourceRect(0.0f, 1.0f, m_baseWidth, m_baseHeight - 1.0f);
    fade->SetBlendMode(FILM::kBlendNormal);
    fade->FadeAlpha(start, end, in);
    // "IN" starts covered and clears; anything else starts clear and covers.
    const uint32_t alpha = in ? 0xFFu : 0u;
    // Alpha goes in the top byte. A white fade "IN" gives 0xFFFFFFFF, and a black fade out gives
    // 0.
    fade->SetColor(alpha << 24 | (white ? 0xFFFFFFu : 0u));
    // Every fade is entered under the same name "Z".
    return AddObject(u"Z", fade.Get());
}

int BaseLayer::CreateVoice(FILM::FlagStack* args) {
    const CommandArgs a(args);
    const uint32_t start = Frames(a.Frames(1));
    if (IsSoundSkipped(start)) return 1;
    const std::u16string file = a.Text(2);
    // Arguments are 1 start, 2 file, 3 flag, 4 key and 5 end. The flag reads as -1 when true, so
    // it is compared with 0.
    auto* voice = new VoiceSound(start, Frames(a.Frames(5)), a.Bool(3) != 0);
    if (!voice->Load(file.c_str(), 0)) {
        // The voice is not in the list yet, so it is deleted here.
        delete voice;
        return CreateError(file);
    }
    const std::u16string key = a.Text(4);
    voice->SetKey(key.c_str());
    m_voices.push_back(voice);
    // The newest picture or movie gets ready to move a mouth for this key.
    if (FILM::objectBase* newest = m_objects.Find(NewestObjectName().c_str())) newest->SelectVoice(key.c_str());
    return 1;
}

int BaseLayer::LoadPendingMusic(FILM::FlagStack* args) {
    const CommandArgs a(args);
    const uint32_t start = Frames(a.Frames(1));
    if (IsSoundSkipped(start)) return 1;
    const bool restart = IsRestartChange();
    // Music is loaded only while the engine state is running, or during a restart change.
    if (!(m_engine && m_engine->GetState() == FILM::kLayerStateRunning) && !restart) return 1;
    // Music loaded before and never handed to the engine is dropped, not leaked.
    if (m_pendingMusic) DiscardSound(std::exchange(m_pendingMusic, nullptr));
    m_pendingMusicName = a.Text(2);
    // Loads the loop and intro files named by suffixes, so "town" opens "town_loop" and
    // "town_int".
    auto* music = new BgmSound(start, Frames(a.Frames(3)), BgmSound::kKindEffect);
    const std::u16string loop = m_pendingMusicName + u"_loop";
    const std::u16string intro = m_pendingMusicName + u"_int";
    if (!music->Load(loop.c_str(), intro.c_str(), 1)) {
        // The name is copied before it is cleared so the trace still shows it. An empty name with
        // no pending music leaves nothing to queue.
        const std::u16string file = m_pendingMusicName;
        m_pendingMusicName.clear();
        delete music;
        return CreateError(file);
    }
    // The music stays pending, and the destructor discards it if it is still held then.
    m_pendingMusic = music;
    return 1;
}

int BaseLayer::PlayOnChannel(int channel, uint32_t start, uint32_t end, const std::u16string& file) {
    // StopSoundChannel runs before the new file is tried, even when that load then fails.
    StopSoundChannel(channel);
    auto* sound = new BgmSound(start, end, BgmSound::kKindEffect);
    if (!sound->Load(file.c_str(), nullptr, 0)) {
        delete sound;
        return CreateError(file);
    }
    m_channels[size_t(channel)] = sound;
    return 1;
}

int BaseLayer::OpenChoice(FILM::FlagStack* args) {
    const CommandArgs a(args);
    // Arguments are 1 start, 2 first option text, 3 second option text and 4 end.
    m_choice.Arm(m_host, Frames(a.Frames(1)), Frames(a.Frames(4)), a.Text(2), a.Text(3));
    return 1;
}

}  // namespace FILMOBJ
