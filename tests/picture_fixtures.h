#pragma once
// Pictures written by the reference encoders, for tests and benchmarks:
// JPEGs in every colour space libjpeg writes, baseline or progressive, with
// an APP1 segment of one's own; PNGs of any colour type, interlaced or not.
// A painter makes the rows one at a time, so a huge picture written to a
// file never sits in memory.
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pictures {

using Bytes = std::vector<std::uint8_t>;
// Fills row y: the picture's samples (1 gray, 3 RGB, 4 CMYK or RGBA, and so
// on) of every pixel, 8 bits each unless the picture says otherwise.
using RowPainter = std::function<void(int y, std::span<std::uint8_t> row)>;

struct JpegOptions {
    int width = 1, height = 1;
    J_COLOR_SPACE input = JCS_RGB;        // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK samples
    J_COLOR_SPACE stored = JCS_UNKNOWN;   // the file's colour space; unknown: libjpeg's choice
    bool progressive = false;
    int quality = 90;
    const Bytes* app1 = nullptr;          // an APP1 body, written first after the start marker
    bool jfif = true;                     // the JFIF APP0 segment
};

inline int samplesOf(J_COLOR_SPACE space) { return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3; }

// dest sets the compressor's destination; returns nothing, libjpeg exits on errors.
inline void compressJpeg(const JpegOptions& options, const RowPainter& paint,
                         const std::function<void(jpeg_compress_struct&)>& dest) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    dest(cinfo);
    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    cinfo.input_components = samplesOf(options.input);
    cinfo.in_color_space = options.input;
    jpeg_set_defaults(&cinfo);
    if (options.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, options.stored);
    cinfo.write_JFIF_header = options.jfif ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (options.app1) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.app1->data(), static_cast<unsigned>(options.app1->size()));
    Bytes row(static_cast<std::size_t>(options.width) * static_cast<std::size_t>(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        paint(static_cast<int>(cinfo.next_scanline), row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

inline Bytes encodeJpeg(const JpegOptions& options, const RowPainter& paint) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    compressJpeg(options, paint, [&](jpeg_compress_struct& cinfo) { jpeg_mem_dest(&cinfo, &buffer, &size); });
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

inline bool writeJpegFile(const std::filesystem::path& path, const JpegOptions& options, const RowPainter& paint) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    compressJpeg(options, paint, [&](jpeg_compress_struct& cinfo) { jpeg_stdio_dest(&cinfo, out); });
    return std::fclose(out) == 0;
}

struct PngOptions {
    std::uint32_t width = 1, height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    int interlace = PNG_INTERLACE_NONE;
};

// write gets the encoder's bytes as they come.
inline void compressPng(const PngOptions& options, const RowPainter& paint, png_rw_ptr write, void* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, sink, write, nullptr);
    png_set_IHDR(png, info, options.width, options.height, options.bitDepth, options.colorType, options.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (options.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16] = {};
        for (int i = 0; i < 16; ++i) palette[i] = {static_cast<png_byte>(i * 16), 0, static_cast<png_byte>(255 - i * 16)};
        png_set_PLTE(png, info, palette, 16);
    }
    png_write_info(png, info);
    Bytes row(png_get_rowbytes(png, info));
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < options.height; ++y) {
            paint(static_cast<int>(y), row);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

inline Bytes encodePng(const PngOptions& options, const RowPainter& paint) {
    Bytes bytes;
    compressPng(
        options, paint,
        [](png_structp png, png_bytep data, png_size_t length) {
            auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
            out->insert(out->end(), data, data + length);
        },
        &bytes);
    return bytes;
}

inline bool writePngFile(const std::filesystem::path& path, const PngOptions& options, const RowPainter& paint) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    compressPng(
        options, paint,
        [](png_structp png, png_bytep data, png_size_t length) {
            std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png)));
        },
        out);
    return std::fclose(out) == 0;
}

// One colour all over, given as the samples of one pixel.
inline RowPainter solid(std::vector<std::uint8_t> samples) {
    return [samples = std::move(samples)](int, std::span<std::uint8_t> row) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = samples[i % samples.size()];
    };
}

// An EXIF APP1 body saying how the camera was held.
inline Bytes exifOrientation(int orientation) {
    return {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,  // header, first directory at 8
            0, 1,                                                   // one entry
            0x01, 0x12, 0, 3, 0, 0, 0, 1,                           // Orientation, SHORT, count 1
            0, static_cast<std::uint8_t>(orientation), 0, 0,        // its value
            0, 0, 0, 0};                                            // no next directory
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

}  // namespace pictures
