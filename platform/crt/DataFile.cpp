// Resolution of data file names: exact match first, then case-insensitive per
// component, confined to the data folder.
#include "platform/crt/DataFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace crt {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool equalsIgnoreCase(const char* a, const std::string& b) {
    size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The entry of `dir` whose name equals `component` ignoring case; the first in
// byte order when several do, so the choice is the same on every run.
bool findIgnoringCase(const std::string& dir, const std::string& component, std::string* found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    std::vector<std::string> matches;
    while (struct dirent* e = ::readdir(d)) {
        if (equalsIgnoreCase(e->d_name, component)) matches.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (matches.empty()) return false;
    *found = *std::min_element(matches.begin(), matches.end());
    return true;
}

// Splits the name into components; false when it must be refused.
bool splitName(const char* name, std::vector<std::string>* parts) {
    if (!name || !*name) return false;
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s[0] == '/') return false;                                              // absolute
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) return false;  // drive
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts->push_back(part);
        start = end + 1;
    }
    return !parts->empty();
}

}  // namespace

bool resolveDataPath(const char* name, std::string* path, bool mustExist) {
    std::vector<std::string> parts;
    if (!splitName(name, &parts)) return false;

    std::string exact;
    for (const std::string& p : parts) exact += (exact.empty() ? "" : "/") + p;
    if (exists(exact)) {
        *path = exact;
        return true;
    }

    std::string resolved;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string candidate = resolved + (resolved.empty() ? "" : "/") + parts[i];
        std::string match;
        if (exists(candidate)) {
            resolved = candidate;
        } else if (findIgnoringCase(resolved, parts[i], &match)) {
            resolved += (resolved.empty() ? "" : "/") + match;
        } else if (!mustExist && i + 1 == parts.size()) {
            resolved = candidate;
        } else {
            return false;
        }
    }
    *path = resolved;
    return true;
}

FILE* openDataFile(const char* name, const char* mode) {
    if (!mode) return nullptr;
    bool writes = std::strpbrk(mode, "wa+") != nullptr;
    std::string path;
    if (!resolveDataPath(name, &path, !writes)) return nullptr;
    return openRegularFile(path.c_str(), mode);
}

FILE* openRegularFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    int flags = 0;
    bool truncate = false;
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        flags = update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
        truncate = true;
        break;
    case 'a':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    // O_NONBLOCK: opening a named pipe would otherwise wait for its other end.
    // The kind of file is checked on what was opened, not on the name, and only
    // a regular file is truncated.
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENOENT;
        return nullptr;
    }
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags == -1 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) == -1 ||
        (truncate && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

}  // namespace crt
