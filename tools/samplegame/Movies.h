#pragma once
// The sample's movies: the logo played before the title, and the harbour
// movie of the chapter openings and the ending roll.

#include <string>

namespace samplegame {

class GameFiles;
class TextPainter;

// Adds "Movie00/Logo.wmv" and "Movie00/Harbour.wmv". False (with a reason)
// when encoding fails.
bool AddMovies(GameFiles& files, const TextPainter& text, std::string* error);

}  // namespace samplegame
