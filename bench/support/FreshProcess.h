#pragma once
// Measurements taken in a fresh process, as a player's first load or first
// read happens in a program that has done nothing like it before: the bench
// runs itself again with "--fresh NAME ARGS..." and the child prints one
// figure (seconds) on its standard output. A bench's main hands such a run to
// its child body before the benchmark library sees the arguments:
//
//   int main(int argc, char** argv) {
//       if (fresh::IsChild(argc, argv)) return ChildMain(fresh::ChildArgs(argc, argv));
//       ...
//   }

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace fresh {

inline bool IsChild(int argc, char** argv) { return argc >= 2 && std::string(argv[1]) == "--fresh"; }

// The child's arguments after "--fresh": the name of the measurement first.
inline std::vector<std::string> ChildArgs(int argc, char** argv) { return {argv + 2, argv + argc}; }

// The child's answer: one figure on its standard output.
inline int Answer(double seconds) {
    std::printf("%.9f\n", seconds);
    return 0;
}

// Runs this program again as a child with the arguments and returns the figure
// it printed, or a negative number when it failed.
inline double Run(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<std::string> all = {"/proc/self/exe", "--fresh"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; started && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    if (!started) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    char* end = nullptr;
    const double seconds = std::strtod(out.c_str(), &end);
    return end != out.c_str() ? seconds : -1;
}

}  // namespace fresh
