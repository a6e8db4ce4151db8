// Every sound of the game, synthesized: 44.1 kHz, 16-bit mono WAV, normalised
// just below full scale, with a short fade at both ends so nothing clicks.
// Noise comes from a fixed-seed generator, so each file is the same every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetgen/generators.h"

namespace assetgen {

namespace {

constexpr int kSampleRate = 44100;
constexpr double kPeak = 0.89;      // about -1 dB below full scale
constexpr double kFadeSeconds = 0.005;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>;

class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : state_(seed) {}
    // Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ / 2147483648.0 - 1.0;
    }
    double between(double low, double high) { return low + (high - low) * (next() + 1) / 2; }

private:
    std::uint32_t state_;
};

// Band-pass biquad (constant peak gain), for shaping noise into claps and voices.
class BandPass {
public:
    BandPass(double centre, double q) {
        const double w = kTwoPi * centre / kSampleRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2 * std::cos(w) / a0;
        a2_ = (1 - alpha) / a0;
    }
    double step(double x) {
        const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class LowPass {
public:
    explicit LowPass(double cutoff) : k_(1 - std::exp(-kTwoPi * cutoff / kSampleRate)) {}
    double step(double x) { return y_ += k_ * (x - y_); }

private:
    double k_;
    double y_ = 0;
};

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kSampleRate), 0.0); }
double timeOf(std::size_t i) { return static_cast<double>(i) / kSampleRate; }

// A tone whose pitch follows `hertz(t)`, with amplitude `envelope(t)`.
template <typename Pitch, typename Envelope>
void addSweep(Samples& out, double start, double seconds, Pitch hertz, Envelope envelope) {
    double phase = 0;
    const auto first = static_cast<std::size_t>(start * kSampleRate);
    const auto count = static_cast<std::size_t>(seconds * kSampleRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = timeOf(i);
        out[first + i] += envelope(t) * std::sin(phase);
        phase += kTwoPi * hertz(t) / kSampleRate;
    }
}

// A bell-like note: a few inharmonic partials, each dying away faster than the last.
void addBell(Samples& out, double start, double hertz, double decay, double level) {
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.76, 0.35, 1.8}, {5.4, 0.15, 3.0}};
    for (const auto& p : partials) {
        addSweep(out, start, out.size() / double(kSampleRate) - start, [&](double) { return hertz * p[0]; },
                 [&](double t) { return level * p[1] * std::exp(-t * decay * p[2]) * std::min(1.0, t / 0.002); });
    }
}

// One hand clap: a burst of band-passed noise with a sharp attack.
void addClap(Samples& out, NoiseSource& noise, double start, double level) {
    BandPass body(noise.between(900, 1800), 1.2);
    const auto first = static_cast<std::size_t>(start * kSampleRate);
    const auto count = static_cast<std::size_t>(0.06 * kSampleRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = timeOf(i);
        const double envelope = std::min(1.0, t / 0.0008) * std::exp(-t / 0.011);
        out[first + i] += level * envelope * body.step(noise.next());
    }
}

// Fade both ends to exact silence, then scale the loudest sample to kPeak.
void finish(Samples& s) {
    const auto fade = std::min(s.size() / 2, static_cast<std::size_t>(kFadeSeconds * kSampleRate));
    for (std::size_t i = 0; i < fade; ++i) {
        const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fade);
        s[i] *= gain;
        s[s.size() - 1 - i] *= gain;
    }
    double loudest = 0;
    for (double v : s) loudest = std::max(loudest, std::abs(v));
    if (loudest == 0) throw std::logic_error("a synthesized sound came out silent");
    for (double& v : s) v *= kPeak / loudest;
}

void putLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void writeWav(const std::filesystem::path& file, Samples samples) {
    finish(samples);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    putLittleEndian(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    putLittleEndian(bytes, 16, 4);              // format chunk size
    putLittleEndian(bytes, 1, 2);               // PCM
    putLittleEndian(bytes, 1, 2);               // mono
    putLittleEndian(bytes, kSampleRate, 4);
    putLittleEndian(bytes, kSampleRate * 2, 4);  // bytes per second
    putLittleEndian(bytes, 2, 2);               // bytes per frame
    putLittleEndian(bytes, 16, 2);              // bits per sample
    bytes += "data";
    putLittleEndian(bytes, dataBytes, 4);
    for (double v : samples) {
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        putLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Soft click: a short, low-passed tick with a little body.
Samples buttonClick() {
    Samples s = silence(0.07);
    NoiseSource noise(11);
    LowPass soften(3500);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        s[i] = soften.step(noise.next()) * std::exp(-t / 0.004);
    }
    addSweep(s, 0, 0.07, [](double t) { return 1400 - 4000 * t; },
             [](double t) { return 0.5 * std::exp(-t / 0.012); });
    return s;
}

// Bright two-note chime, a fifth apart, the second note a little later.
Samples snapChime() {
    Samples s = silence(1.1);
    addBell(s, 0.0, 1318.5, 4.0, 1.0);
    addBell(s, 0.11, 1975.5, 3.5, 0.9);
    return s;
}

// Springy pick-up: a rising tone that wobbles like a spring and settles.
Samples springBoing() {
    Samples s = silence(0.42);
    addSweep(
        s, 0, 0.42,
        [](double t) { return 240 + 260 * (1 - std::exp(-t / 0.06)) + 90 * std::exp(-t / 0.12) * std::sin(kTwoPi * 14 * t); },
        [](double t) { return std::min(1.0, t / 0.004) * std::exp(-t / 0.14); });
    addSweep(s, 0, 0.42, [](double t) { return 2 * (240 + 260 * (1 - std::exp(-t / 0.06))); },
             [](double t) { return 0.25 * std::exp(-t / 0.08); });
    return s;
}

// Soft slide back: a gentle falling glide over a breath of low noise.
Samples slideBack() {
    Samples s = silence(0.36);
    NoiseSource noise(23);
    LowPass hush(900);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        s[i] = 0.5 * hush.step(noise.next()) * std::sin(std::numbers::pi * t / 0.36);
    }
    addSweep(s, 0, 0.36, [](double t) { return 620 * std::exp(-t / 0.25); },
             [](double t) { return 0.6 * std::sin(std::numbers::pi * t / 0.36); });
    return s;
}

// A few seconds of clapping that swells and dies away, with a crowd's "ah"
// rising underneath like a cheer.
Samples applause() {
    const double seconds = 3.6;
    Samples s = silence(seconds);
    NoiseSource noise(2026);
    const auto swell = [&](double t) { return std::sin(std::numbers::pi * std::min(1.0, t / seconds)); };
    for (double t = 0.01; t < seconds - 0.08;) {
        addClap(s, noise, t, noise.between(0.5, 1.0) * (0.35 + 0.65 * swell(t)));
        t += noise.between(0.004, 0.03) / (0.3 + swell(t));
    }
    BandPass vowelLow(750, 3), vowelHigh(1150, 4);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double n = noise.next();
        const double cheer = std::pow(std::sin(std::numbers::pi * std::min(1.0, t / (0.8 * seconds))), 2);
        s[i] += 1.6 * cheer * (vowelLow.step(n) + 0.6 * vowelHigh.step(n));
    }
    return s;
}

// Bubble pop: a quick upward blip with a tiny burst at its start.
Samples bubblePop() {
    Samples s = silence(0.09);
    addSweep(s, 0, 0.09, [](double t) { return 380 + 14000 * t; },
             [](double t) { return std::min(1.0, t / 0.002) * std::exp(-t / 0.018); });
    NoiseSource noise(7);
    LowPass soften(5000);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += 0.3 * soften.step(noise.next()) * std::exp(-timeOf(i) / 0.003);
    return s;
}

// Tiny blink: a soft, short upward "blip".
Samples eyeBlink() {
    Samples s = silence(0.1);
    addSweep(s, 0, 0.1, [](double t) { return 900 + 5000 * t; },
             [](double t) { return std::min(1.0, t / 0.006) * std::exp(-t / 0.025); });
    return s;
}

}  // namespace

void generateSounds(const std::filesystem::path& outDir) {
    writeWav(outDir / "button.wav", buttonClick());
    writeWav(outDir / "chime.wav", snapChime());
    writeWav(outDir / "boing2.wav", springBoing());
    writeWav(outDir / "return1.wav", slideBack());
    writeWav(outDir / "applause.wav", applause());
    writeWav(outDir / "pop.wav", bubblePop());
    writeWav(outDir / "splashblink.wav", eyeBlink());
}

}  // namespace assetgen
