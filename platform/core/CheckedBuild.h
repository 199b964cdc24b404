#pragma once
// A checked build (the address or thread checker compiled in) runs several
// times slower than a release build, above all where threads start and end
// and where libraries are unloaded. Limits meant to catch a program that is
// held up, not one that is slow, allow for it.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ML_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ML_CHECKED_BUILD 1
#endif
#endif

#ifdef ML_CHECKED_BUILD
constexpr int kCheckedBuildSlowness = 3;
#else
constexpr int kCheckedBuildSlowness = 1;
#endif
