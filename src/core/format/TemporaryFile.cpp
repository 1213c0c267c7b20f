/*
 * Names temporary files after the writing process and later deletes those whose process is gone,
 * by reading the id back out of the name and asking the system about it.
 */
#include "format/TemporaryFile.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

namespace kiv {

namespace fs = std::filesystem;

std::string TemporaryPath(const std::string& path) {
    return path + "." + std::to_string(::getpid()) + ".tmp";
}

namespace {

// The process id in "name.<pid>.tmp", or 0 when the name is not of that form.
pid_t WriterOf(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return 0;
    name.remove_suffix(suffix.size());
    const std::size_t dot = name.rfind('.');
    // Allows the dot and ten digits at most, so the sum below cannot overflow.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size() || name.size() - dot > 11) return 0;
    long long pid = 0;
    for (char c : name.substr(dot + 1)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& dir) {
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec), end; !ec && it != end;
         it.increment(ec)) {
        const pid_t writer = WriterOf(it->path().filename().string());
        if (writer == 0 || writer == ::getpid()) continue;
        // Signal 0 sends nothing and only checks that the process exists. ESRCH alone proves it
        // has ended; a refused permission means it is alive.
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // still writing (or not ours to judge)
        // A separate error code, so that one failing entry does not end the directory loop.
        std::error_code type;
        if (!it->is_regular_file(type)) continue;
        if (fs::remove(it->path(), type)) ++removed;
    }
    return removed;
}

}  // namespace kiv
