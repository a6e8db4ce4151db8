// Sound files: every sound the game plays is a short 44.1 kHz 16-bit mono WAV,
// normalised, that starts and ends in silence so it never clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kResources = JIGWELL_RESOURCE_DIR;

struct Wav {
    std::string problem;  // empty when the file reads as PCM WAV
    int format = 0, channels = 0, sampleRate = 0, bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

// Starts at the last byte, which is the highest, and shifts down to the first: 44 AC 00 00 in hex
// gives 0xAC44, or 44100. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended. The caller must make sure that the bytes exist.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Walks the chunks in file order and skips unknown ones. A file that cannot be opened reads as
// empty and so reports that it is not a WAVE file.
Wav readWav(const std::filesystem::path& file) {
    Wav wav;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        wav.problem = "not a RIFF WAVE file";
        return wav;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = littleEndian(bytes, at + 4, 4);
        // Checked before the body is touched, so the reads below stay inside the file.
        if (at + 8 + size > bytes.size()) {
            wav.problem = "chunk " + id + " runs past the end";
            return wav;
        }
        // Sixteen bytes are enough for the last field read, which fills bytes 14 and 15 of the
        // body.
        if (id == "fmt " && size >= 16) {
            wav.format = static_cast<int>(littleEndian(bytes, at + 8, 2));
            wav.channels = static_cast<int>(littleEndian(bytes, at + 10, 2));
            wav.sampleRate = static_cast<int>(littleEndian(bytes, at + 12, 4));
            wav.bitsPerSample = static_cast<int>(littleEndian(bytes, at + 22, 2));
            haveFormat = true;
        } else if (id == "data") {
            // A trailing odd byte is dropped, since it cannot form a sample.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, at + 8 + i, 2)));
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) wav.problem = "no format chunk";
    return wav;
}

// Widened to int before abs, so -32768 gives 32768. The range is cut at the end of the samples,
// and an empty one gives 0.
int loudest(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

const char* const kSounds[] = {"button.wav", "chime.wav",    "boing2.wav",     "return1.wav",
                               "applause.wav", "pop.wav", "splashblink.wav"};

TEST(Sounds, AreShortNormalisedMonoPcmThatStartAndEndSilent) {
    constexpr int kFullScale = 32767;
    // 22 samples at 44100 a second last about 0.5 ms.
    constexpr std::size_t kHalfMillisecond = 22;
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const Wav wav = readWav(kResources / name);
        ASSERT_EQ(wav.problem, "");
        EXPECT_EQ(wav.format, 1);  // PCM
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.sampleRate, 44100);
        EXPECT_EQ(wav.bitsPerSample, 16);
        // Must stop the test here: front, back and n - kHalfMillisecond below need a file with
        // enough samples.
        ASSERT_GT(wav.samples.size(), 1000u);
        EXPECT_LE(wav.samples.size(), 5u * 44100) << "longer than five seconds";
        // The limits in whole numbers are 26213 for the peak, 327 for the first and last sample
        // and 1638 for the half millisecond at either end.
        EXPECT_GE(loudest(wav.samples, 0, wav.samples.size()), kFullScale * 8 / 10) << "not normalised";
        const std::size_t n = wav.samples.size();
        EXPECT_LE(std::abs(int(wav.samples.front())), kFullScale / 100);
        EXPECT_LE(std::abs(int(wav.samples.back())), kFullScale / 100);
        EXPECT_LE(loudest(wav.samples, 0, kHalfMillisecond), kFullScale / 20) << "starts with a click";
        EXPECT_LE(loudest(wav.samples, n - kHalfMillisecond, n), kFullScale / 20) << "ends with a click";
    }
}

}  // namespace
