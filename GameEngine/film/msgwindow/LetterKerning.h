#pragma once
// The per-letter advance adjustment of English text: narrow letters pull the
// next one closer, wide ones push it away. Japanese text uses none.

namespace FILMOBJ {

// Texels added to the advance after c (0 unless english).
int LetterKerning(char16_t c, bool english);

}  // namespace FILMOBJ
