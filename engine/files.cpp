#include "engine/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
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

FileRead readFileAtMost(const fs::path& path, std::size_t limit) {
    FileRead found;
    auto fail = [&found](FileRead::Result result, int number) {
        found.result = result;
        found.error = std::error_code(number, std::generic_category());
        found.bytes.clear();
        return found;
    };
    // Non-blocking so that a named pipe in place of a file cannot stall the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno == ENOENT ? FileRead::Result::Missing : FileRead::Result::Unreadable, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int number = errno;
        ::close(fd);
        return fail(FileRead::Result::Unreadable, number);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(FileRead::Result::NotAFile, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        ::close(fd);
        return fail(FileRead::Result::TooLarge, EFBIG);
    }
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int number = errno;
            ::close(fd);
            return fail(FileRead::Result::Unreadable, number);
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the limit all the same.
        if (found.bytes.size() + static_cast<std::size_t>(got) > limit) {
            ::close(fd);
            return fail(FileRead::Result::TooLarge, EFBIG);
        }
        found.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    found.result = FileRead::Result::Read;
    return found;
}

std::optional<std::string> readFile(const fs::path& path) {
    FileRead found = readFileAtMost(path, std::numeric_limits<std::size_t>::max());
    if (found.result != FileRead::Result::Read) return std::nullopt;
    return std::move(found.bytes);
}

namespace {

// Temporary files are ".<target name>.tmp-XXXXXX" beside their target.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

bool isTemporaryName(std::string_view name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark == 0) return false;
    const std::string_view random = name.substr(mark + kTemporaryMark.size());
    if (random.size() != kTemporaryRandomLength) return false;
    for (char c : random)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void setError(std::error_code* error, int number) {
    if (error) *error = std::error_code(number, std::generic_category());
}

}  // namespace

bool writeAtomically(const fs::path& path, const std::function<bool(const fs::path& temporary)>& write,
                     std::error_code* error) {
    if (path.filename().empty()) {
        setError(error, EINVAL);
        return false;
    }
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    // A hidden, unique name in the target's own folder, so the rename never
    // crosses file systems and never meets another writer's temporary file.
    std::string name = ".";
    name += path.filename().string();
    name += kTemporaryMark;
    name += "XXXXXX";
    std::string temporary = (folder / name).string();
    const int held = ::mkstemp(temporary.data());
    if (held < 0) {
        setError(error, errno);
        return false;
    }
    // Held locked until the write ends, so a start-up clearing leftovers
    // passes over a temporary file that is still being written.
    ::flock(held, LOCK_EX);

    int failure = 0;
    errno = 0;
    bool written = write(temporary);
    if (!written) failure = errno ? errno : EIO;
    if (written) {
        // Flushed to the disk before the rename, so the target is never half a file.
        const int synced = ::open(temporary.c_str(), O_RDONLY);
        written = synced >= 0 && ::fsync(synced) == 0;
        if (synced >= 0) written = ::close(synced) == 0 && written;
        if (!written) failure = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) ::unlink(temporary.c_str());
    ::close(held);
    if (!written) {
        setError(error, failure);
        return false;
    }
    syncFolder(folder);
    return true;
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::error_code* error) {
    return writeAtomically(
        path,
        [bytes](const fs::path& temporary) {
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0) return false;
            const bool written = writeAll(fd, bytes);
            const int writeError = errno;
            const bool closed = ::close(fd) == 0;
            if (!written) errno = writeError;
            return closed && written;
        },
        error);
}

void removeLeftoverTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTemporaryName(it->path().filename().string())) continue;
        std::error_code kindError;
        if (!fs::is_regular_file(it->symlink_status(kindError))) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
        ::close(fd);
    }
}

}  // namespace eng
