#include "sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "rng.h"

namespace assetgen {

const std::vector<SoundFile>& sound_files() {
    static const std::vector<SoundFile> table = {
        {1, "stunt_1/ready_97.WAV", false}, {2, "stunt_1/set_97.WAV", false}, {3, "stunt_1/go_97.WAV", false},
        {4, "audio/ap53232e.WAV", true},    {5, "audio/sk_hsnt1.WAV", true},  {6, "audio/sk_hst1.WAV", true},
        {7, "audio/jmp_1137.WAV", false},   {8, "audio/20017_1.WAV", false},  {9, "audio/breath.WAV", true},
        {10, "audio/ouch1c.WAV", false},    {11, "audio/ouch3.WAV", false},   {12, "audio/ouch4c.WAV", false},
        {13, "audio/timext2.WAV", false},   {14, "audio/Pole_af.WAV", false}, {15, "audio/Pole_ef.WAV", false},
        {16, "audio/Pole_ff.WAV", false},   {17, "audio/gr2.WAV", true},      {18, "audio/wx.WAV", false},
        {21, "audio/sm_e.WAV", true},
    };
    return table;
}

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 22050;

using Buffer = std::vector<double>;

// Chamberlin state-variable filter; returns low, band or high output.
struct Svf {
    double low = 0, band = 0;
    double run(double in, double cutoff_hz, double q, int mode) {
        double f = 2 * std::sin(kPi * std::min(cutoff_hz, kRate / 6.0) / kRate);
        double high = in - low - band / q;
        band += f * high;
        low += f * band;
        return mode == 0 ? low : mode == 1 ? band : high;
    }
};

Buffer noise(size_t n, uint64_t seed) {
    Rng r(seed);
    Buffer b(n);
    for (double& v : b) v = r.range(-1, 1);
    return b;
}

// Filters a looping buffer so that its end joins its start: the filter runs
// over the buffer twice and the second pass is kept.
Buffer filter_loop(const Buffer& in, double cutoff, double q, int mode) {
    Svf f;
    Buffer out(in.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < in.size(); ++i) out[i] = f.run(in[i], cutoff, q, mode);
    return out;
}

Buffer filter(const Buffer& in, const std::function<double(size_t)>& cutoff, double q, int mode) {
    Svf f;
    Buffer out(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = f.run(in[i], cutoff(i), q, mode);
    return out;
}

// Attack-decay envelope value at time t (seconds).
double env(double t, double attack, double decay_rate) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) * decay_rate);
}

void normalize(Buffer& b, double peak) {
    double m = 1e-9;
    for (double v : b) m = std::max(m, std::fabs(v));
    for (double& v : b) v *= peak / m;
}

// Short fades at both ends of a one-shot sound (no click at start or stop).
void fade_ends(Buffer& b, double seconds = 0.004) {
    size_t n = std::min(b.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        double g = double(i) / n;
        b[i] *= g;
        b[b.size() - 1 - i] *= g;
    }
}

Sound to_sound(const Buffer& b, int rate = kRate) {
    Sound s;
    s.rate = rate;
    s.samples.reserve(b.size());
    for (double v : b) s.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000)));
    return s;
}

// A voice-like tone: a buzz through three vowel formants, pitch falling.
Buffer voice(double seconds, double pitch0, double pitch1, const std::vector<std::array<double, 3>>& formants,
             uint64_t seed) {
    size_t n = static_cast<size_t>(seconds * kRate);
    Buffer src(n);
    double phase = 0;
    Rng r(seed);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / n;
        double pitch = pitch0 + (pitch1 - pitch0) * t;
        phase += pitch / kRate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        src[i] = saw * 0.8 + r.range(-0.08, 0.08);
    }
    Buffer out(n, 0.0);
    for (size_t k = 0; k < formants.size(); ++k) {
        Svf f;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / n;
            out[i] += f.run(src[i], formants[k][0] + (formants[k][1] - formants[k][0]) * t, 6.0, 1) * formants[k][2];
        }
    }
    return out;
}

