/*
 * Gives the advance adjustment after a letter of English text: -7 for i, j, l, I; 8 for m, w; 11
 * for M, W, Q; 4 for other capitals; otherwise 0.
 */
#include "GameEngine/film/msgwindow/LetterKerning.h"

namespace FILMOBJ {

int LetterKerning(char16_t c, bool english) {
    if (!english) return 0;
    switch (c) {
    case u'i':
    case u'j':
    case u'l':
        return -7;
    case u'm':
    case u'w':
        return 8;
    default:
        break;
    }
    if (c < u'A' || c > u'Z') return 0;
    switch (c) {
    case u'M':
    case u'W':
    case u'Q':
        return 11;
    case u'I':
        return -7;
    default:
        return 4;
    }
}

}  // namespace FILMOBJ
