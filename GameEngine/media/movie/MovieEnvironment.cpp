/*
 * Keeps one process-wide MovieEnvironment behind a mutex, and readers get a copy, so a later set
 * leaves copies already taken unchanged.
 */
#include "GameEngine/media/movie/MovieEnvironment.h"

#include <mutex>

namespace {
std::mutex g_lock;
MovieEnvironment g_env;
}  // namespace

void SetMovieEnvironment(MovieEnvironment env) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_env = std::move(env);
}

MovieEnvironment GetMovieEnvironment() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_env;
}
