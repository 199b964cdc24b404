/*
 * Counts and names this process's threads through the entries of /proc/self/task. The settled
 * count polls until the list shrinks to what is expected, and ThreadsLeftAtExit builds the exit
 * message from that count and the thread names.
 */
#include "GameEngine/frame/app/ProcessThreads.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int CountProcessThreads() {
    DIR* d = opendir("/proc/self/task");
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

int CountProcessThreadsSettled(int expected) {
    int count = CountProcessThreads();
    // A joined thread leaves the list within moments; one that runs on stays.
    for (int tries = 0; count > expected && tries < 200; ++tries) {
        usleep(1000);
        count = CountProcessThreads();
    }
    return count;
}

std::string ProcessThreadNames() {
    std::string names;
    DIR* d = opendir("/proc/self/task");
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            // Up to 63 characters of a thread's comm line are kept; the trailing line end is
            // stripped below.
            char buf[64] = {};
            if (std::fgets(buf, sizeof buf, f)) {
                std::string n(buf);
                while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
                if (!names.empty()) names += ", ";
                names += n;
            }
            std::fclose(f);
        }
    }
    closedir(d);
    return names;
}

std::string ThreadsLeftAtExit(int meantToRun) {
    // The calling thread counts as one. With meantToRun 2, expected is 3, and 5 threads left give
    // "2 threads still running".
    const int expected = 1 + meantToRun;
    const int left = CountProcessThreadsSettled(expected);
    // An unknown count (-1) is always at or below expected, so it reports nothing.
    if (left <= expected) return {};
    return "meridalune: " + std::to_string(left - expected) + " threads still running at exit (" +
           ProcessThreadNames() + ")\n";
}