// A spoken word from espeak-ng when it is installed, at our sample rate;
// empty when it is not (or when KELVARA_NO_ESPEAK is set, for builds that must
// match a machine without it).
Buffer spoken(const char* word) {
    if (std::getenv("KELVARA_NO_ESPEAK")) return {};
    std::string cmd = std::string("espeak-ng --stdout -v en -s 150 -p 40 \"") + word + "\" 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    if (pclose(p) != 0 || bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(&bytes[8], "WAVE", 4))
        return {};
    // walk the chunks: "fmt " for the format, "data" runs to the end (espeak streams it)
    int rate = 0, channels = 0, bits = 0;
    size_t at = 12, data = 0;
    while (at + 8 <= bytes.size()) {
        uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t(bytes[at + 7]) << 24;
        if (!std::memcmp(&bytes[at], "fmt ", 4) && at + 24 <= bytes.size()) {
            channels = bytes[at + 10] | bytes[at + 11] << 8;
            rate = bytes[at + 12] | bytes[at + 13] << 8 | bytes[at + 14] << 16;
            bits = bytes[at + 22] | bytes[at + 23] << 8;
        } else if (!std::memcmp(&bytes[at], "data", 4)) {
            data = at + 8;
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!data || bits != 16 || channels != 1 || rate < 8000) return {};
    Buffer in;
    for (size_t i = data; i + 1 < bytes.size(); i += 2) in.push_back(int16_t(bytes[i] | bytes[i + 1] << 8) / 32768.0);
    Buffer out(static_cast<size_t>(double(in.size()) * kRate / rate));
    for (size_t i = 0; i < out.size(); ++i) {
        double src = double(i) * rate / kRate;
        size_t k = static_cast<size_t>(src);
        double f = src - k;
        out[i] = k + 1 < in.size() ? in[k] * (1 - f) + in[k + 1] * f : (k < in.size() ? in[k] : 0);
    }
    // trim the silence espeak leaves around the word
    size_t first = 0, last = out.size();
    while (first < last && std::fabs(out[first]) < 0.01) ++first;
    while (last > first && std::fabs(out[last - 1]) < 0.01) --last;
    return Buffer(out.begin() + ptrdiff_t(first), out.begin() + ptrdiff_t(last));
}

Buffer countdown(int which) {
    // A clear beep (440 Hz for ready and set, 880 Hz for go) with the word
    // spoken over it: by espeak-ng when installed, else a short synthetic vowel.
    static const char* words[4] = {"", "Ready", "Set", "Go!"};
    Buffer word = spoken(words[which]);
    double len = which == 3 ? 0.9 : 0.55;
    if (!word.empty()) len = std::max(len, double(word.size()) / kRate + 0.05);
    size_t n = static_cast<size_t>(len * kRate);
    Buffer b(n);
    double freq = which == 3 ? 880.0 : 440.0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double e = env(t, 0.01, which == 3 ? 2.5 : 5.0);
        b[i] = e * (0.6 * std::sin(2 * kPi * freq * t) + 0.25 * std::sin(2 * kPi * freq * 2 * t) +
                    0.1 * std::sin(2 * kPi * freq * 3 * t));
    }
    if (word.empty()) {
        std::vector<std::array<double, 3>> f;
        double p0 = 150, p1 = 120;
        if (which == 1) f = {{{500, 400, 1.0}}, {{1800, 2200, 0.5}}, {{2600, 2800, 0.25}}};       // "re-dy"
        else if (which == 2) f = {{{550, 600, 1.0}}, {{1800, 1700, 0.5}}, {{2500, 2500, 0.25}}};  // "set"
        else f = {{{550, 400, 1.0}}, {{900, 800, 0.6}}, {{2400, 2400, 0.2}}}, p0 = 170, p1 = 110;  // "go"
        word = voice(which == 3 ? 0.6 : 0.4, p0, p1, f, 100 + which);
        for (size_t i = 0; i < word.size(); ++i) {
            double t = double(i) / word.size();
            word[i] *= std::min(1.0, t * 12) * std::min(1.0, (1 - t) * 6);
        }
    }
    normalize(word, 1.0);
    double beep = word.empty() ? 1.0 : 0.45;
    for (size_t i = 0; i < n; ++i) b[i] = b[i] * beep + (i < word.size() ? 0.8 * word[i] : 0.0);
    normalize(b, 0.85);
    fade_ends(b);
    return b;
}

Buffer applause() {
    // 4 s loop of a crowd: hundreds of hand claps (short filtered noise bursts)
    // placed around the loop, over a murmur bed.
    size_t n = 4 * kRate;
    Buffer b(n, 0.0);
    Rng r(4);
    Buffer clap_src = noise(kRate / 10, 41);
    for (int c = 0; c < 900; ++c) {
        size_t at = static_cast<size_t>(r.uniform() * n);
        double gain = r.range(0.2, 1.0);
        double tone = r.range(900, 2400);
        Svf f;
        size_t len = static_cast<size_t>(kRate * 0.03);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / kRate;
            double v = f.run(clap_src[(i + c * 37) % clap_src.size()], tone, 1.5, 1) * env(t, 0.0015, 140) * gain;
            b[(at + i) % n] += v;  // wraps around: the loop has no seam
        }
    }
    Buffer murmur = filter_loop(noise(n, 42), 500, 0.7, 1);
    for (size_t i = 0; i < n; ++i) b[i] += murmur[i] * 0.5;
    normalize(b, 0.7);
    return b;
}

