#pragma once
// Pictures and click maps of every menu screen, of the menu bar and of the
// choice display, under "System/": each screen's base picture shows its items
// as they rest; its chip picture holds the elements the screen lays over them
// (highlights, settings in force, pressed looks), at the places the screen
// takes them from; its click maps number the items for every display shape.

#include <functional>

#include "tools/samplegame/Canvas.h"

namespace samplegame {

class GameFiles;
class MenuArt;

// A small picture of gallery scene `entry` (0-based) for the thumbnails.
using ThumbnailSource = std::function<Canvas(int entry, int width, int height)>;

void AddTitleScreen(GameFiles& files, const MenuArt& art);
void AddExitPopup(GameFiles& files, const MenuArt& art);
void AddSettingsScreen(GameFiles& files, const MenuArt& art);
void AddDeviceNotice(GameFiles& files, const MenuArt& art);
void AddSaveLoadScreen(GameFiles& files, const MenuArt& art);
void AddFeelingPopup(GameFiles& files, const MenuArt& art);
void AddBackLogView(GameFiles& files, const MenuArt& art);
void AddRouteMap(GameFiles& files, const MenuArt& art);
void AddReplayGallery(GameFiles& files, const MenuArt& art, const ThumbnailSource& thumbnail);
void AddReplayVariantPopup(GameFiles& files, const MenuArt& art);
void AddMenuBar(GameFiles& files, const MenuArt& art);
void AddChoiceMaps(GameFiles& files);

// All of the above.
void AddMenuScreens(GameFiles& files, const MenuArt& art, const ThumbnailSource& thumbnail);

}  // namespace samplegame
