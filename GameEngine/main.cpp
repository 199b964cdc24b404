// Entry point of the program. The start-up and shut-down sequence lives in the
// frame; this file only hands control to it.
#include <cstdio>

int main() {
    std::fprintf(stderr, "meridalune: the frame is not built yet\n");
    return 1;
}
