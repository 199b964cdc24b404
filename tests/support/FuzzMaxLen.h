#pragma once
// The longest input a fuzz target is fed unless the command line says
// otherwise. A target whose work grows with the input, where a longer input
// reaches nothing a shorter one does not, declares its own limit with
//   ML_FUZZ_MAX_LEN(2048)
// at file scope: the flag goes in front of the command line's, so a -max_len
// given there still wins, and seeds longer than the limit are cut to it.

#include <cstddef>
#include <string>
#include <vector>

namespace mltest {

inline void PutDefaultMaxLen(int* argc, char*** argv, size_t maxLen) {
    static std::string flag;
    static std::vector<char*> args;
    flag = "-max_len=" + std::to_string(maxLen);
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag.data());
    args.push_back(nullptr);
    *argc = int(args.size() - 1);
    *argv = args.data();
}

}  // namespace mltest

#define ML_FUZZ_MAX_LEN(n)                                           \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {   \
        mltest::PutDefaultMaxLen(argc, argv, (n));                   \
        return 0;                                                    \
    }
