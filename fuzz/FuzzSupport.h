// The working folder of a fuzz harness: <temp>/zz_fuzz_<name>_<pid>, made the
// working directory (the program opens data files relative to it) and removed
// at exit. A crash or an interrupt ends a fuzzer without its exit handlers, so
// each start also removes the folders of its name whose process is gone.
// libFuzzer reads its arguments after LLVMFuzzerInitialize, so relative corpus
// folders and file flags are made absolute first, and crash, leak and timeout
// files go to the folder the fuzzer was started in unless a prefix is given.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzzsupport {

namespace detail {

inline std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

inline void removeAtExit() {
    if (folder().empty()) return;
    std::error_code ec;
    std::filesystem::current_path(folder().parent_path(), ec);
    std::filesystem::remove_all(folder(), ec);
}

inline char* copyOf(const std::string& s) { return strdup(s.c_str()); }

// The arguments with relative paths made absolute against `base`, and an
// artifact prefix of base when none is given. The copies live to the end.
inline void absoluteArguments(int* argc, char*** argv, const std::filesystem::path& base) {
    if (!argc || !argv || !*argv) return;
    static auto& args = *new std::vector<char*>;  // never destroyed: libFuzzer holds on to it
    args.assign(*argv, *argv + *argc);
    bool prefixed = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = args[i];
        if (arg.empty()) continue;
        if (arg[0] != '-') {
            if (arg[0] != '/') args[i] = copyOf((base / arg).string());
            continue;
        }
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="}) {
            const size_t n = std::strlen(flag);
            if (arg.compare(0, n, flag) != 0) continue;
            if (std::strcmp(flag, "-artifact_prefix=") == 0 || std::strcmp(flag, "-exact_artifact_path=") == 0)
                prefixed = true;
            if (arg.size() > n && arg[n] != '/' && arg[n] != '@') args[i] = copyOf(flag + (base / arg.substr(n)).string());
        }
    }
    if (!prefixed) args.push_back(copyOf("-artifact_prefix=" + base.string() + "/"));
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
}

}  // namespace detail

// Makes and enters the folder (aborts when it cannot) after fixing up the
// arguments libFuzzer passed to LLVMFuzzerInitialize. Returns its path.
inline std::string enterWorkFolder(const std::string& name, int* argc, char*** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    detail::absoluteArguments(argc, argv, fs::current_path(ec));
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) std::abort();
    const std::string prefix = "zz_fuzz_" + name + "_";
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string leaf = entry.path().filename().string();
        if (leaf.rfind(prefix, 0) != 0 || leaf.size() == prefix.size() || leaf.size() > prefix.size() + 9) continue;
        const std::string digits = leaf.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        std::error_code removeError;
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), removeError);
    }
    const fs::path dir = base / (prefix + std::to_string(getpid()));
    fs::remove_all(dir, ec);  // a leftover of an earlier process with this id
    fs::create_directories(dir, ec);
    if (ec || chdir(dir.c_str()) != 0) std::abort();
    detail::folder() = dir;
    std::atexit(detail::removeAtExit);
    return dir.string();
}

}  // namespace fuzzsupport
