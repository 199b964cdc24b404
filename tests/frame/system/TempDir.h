#pragma once
// A fresh folder under /tmp for one test, removed with everything in it at the end.
// Shared by the tests of the frame's services.

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/core/Text.h"

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/ml-test-XXXXXX";
        if (mkdtemp(tmpl)) m_path = tmpl;
    }
    ~TempDir() {
        if (!m_path.empty())
            nftw(m_path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !m_path.empty(); }
    // Host form (UTF-8) and wide form, without a trailing separator.
    const std::string& Path() const { return m_path; }
    std::u16string WidePath() const { return Utf8ToWide(m_path); }

private:
    std::string m_path;
};
