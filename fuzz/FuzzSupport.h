// The working folder of a fuzz harness: <temp>/zz_fuzz_<name>_<pid>, made the
// working directory (the program opens data files relative to it) and removed
// at exit. A crash or an interrupt ends a fuzzer without its exit handlers, so
// each start also removes the folders of its name whose process is gone, unless
// they hold libFuzzer's artifacts (crash-, leak-, timeout-, oom- files land in
// the working directory when no -artifact_prefix is given).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

namespace detail {

inline std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

inline bool holdsArtifacts(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string leaf = entry.path().filename().string();
        for (const char* kind : {"crash-", "leak-", "timeout-", "oom-", "slow-unit-"}) {
            if (leaf.rfind(kind, 0) == 0) return true;
        }
    }
    return false;
}

inline void removeFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    if (holdsArtifacts(dir)) {
        std::fprintf(stderr, "keeping %s: it holds fuzzer artifacts\n", dir.c_str());
        return;
    }
    std::filesystem::remove_all(dir, ec);
}

inline void removeAtExit() {
    if (folder().empty()) return;
    std::error_code ec;
    std::filesystem::current_path(folder().parent_path(), ec);
    removeFolder(folder());
}

}  // namespace detail

// Makes and enters the folder; aborts when it cannot. Returns its path.
inline std::string enterWorkFolder(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) std::abort();
    const std::string prefix = "zz_fuzz_" + name + "_";
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string leaf = entry.path().filename().string();
        if (leaf.rfind(prefix, 0) != 0 || leaf.size() == prefix.size() || leaf.size() > prefix.size() + 9) continue;
        const std::string digits = leaf.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) detail::removeFolder(entry.path());
    }
    const fs::path dir = base / (prefix + std::to_string(getpid()));
    detail::removeFolder(dir);  // a leftover of an earlier process with this id
    fs::create_directories(dir, ec);
    if (ec || chdir(dir.c_str()) != 0) std::abort();
    detail::folder() = dir;
    std::atexit(detail::removeAtExit);
    return dir.string();
}

}  // namespace fuzzsupport
