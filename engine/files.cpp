#include "engine/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "jigwell";

std::optional<DirectoryConfig>& configuredDirectories() {
    static std::optional<DirectoryConfig> config;
    return config;
}

// An unset, empty or relative XDG variable is ignored, as the XDG rules ask.
std::optional<fs::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

fs::path homeDirectory() {
    if (auto home = absoluteFromEnvironment("HOME")) return *home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return fs::path(entry->pw_dir);
    }
    std::error_code ignored;
    return fs::current_path(ignored);
}

fs::path xdgHome(const char* variable, const fs::path& fallbackUnderHome) {
    if (auto path = absoluteFromEnvironment(variable)) return *path;
    return homeDirectory() / fallbackUnderHome;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself survive a power cut; a folder that cannot be
// synced does not undo a write that has already landed.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

DirectoryConfig defaultDirectories(const fs::path& resourceDir, const std::optional<fs::path>& dataDir) {
    DirectoryConfig config;
    config.resource = resourceDir;
    if (dataDir) {
        config.documents = *dataDir / "documents";
        config.temporary = *dataDir / "tmp";
    } else {
        config.documents = xdgHome("XDG_DATA_HOME", fs::path(".local") / "share") / kAppFolder;
        config.temporary = xdgHome("XDG_CACHE_HOME", ".cache") / kAppFolder;
    }
    return config;
}

void setDirectories(const DirectoryConfig& config) { configuredDirectories() = config; }

// Until the app sets them, the directories are the desktop defaults, with
// resources looked up from the working directory.
const DirectoryConfig& directories() {
    auto& config = configuredDirectories();
    if (!config) config = defaultDirectories(fs::path(), std::nullopt);
    return *config;
}

fs::path dirPath(Dir dir) {
    const DirectoryConfig& config = directories();
    switch (dir) {
        case Dir::Resource:
            return config.resource;
        case Dir::Documents:
        case Dir::Temporary: {
            const fs::path& path = dir == Dir::Documents ? config.documents : config.temporary;
            // A folder that cannot be made shows up as a failed read or write later.
            std::error_code ignored;
            fs::create_directories(path, ignored);
            return path;
        }
    }
    return {};
}

fs::path pathFor(std::string_view file, Dir dir) { return dirPath(dir) / fs::path(file); }

std::optional<std::string> readFile(const fs::path& path) {
    // Non-blocking so that a named pipe in place of a file cannot stall the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool writeAtomically(const fs::path& path, const std::function<bool(const fs::path& temporary)>& write) {
    if (path.filename().empty()) return false;
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    // A hidden, unique name in the target's own folder, so the rename never
    // crosses file systems and never meets another writer's temporary file.
    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::close(fd);

    bool written = write(temporary);
    if (written) {
        // Flushed to the disk before the rename, so the target is never half a file.
        const int synced = ::open(temporary.c_str(), O_RDONLY);
        written = synced >= 0 && ::fsync(synced) == 0;
        if (synced >= 0) written = ::close(synced) == 0 && written;
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes) {
    return writeAtomically(path, [bytes](const fs::path& temporary) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) return false;
        const bool written = writeAll(fd, bytes);
        return ::close(fd) == 0 && written;
    });
}

}  // namespace eng
