#include "FakeEngine.h"

#include <cstdio>

namespace plotweave::test {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

void FakeEngine::Log(const char* op, const char16_t* name, int value) {
    if (!logCalls) return;
    std::string line = op;
    if (name) line += " " + Narrow(name);
    if (value != INT32_MIN) line += " " + std::to_string(value);
    calls.push_back(line);
}

int FakeEngine::AddRoutePoint(int point, const char16_t* scriptPath) {
    Log("AddRoutePoint", scriptPath, point);
    if (scriptListMode) return 0;
    char name[16];
    std::snprintf(name, sizeof name, "SP%03d", point);
    std::u16string wide(name, name + std::strlen(name));
    backLog.push_back({3, scriptPath});
    game[wide] = 1;
    system[wide] = 1;
    return 1;
}

IFile* FakeEngine::OpenFile(const char16_t* path) {
    Log("OpenFile", path);
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    auto* file = new MemoryFile(path, it->second);
    file->AddRef();
    return file;
}

}  // namespace plotweave::test
