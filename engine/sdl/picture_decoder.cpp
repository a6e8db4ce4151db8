// The one picture decoder: JPEG through libjpeg (scaled by eighths on the
// way, by its DCT), PNG through libpng (shrunk row by row), EXIF orientation through
// libexif. Both libraries report errors by a long jump, so everything a
// decode holds lives in a record made before it and freed after it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's headers need FILE declared before them, and its error codes its configuration.
#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>
#include <png.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "engine/sdl/sdl_backend.h"

namespace eng::sdl {

namespace {

// Beyond what libjpeg needs for a baseline picture of any size; a
// progressive picture too large to hold within it is refused.
constexpr long kJpegWorkingMemory = 96L * 1024 * 1024;
// Far beyond any camera's progressive JPEG (they use about ten).
constexpr int kMostJpegScans = 200;
// libjpeg-turbo's DCT scaling gives every M/8 from 1/8 to 8/8.
constexpr Reductions kJpegReductions{.eighths = true};
// An interlaced PNG is decoded whole before it is shrunk; larger ones are refused.
constexpr long long kMostInterlacedPngBytes = 64LL * 1024 * 1024;
// libpng hands over full-size rows only, so the size chosen with these limits is reached entirely
// by RowSink's shrinking, while a JPEG is scaled by libjpeg first.
constexpr Reductions kPngReductions{.mostStep = 1 << 16};

// ---- the file ----

struct OpenFile {
    std::FILE* file = nullptr;
    // Closes the file on every way out of decodeImageFile; file is null when openPicture refused.
    ~OpenFile() {
        if (file) std::fclose(file);
    }
};

enum class Format { Jpeg, Png, Other };

// Opens a regular file only: a pipe or a device in its place could stall the game.
std::FILE* openPicture(const std::string& path, std::string& refusal) {
    // O_NONBLOCK makes the open return at once on a pipe that has no writer. The type is checked
    // afterwards on the descriptor itself, so what was checked is what gets read, and the flag is
    // cleared again for the plain reads that follow.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        refusal = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refusal = "not a file";
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, 0);
    std::FILE* file = ::fdopen(fd, "rb");
    // Once fdopen succeeds the stream owns the descriptor; only on failure must it be closed by
    // hand.
    if (!file) ::close(fd);
    return file;
}

// Tells the format by the leading bytes, not by the file's name. A file shorter than a signature
// fails the length tests and counts as Other.
Format sniff(std::FILE* file) {
    unsigned char head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    // The decoders read the signature themselves, so the stream must stand at its start again.
    std::rewind(file);
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got == 8 && std::memcmp(head, png, 8) == 0) return Format::Png;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Format::Jpeg;
    return Format::Other;
}

// The sides are widened to long long before the product, which could overflow 32 bits. A picture
// of exactly kMostPicturePixels still passes.
bool tooManyPixels(long long width, long long height) { return width * height > kMostPicturePixels; }

// A request without a stop flag cannot be cancelled. Relaxed order is enough because the flag
// guards no other data.
bool stopped(const PictureRequest& request) { return request.stop && request.stop->load(std::memory_order_relaxed); }
constexpr const char* kStopped = "no longer wanted";