Buffer snow_hiss(bool carving) {
    // Loop of snow hiss under the skis; the carving hiss is brighter and pulses with the edge.
    size_t n = carving ? 2 * kRate : 3 * kRate;
    Buffer w = noise(n, carving ? 6 : 5);
    Buffer hi = filter_loop(w, carving ? 4200 : 3000, 0.8, 1);
    Buffer lo = filter_loop(w, carving ? 900 : 600, 0.7, 1);
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / n;
        double wob = carving ? 0.75 + 0.25 * std::sin(2 * kPi * 6 * t) : 0.9 + 0.1 * std::sin(2 * kPi * 2 * t);
        b[i] = (hi[i] * 0.8 + lo[i] * 0.5) * wob;
    }
    normalize(b, carving ? 0.55 : 0.45);
    return b;
}

Buffer whoosh(double seconds, double f0, double f1, uint64_t seed, double tone) {
    size_t n = static_cast<size_t>(seconds * kRate);
    Buffer w = noise(n, seed);
    Buffer b = filter(w, [&](size_t i) { return f0 * std::pow(f1 / f0, double(i) / n); }, 2.5, 1);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / n;
        double e = std::sin(kPi * std::pow(t, 0.7));
        phase += (f0 * 0.5 + (f1 - f0) * 0.5 * t) / kRate;
        b[i] = (b[i] + tone * std::sin(2 * kPi * phase)) * e;
    }
    normalize(b, 0.8);
    fade_ends(b);
    return b;
}

Buffer thump() {
    size_t n = static_cast<size_t>(0.45 * kRate);
    Buffer crunch = filter(noise(n, 8), [](size_t) { return 1800.0; }, 1.0, 0);
    Buffer b(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        phase += (45 + 60 * std::exp(-t * 25)) / kRate;
        b[i] = std::sin(2 * kPi * phase) * env(t, 0.003, 9) + crunch[i] * env(t, 0.002, 22) * 0.9;
    }
    normalize(b, 0.9);
    fade_ends(b);
    return b;
}

Buffer breathing() {
    // One breath in and one out per loop, through the mouth: filtered noise swells.
    size_t n = static_cast<size_t>(1.6 * kRate);
    Buffer w = noise(n, 9);
    Buffer in = filter_loop(w, 1500, 1.2, 1), out = filter_loop(w, 900, 1.0, 1);
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / n;
        double a = t < 0.45 ? std::pow(std::sin(kPi * t / 0.45), 2) : 0;
        double c = t > 0.5 && t < 0.95 ? std::pow(std::sin(kPi * (t - 0.5) / 0.45), 2) : 0;
        b[i] = in[i] * a * 0.7 + out[i] * c;
    }
    normalize(b, 0.5);
    return b;
}

Buffer crash(int variant) {
    // A body hitting snow and ice: a low thud, a crunch and a short grunt.
    size_t n = static_cast<size_t>((0.55 + 0.1 * variant) * kRate);
    Buffer crunch = filter(noise(n, 10 + variant), [&](size_t) { return 1200.0 + 500 * variant; }, 0.9, 1);
    std::vector<std::array<double, 3>> f = {{{700, 450, 1.0}}, {{1200, 900, 0.5}}, {{2500, 2400, 0.2}}};
    Buffer grunt = voice(0.3, 180 + 25 * variant, 120, f, 20 + variant);
    normalize(grunt, 1.0);
    Buffer b(n, 0.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        phase += (55 + 80 * std::exp(-t * 30)) / kRate;
        b[i] = std::sin(2 * kPi * phase) * env(t, 0.002, 10) + crunch[i] * env(t, 0.001, 12 + 3 * variant) * 1.2;
        size_t g = i - static_cast<size_t>(0.05 * kRate);
        if (i >= static_cast<size_t>(0.05 * kRate) && g < grunt.size()) {
            double gt = double(g) / grunt.size();
            b[i] += grunt[g] * 0.5 * std::min(1.0, gt * 10) * (1 - gt);
        }
    }
    normalize(b, 0.9);
    fade_ends(b);
    return b;
}

