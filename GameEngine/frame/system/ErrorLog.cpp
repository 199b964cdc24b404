#include "GameEngine/frame/system/ErrorLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "GameEngine/frame/system/FolderListings.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/WorkProgress.h"

namespace {
std::atomic<bool> g_enabled{false};
// Whether start-up has settled the log (named its file, or found it off). Until
// then lines are kept whether or not the log is on yet: the settings that
// switch it on are read after the user settings and the packs, whose problems
// belong in the run's file.
std::atomic<bool> g_settled{false};
std::mutex g_lock;

struct LogFile {
    std::u16string name;
    std::u16string firstLine;
    bool created = false;  // something was written under this name
    // Lines written before the run's file was named (what start-up found
    // wrong), kept for that file.
    std::string early;
};

// At most this much is kept of the lines written before the name: the lines
// the error output had no room for in a start's burst come here too.
constexpr size_t kMaxEarlyBytes = 256 * 1024;

// Never destroyed: the lines the error output could not take come into the
// log from exit handlers too.
LogFile& Log() {
    static LogFile* log = new LogFile;
    return *log;
}

std::u16string& Name() { return Log().name; }

void NewName(std::u16string_view name) {
    Log().name = name;
    Log().created = false;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = AsFileOperation([&] { return write(fd, p, left); });
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Appends bytes to the named file, after the run's first line and the early
// lines when nothing was written under this name yet; whether they were
// written. Under g_lock.
bool Append(LogFile& log, std::string bytes) {
    if (!log.created) {
        std::string head;
        if (!log.firstLine.empty()) head = WideToAnsi(log.firstLine) + "\n";
        bytes = head + log.early + bytes;
    }
    // The name is kept as UTF-8 on disk so the host shows it as written.
    const std::string path = NativePath(log.name);
    const int fd = AsFileOperation([&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644); });
    if (fd < 0) return false;
    if (!log.created) ForgetFolderOf(path);  // the file may be new in its folder
    const bool written = WriteAll(fd, bytes);
    AsFileOperation([&] { return close(fd); });
    if (written) {
        log.created = true;
        log.early.clear();
    }
    return written;
}

// Sets the run's first line; what start-up found wrong goes into the run's
// file now. Under g_lock.
void SetFirstLine(LogFile& log, std::u16string_view line) {
    log.firstLine = line;
    if (g_enabled && !log.name.empty() && !log.early.empty()) Append(log, std::string());
}
}  // namespace

void SetErrorLogEnabled(bool enabled) { g_enabled = enabled; }

bool IsErrorLogEnabled() { return g_enabled; }

bool IsErrorLogTakingLines() { return g_enabled || !g_settled; }

std::u16string ErrorLogNameFor(const std::tm& t) {
    return Format(u"Err%d年%d月%d日%d時%d分%d秒.txt", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec);
}

bool MakeErrorLogName(std::u16string_view firstLine) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_settled = true;
    if (!g_enabled) {
        Log().early.clear();
        return false;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    NewName(ErrorLogNameFor(local));
    if (!firstLine.empty()) SetFirstLine(Log(), firstLine);
    return true;
}

std::u16string GetErrorLogName() {
    std::lock_guard<std::mutex> lock(g_lock);
    return Name();
}

void SetErrorLogName(std::u16string_view name) {
    std::lock_guard<std::mutex> lock(g_lock);
    NewName(name);
    Log().early.clear();
    g_settled = false;
}

void SetErrorLogFirstLine(std::u16string_view line) {
    std::lock_guard<std::mutex> lock(g_lock);
    SetFirstLine(Log(), line);
}

bool ErrorLogWrite(std::u16string_view line) {
    if (!IsErrorLogTakingLines()) return false;
    std::string bytes = WideToAnsi(line);
    bytes.push_back('\n');
    std::lock_guard<std::mutex> lock(g_lock);
    LogFile& log = Log();
    if (log.name.empty()) {
        if (g_settled || log.early.size() + bytes.size() > kMaxEarlyBytes) return false;
        log.early += bytes;
        return true;
    }
    return g_enabled && Append(log, std::move(bytes));
}
