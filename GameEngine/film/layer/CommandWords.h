#pragma once
// The command words of the script language (compared case-sensitively, with
// their brackets) and the small conversions of their arguments.

#include <string_view>

namespace FILM::cmd {

inline constexpr std::u16string_view kSkipFrame = u"[SkipFRAME]";
inline constexpr std::u16string_view kCreateBg = u"[CreateBG]";
inline constexpr std::u16string_view kPlayMovie = u"[PlayMovie]";
inline constexpr std::u16string_view kEndRoll = u"[EndRoll]";
inline constexpr std::u16string_view kPlayVoice = u"[PlayVoice]";
inline constexpr std::u16string_view kPlayBgm = u"[PlayBgm]";
inline constexpr std::u16string_view kPlaySe = u"[PlaySe]";
inline constexpr std::u16string_view kAudioComment = u"[AudioComment]";
inline constexpr std::u16string_view kEndBgm = u"[EndBGM]";
inline constexpr std::u16string_view kBlackFade = u"[BlackFade]";
inline constexpr std::u16string_view kWhiteFade = u"[WhiteFade]";
inline constexpr std::u16string_view kSetSelect = u"[SetSELECT]";
inline constexpr std::u16string_view kNext = u"[Next]";
inline constexpr std::u16string_view kExit = u"[Exit]";
inline constexpr std::u16string_view kMoveSom = u"[MoveSom]";
inline constexpr std::u16string_view kPrintText = u"[PrintText]";

// Whether the name is one of the command words above.
bool IsCommandWord(std::u16string_view name);

// 1 for the direction "IN" exactly; anything else (even "in") fades out.
int FadeDirectionIsIn(std::u16string_view direction);
// Motion levels 1 to 5 give 51 to 255 (level x 51); any other level 0.
int SomLevelToValue(int level);

}  // namespace FILM::cmd