Buffer chime() {
    // Rising bell arpeggio: C6 E6 G6 C7 with inharmonic partials.
    size_t n = static_cast<size_t>(1.3 * kRate);
    Buffer b(n, 0.0);
    const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 4; ++k) {
        size_t start = static_cast<size_t>(k * 0.09 * kRate);
        for (size_t i = start; i < n; ++i) {
            double t = double(i - start) / kRate;
            double e = env(t, 0.002, 4.0);
            b[i] += e * (std::sin(2 * kPi * notes[k] * t) + 0.4 * std::sin(2 * kPi * notes[k] * 2.76 * t) * std::exp(-t * 6) +
                         0.2 * std::sin(2 * kPi * notes[k] * 5.4 * t) * std::exp(-t * 10));
        }
    }
    normalize(b, 0.8);
    fade_ends(b);
    return b;
}

Buffer pole(int variant) {
    // A pole planted in snow: a hard tick, then a short squeaky crunch.
    size_t n = static_cast<size_t>(0.22 * kRate);
    Buffer crunch = filter(noise(n, 14 + variant), [&](size_t i) { return 2600.0 - 4000.0 * i / n + 400 * variant; },
                           2.0, 1);
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate - 0.004;  // a few quiet samples before the tick
        b[i] = std::sin(2 * kPi * (1900 + 300 * variant) * t) * env(t, 0.0005, 120) * 0.6 +
               crunch[i] * env(t - 0.008, 0.004, 28);
    }
    fade_ends(b, 0.002);
    normalize(b, 0.7);
    return b;
}

Buffer scrape() {
    // Loop of skis grinding over sand, brick or wet snow: gritty bursts over a rough band.
    size_t n = 2 * kRate;
    Buffer w = noise(n, 17);
    Buffer band = filter_loop(w, 1100, 1.5, 1);
    Buffer grit(n);
    Rng r(171);
    double level = 0;
    size_t grain = kRate / 80;
    std::vector<double> grains(n / grain + 1);
    for (double& g : grains) g = r.range(0.3, 1.0);
    for (size_t i = 0; i < n; ++i) {
        // grain level interpolated around the loop (last grain joins the first)
        size_t k = i / grain;
        double t = double(i % grain) / grain;
        double g0 = grains[k % grains.size()], g1 = grains[(k + 1) % (n / grain)];
        level = g0 + (g1 - g0) * t;
        grit[i] = band[i] * level;
    }
    Buffer hi = filter_loop(w, 5000, 0.8, 2);
    for (size_t i = 0; i < n; ++i) grit[i] += hi[i] * 0.15;
    normalize(grit, 0.5);
    return grit;
}

Buffer engine() {
    // Two-stroke sled engine: a loop of exactly 40 firing periods (50 Hz at 22050 Hz),
    // so it wraps without a click at any playback frequency.
    const int period = 441;  // samples per firing at 22050 Hz: 50 Hz
    const int firings = 40;
    size_t n = size_t(period) * firings;
    Buffer b(n, 0.0);
    Rng r(21);
    Buffer w = noise(n, 211);
    Buffer exhaust = filter_loop(w, 700, 2.0, 1);
    for (int f = 0; f < firings; ++f) {
        double gain = 0.85 + 0.15 * r.uniform();
        for (int i = 0; i < period; ++i) {
            double t = double(i) / kRate;
            double pulse = std::exp(-t * 160) * (std::sin(2 * kPi * 150 * t) + 0.5 * std::sin(2 * kPi * 310 * t));
            b[size_t(f) * period + i] += gain * pulse;
        }
    }
    Buffer body = filter_loop(b, 1400, 0.9, 0);
    for (size_t i = 0; i < n; ++i) {
        body[i] = body[i] + exhaust[i] * 0.35 + 0.25 * std::sin(2 * kPi * 50.0 * double(i) / kRate);
    }
    normalize(body, 0.7);
    return body;
}
}  // namespace

Sound make_sound(int slot) {
    switch (slot) {
        case 1: return to_sound(countdown(1));
        case 2: return to_sound(countdown(2));
        case 3: return to_sound(countdown(3));
        case 4: return to_sound(applause());
        case 5: return to_sound(snow_hiss(false));
        case 6: return to_sound(snow_hiss(true));
        case 7: return to_sound(whoosh(0.7, 400, 3000, 7, 0.0));
        case 8: return to_sound(thump());
        case 9: return to_sound(breathing());
        case 10: return to_sound(crash(0));
        case 11: return to_sound(crash(1));
        case 12: return to_sound(crash(2));
        case 13: return to_sound(chime());
        case 14: return to_sound(pole(0));
        case 15: return to_sound(pole(1));
        case 16: return to_sound(pole(2));
        case 17: return to_sound(scrape());
        case 18: return to_sound(whoosh(1.1, 300, 5000, 18, 0.15));
        case 21: return to_sound(engine());
        default: return {};
    }
}

}  // namespace assetgen
