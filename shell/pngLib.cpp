#include "shell/pngLib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/bytes.h"
#include "engine/jpeg.h"

namespace shell::pngLib {

namespace {

// Random access to a file's bytes; a read past the end gives fewer bytes, never more.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t readAt(std::uint64_t position, std::span<std::uint8_t> out) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t readAt(std::uint64_t position, std::span<std::uint8_t> out) override {
        if (position >= bytes_.size()) return 0;
        std::size_t count = std::min<std::size_t>(out.size(), bytes_.size() - position);
        std::memcpy(out.data(), bytes_.data() + position, count);
        return count;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads through a window of the file, so the byte-by-byte searches cost one
// system call per window rather than per step.
class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd), window_(64 * 1024) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t readAt(std::uint64_t position, std::span<std::uint8_t> out) override {
        std::size_t copied = 0;
        while (copied < out.size()) {
            std::uint64_t at = position + copied;
            if (at < windowStart_ || at >= windowStart_ + windowLength_) {
                if (!fillWindow(at)) break;
            }
            std::size_t offset = static_cast<std::size_t>(at - windowStart_);
            std::size_t count = std::min(out.size() - copied, windowLength_ - offset);
            std::memcpy(out.data() + copied, window_.data() + offset, count);
            copied += count;
        }
        return copied;
    }

private:
    // A read error counts as the end of the file.
    bool fillWindow(std::uint64_t at) {
        windowStart_ = at;
        windowLength_ = 0;
        for (;;) {
            ssize_t got = ::pread(fd_, window_.data(), window_.size(), static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            windowLength_ = static_cast<std::size_t>(got);
            return true;
        }
    }

    int fd_;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

// Opens a regular file for reading, or gives the file system's reason why not.
struct OpenedFile {
    int fd = -1;
    std::string error;
};

OpenedFile openForReading(const std::filesystem::path& path) {
    // Non-blocking so that a named pipe in place of the file cannot stall the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {-1, path.string() + ": " + std::strerror(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int reason = errno;
        ::close(fd);
        return {-1, path.string() + ": " + std::strerror(reason)};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {-1, path.string() + ": " + std::strerror(S_ISDIR(info.st_mode) ? EISDIR : EINVAL)};
    }
    return {fd, {}};
}

namespace jpeg = eng::jpeg;

JpegResult jpegFailure(std::string_view message) { return {std::string(message), std::nullopt}; }
PngResult pngFailure(std::string_view message) { return {std::string(message), std::nullopt}; }

// SOI is looked for at even offsets only: bytes 0-1, 2-3, ...
std::optional<std::uint64_t> findStartOfImage(ByteSource& source) {
    std::array<std::uint8_t, 2> pair{};
    for (std::uint64_t position = 0;; position += 2) {
        if (source.readAt(position, pair) < pair.size()) return std::nullopt;
        if (pair[0] == jpeg::kMarker && pair[1] == jpeg::kStartOfImage) return position;
    }
}

// The position just after the last SOF0 or SOF2 marker at or after `from`,
// at any byte offset: a thumbnail's frame header comes before the main one.
std::optional<std::uint64_t> findLastFrameHeader(ByteSource& source, std::uint64_t from) {
    std::optional<std::uint64_t> afterMarker;
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::uint64_t chunkStart = from;
    for (;;) {
        std::size_t count = source.readAt(chunkStart, chunk);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const bool frame = chunk[i + 1] == jpeg::kBaselineFrame || chunk[i + 1] == jpeg::kProgressiveFrame;
            if (chunk[i] == jpeg::kMarker && frame) afterMarker = chunkStart + i + 2;
        }
        if (count < chunk.size()) return afterMarker;
        // Keep the last byte: a marker may straddle two chunks.
        chunkStart += count - 1;
    }
}

JpegResult readJpegInfo(ByteSource& source) {
    std::optional<std::uint64_t> soi = findStartOfImage(source);
    if (!soi) return jpegFailure(soiMessage);

    std::uint64_t app0 = *soi + 2;
    std::array<std::uint8_t, 2> pair{};
    if (source.readAt(app0, pair) < pair.size() || pair[0] != jpeg::kMarker || pair[1] != jpeg::kApp0) {
        return jpegFailure(app0Message);
    }
    // Without its length the segment ends the file: nothing follows to search.
    if (source.readAt(app0 + 2, pair) < pair.size()) return {};
    // The length counts its own two bytes, so the search starts two bytes
    // before the segment's end.
    std::uint64_t searchFrom = app0 + static_cast<std::uint64_t>(eng::bigEndian16(pair.data()));

    std::optional<std::uint64_t> afterMarker = findLastFrameHeader(source, searchFrom);
    if (!afterMarker) return {};

    // Length (2 bytes, skipped), precision, lines, samples per line. A file
    // that ends inside them holds no frame header that can be read.
    std::array<std::uint8_t, 7> header{};
    if (source.readAt(*afterMarker, header) < header.size()) return {};
    JpegInfo info;
    info.bitDepth = header[2];
    info.height = eng::bigEndian16(&header[3]);
    info.width = eng::bigEndian16(&header[5]);
    return {{}, info};
}

PngResult readPngInfo(ByteSource& source) {
    constexpr std::array<std::uint8_t, 4> signature = {0x89, 'P', 'N', 'G'};
    constexpr std::array<std::uint8_t, 4> ihdr = {'I', 'H', 'D', 'R'};

    std::array<std::uint8_t, 4> word{};
    if (source.readAt(0, word) < word.size() || word != signature) return pngFailure(pngMessage);

    std::uint64_t position = 4;
    for (;; position += 4) {
        if (source.readAt(position, word) < word.size()) return pngFailure(ihdrMessage);
        if (word == ihdr) break;
    }

    // Width, height, bit depth, colour type, compression, filter, interlace.
    // A file that ends inside them has no IHDR chunk to read either.
    std::array<std::uint8_t, 13> data{};
    if (source.readAt(position + 4, data) < data.size()) return pngFailure(ihdrMessage);
    PngInfo info;
    info.width = eng::bigEndian32(&data[0]);
    info.height = eng::bigEndian32(&data[4]);
    info.bitDepth = data[8];
    info.colorType = data[9];
    info.filterMethod = data[11];
    info.interlaceMethod = data[12];
    return {{}, info};
}

}  // namespace

JpegResult jpegInfoFromBytes(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return readJpegInfo(source);
}

PngResult pngInfoFromBytes(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return readPngInfo(source);
}

JpegResult getJpegInfo(std::string_view fileName, eng::Dir baseDir) {
    OpenedFile file = openForReading(eng::pathFor(fileName, baseDir));
    if (file.fd < 0) return jpegFailure(file.error);
    FileSource source(file.fd);
    return readJpegInfo(source);
}

PngResult getPngInfo(std::string_view fileName, eng::Dir baseDir) {
    OpenedFile file = openForReading(eng::pathFor(fileName, baseDir));
    if (file.fd < 0) return pngFailure(file.error);
    FileSource source(file.fd);
    return readPngInfo(source);
}

}  // namespace shell::pngLib