std::string sizeText(long long width, long long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The caller asks for a size as the picture is seen, but the decoder works on sides as they are
// stored. When the orientation swaps sides, a request for 300 x 200 becomes 200 x 300 here, and
// applyOrientation turns the result back at the end.
PictureRequest storedRequest(const PictureRequest& upright, int orientation) {
    PictureRequest stored = upright;
    if (orientationSwapsSides(orientation)) std::swap(stored.width, stored.height);
    return stored;
}

// Rows at the decoded size go straight into the picture; larger rows are shrunk to it.
struct RowSink {
    Bitmap direct;
    std::optional<RowShrinker> shrinker;
    // Counts every row handed in; runJpeg compares it with the expected height to notice a picture
    // that ended early.
    int rows = 0;

    // Must come before the first add. It sets up either direct or shrinker, and add and take go by
    // whether shrinker is there.
    void start(int rowWidth, int rowCount, int width, int height) {
        if (rowWidth == width && rowCount == height) {
            direct = Bitmap(width, height);
        } else {
            shrinker.emplace(rowWidth, rowCount, width, height);
        }
    }
    void add(const std::uint8_t* rgba) {
        if (shrinker) {
            shrinker->addRow(rgba);
        } else if (rows < direct.height) {
            // Copies a full row of direct.width RGBA pixels, so the caller's buffer must hold that
            // many; the height test above keeps extra rows from running past the bitmap.
            std::memcpy(direct.pixel(0, rows), rgba, static_cast<std::size_t>(direct.width) * 4);
        }
        ++rows;
    }
    // Moves the picture out, so it is called once, after the last row.
    Bitmap take() { return shrinker ? shrinker->take() : std::move(direct); }
};

// ---- JPEG ----

int exifOrientation(const jpeg_decompress_struct& info) {
    // Looks through the markers runJpeg asked libjpeg to keep. Other data, such as XMP, also
    // travels in APP1, hence the test of the prefix. The first Exif block that parses decides; a
    // missing or out-of-range value gives 1, which means upright.
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        ExifData* data = exif_data_new_from_data(m->data, m->data_length);
        if (!data) continue;
        int value = 1;
        if (ExifEntry* e = exif_data_get_entry(data, EXIF_TAG_ORIENTATION)) {
            // The two bytes are in the byte order the Exif block declares, and are read only if
            // the entry really is a short of that size.
            if (e->format == EXIF_FORMAT_SHORT && e->size >= 2) value = exif_get_short(e->data, exif_data_get_byte_order(data));
        }
        exif_data_unref(data);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// Warnings that mean picture data is missing or wrong; the others (stray
// bytes between segments, an unknown JFIF revision) leave the picture whole.
bool isDamage(int code) {
    switch (code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return true;
        default:
            return false;
    }
}

struct JpegDecode {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    // Set only after jpeg_create_decompress returns, so the destructor does not destroy a
    // decompressor that was never fully made.
    bool created = false;
    // libjpeg carries on after a warning, so runJpeg has to look at this flag between its calls.
    bool damaged = false;
    std::string refusal;
    std::vector<std::uint8_t> row;
    RowSink sink;

    ~JpegDecode() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

JpegDecode& decodeOf(j_common_ptr info) { return *static_cast<JpegDecode*>(info->client_data); }

// libjpeg requires that this never returns, hence the jump back to the setjmp in runJpeg. A
// refusal already recorded is kept, since it names the earlier cause.
void onJpegError(j_common_ptr info) {
    JpegDecode& d = decodeOf(info);
    if (d.refusal.empty() && info->err->msg_code == JERR_NO_BACKING_STORE) {
        d.refusal = "needs more than " + std::to_string(kJpegWorkingMemory >> 20) + " MB to decode";
    } else if (d.refusal.empty()) {
        char message[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, message);
        d.refusal = message;
    }
    std::longjmp(d.jump, 1);
}

void onJpegMessage(j_common_ptr info, int level) {
    // Negative levels are warnings, the others are trace messages.
    if (level >= 0 || !isDamage(info->err->msg_code)) return;
    JpegDecode& d = decodeOf(info);
    if (!d.damaged) {
        char message[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, message);
        d.refusal = message;
    }
    d.damaged = true;
}

// A progressive file has its scans read inside jpeg_start_decompress, before the row loop gets a
// turn, so the limit is enforced from this callback. Scan 200 is accepted and scan 201 ends the
// decode; onJpegError keeps the text set here.
void onJpegProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMostJpegScans) return;
    decodeOf(info).refusal = "more than " + std::to_string(kMostJpegScans) + " scans";
    onJpegError(info);
}

// Adobe's CMYK and YCCK pictures store their inks inverted.
void cmykToRgba(const std::uint8_t* cmyk, std::uint8_t* rgba, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        // All four inks are read before anything is written, because runJpeg passes the same
        // buffer as source and target. Each value becomes the light left over: pure cyan (255, 0,
        // 0, 0), not inverted, gives c = 0 and m = y = k = 255, so RGB (0, 255, 255).
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        // Adding 127 rounds to the nearest value: c = k = 128 gives 16511 / 255 = 64.
        rgba[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        rgba[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        rgba[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        rgba[3] = 255;
    }
}

// Everything it touches lives in d, so a long jump out of libjpeg skips nothing.
bool runJpeg(JpegDecode& d, std::FILE* file, const PictureRequest& upright, int& orientation) {
    if (setjmp(d.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    // jpeg_create_decompress clears the record and makes mem, so this limit and the progress
    // monitor can only be set after it.
    d.info.mem->max_memory_to_use = kJpegWorkingMemory;
    d.progress.progress_monitor = onJpegProgress;
    d.info.progress = &d.progress;
    jpeg_stdio_src(&d.info, file);
    // Has to precede jpeg_read_header, which otherwise drops the APP1 data that exifOrientation
    // needs. 0xFFFF is enough for any marker, whose length field has 16 bits.
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    if (d.damaged) return false;
    if (tooManyPixels(d.info.image_width, d.info.image_height)) {
        d.refusal = "claims " + sizeText(d.info.image_width, d.info.image_height) + " pixels";
        return false;
    }
    orientation = exifOrientation(d.info);
    const DecodeSize size = decodeSize(static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height),
                                       storedRequest(upright, orientation), kJpegReductions);
    d.info.scale_num = static_cast<unsigned>(size.num);
    d.info.scale_denom = static_cast<unsigned>(size.denom);
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not into RGB, so these pictures come out as four inks a
    // pixel and cmykToRgba does the rest. Both outputs take four bytes a pixel, so one row buffer
    // fits either.
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&d.info);
    const int width = static_cast<int>(d.info.output_width);
    const int height = static_cast<int>(d.info.output_height);
    d.row.resize(static_cast<std::size_t>(width) * 4);
    // The rows arrive at libjpeg's scaled size; the sink shrinks whatever still separates that
    // from the size wanted.
    d.sink.start(width, height, size.width, size.height);
    while (d.info.output_scanline < d.info.output_height && !d.damaged) {
        if (stopped(upright)) {
            d.refusal = kStopped;
            return false;
        }
        JSAMPROW rows[1] = {d.row.data()};
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
        if (cmyk) cmykToRgba(d.row.data(), d.row.data(), width, d.info.saw_Adobe_marker);
        d.sink.add(d.row.data());
    }
    if (d.damaged || d.sink.rows != height) return false;
    // Finishing reads on to the end of the file and can still report damage, so the flag is tested
    // once more.
    jpeg_finish_decompress(&d.info);
    return !d.damaged;
}

std::optional<Bitmap> decodeJpeg(std::FILE* file, const PictureRequest& request, std::string& refusal) {
    JpegDecode d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = onJpegError;
    d.errors.emit_message = onJpegMessage;
    // jpeg_create_decompress preserves err and client_data, so both are set beforehand and the
    // callbacks can find d from the first call on.
    d.info.client_data = &d;
    int orientation = 1;
    if (!runJpeg(d, file, request, orientation)) {
        refusal = "JPEG " + (d.refusal.empty() ? std::string("damaged") : d.refusal);
        return std::nullopt;
    }
    Bitmap picture = d.sink.take();
    if (orientation <= 1) return picture;
    return applyOrientation(picture, orientation);
}

// ---- PNG ----

struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string refusal;
    std::vector<std::uint8_t> row;
    Bitmap whole;  // an interlaced picture, before it is shrunk
    std::vector<png_bytep> rows;
    RowSink sink;

    ~PngDecode() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void onPngError(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (d->refusal.empty()) d->refusal = message;
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on; with a null handler libpng would print them itself.
void onPngWarning(png_structp, png_const_charp) {}

bool runPng(PngDecode& d, std::FILE* file, const PictureRequest& request) {
    // Any later libpng error lands here, so this comes before the calls that can fail.
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_chunk_malloc_max(d.png, PNG_USER_CHUNK_MALLOC_MAX);
    png_set_chunk_cache_max(d.png, 1000);
    png_init_io(d.png, file);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (tooManyPixels(width, height)) {
        d.refusal = "claims " + sizeText(width, height) + " pixels";
        return false;
    }
    // Every kind of PNG as 8-bit RGBA.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(d.png);
    // Makes the conversions above count in the reported row size, which is then checked because
    // every row buffer below is sized at w * 4 bytes.
    png_read_update_info(d.png, d.info);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (png_get_rowbytes(d.png, d.info) != static_cast<std::size_t>(w) * 4) {
        d.refusal = "of a kind that gives no RGBA rows";
        return false;
    }
    const DecodeSize size = decodeSize(w, h, request, kPngReductions);
    d.sink.start(w, h, size.width, size.height);
    if (passes > 1) {
        // At four bytes a pixel, 4096 x 4096 is exactly 64 MB and passes; one more column is
        // refused.
        if (static_cast<long long>(w) * h * 4 > kMostInterlacedPngBytes) {
            d.refusal = "interlaced and " + sizeText(w, h) + " pixels, more than can be held to shrink it";
            return false;
        }
        d.whole = Bitmap(w, h);
        d.rows.resize(static_cast<std::size_t>(h));
        // The row pointers lead into whole, which must not be replaced until png_read_image has
        // run all passes.
        for (int y = 0; y < h; ++y) d.rows[static_cast<std::size_t>(y)] = d.whole.pixel(0, y);
        png_read_image(d.png, d.rows.data());
        for (int y = 0; y < h; ++y) d.sink.add(d.whole.pixel(0, y));
    } else {
        d.row.resize(static_cast<std::size_t>(w) * 4);
        for (int y = 0; y < h; ++y) {
            if (stopped(request)) {
                d.refusal = kStopped;
                return false;
            }
            png_read_row(d.png, d.row.data(), nullptr);
            d.sink.add(d.row.data());
        }
    }
    // The end of the file too: a PNG cut after its last row is still cut.
    png_read_end(d.png, nullptr);
    return true;
}

std::optional<Bitmap> decodePng(std::FILE* file, const PictureRequest& request, std::string& refusal) {
    PngDecode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onPngError, onPngWarning);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info || !runPng(d, file, request)) {
        refusal = "PNG " + (d.refusal.empty() ? std::string("damaged") : d.refusal);
        return std::nullopt;
    }
    return d.sink.take();
}

}  // namespace

// Returns the picture, or nothing with the reason in refusal when the caller gave one; on success
// refusal is left untouched.
std::optional<Bitmap> decodeImageFile(const std::string& path, const PictureRequest& request, std::string* refusal) {
    std::string why;
    std::optional<Bitmap> picture;
    OpenFile open{openPicture(path, why)};
    if (open.file) {
        switch (sniff(open.file)) {
            case Format::Jpeg: picture = decodeJpeg(open.file, request, why); break;
            case Format::Png: picture = decodePng(open.file, request, why); break;
            case Format::Other: why = "neither a JPEG nor a PNG"; break;
        }
    }
    if (picture && picture->empty()) {
        picture.reset();
        why = "no pixels";
    }
    if (!picture && refusal) *refusal = why;
    return picture;
}

}  // namespace eng::sdl
