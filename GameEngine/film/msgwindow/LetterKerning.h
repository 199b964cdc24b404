#pragma once
// The per-letter advance adjustment of English text: narrow letters pull the
// next one closer, wide ones push it away. Japanese text uses none.

namespace FILMOBJ {

// Texels added to the advance after c (0 unless english).
int LetterKerning(char16_t c, bool english);

// The advance after every character of English text, before its adjustment.
constexpr int kEnglishLetterAdvance = 16;

// The whole step after a character of English text: a font for English text
// lays each letter into the step it gets here.
inline int EnglishLetterStep(char16_t c) { return kEnglishLetterAdvance + LetterKerning(c, true); }

}  // namespace FILMOBJ
