#pragma once
// The mouth of a picture: the region that frame A of a voice key covers, and the
// copy of a mouth frame's region into the picture. Frames are A8R8G8B8.

#include "GameEngine/film/objects/VoiceSlots.h"

namespace FILMOBJ {

// Picture rows and columns the region scan looks at.
constexpr int kMouthScanWidth = 800;
constexpr int kMouthScanHeight = 452;

// Finds the region on frame A: x, y = the first opaque pixel in row order; width =
// the opaque run of that row from there; height = the opaque run of that column.
void ScanMouthRegion(MouthPart* part);
// Copies the region of `frame` into the picture, clipped to both buffers.
void CopyMouthRegion(const MouthPart& part, IFBuffer* frame, IFBuffer* picture);

}  // namespace FILMOBJ
