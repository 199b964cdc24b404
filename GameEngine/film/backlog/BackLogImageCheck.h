#pragma once
// Whether a stream holds a whole back-log image: the magic, records of the
// types a slot file may hold, each read to its end within its limits, and the
// end record. Nothing is rebuilt and no flag store is touched. Every image
// that the back log's Read or Replay takes passes, so what fails here cannot
// be loaded: the save screen learns of a damaged slot before the game that
// runs is left for it.

#include "GameEngine/film/data/ByteStream.h"

namespace FILM {

bool IsWholeBackLogImage(IByteStream* stream);

}  // namespace FILM
