// Seeded random numbers and value noise: every random choice of the generator
// comes from here, so the same seed always gives the same data folder.
#pragma once
#include <cmath>
#include <cstdint>

namespace assetgen {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Roughly normal, mean 0, deviation 1 (sum of uniforms: cheap and portable).
    double gauss() {
        double s = 0;
        for (int i = 0; i < 6; ++i) s += uniform();
        return (s - 3.0) * 1.41421356;
    }
private:
    uint64_t state_;
};

// Hash of an integer lattice point to [0, 1).
inline double lattice(int64_t x, int64_t y, uint32_t seed) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B185EBCA87ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                 (uint64_t(seed) << 32 | seed);
    h ^= h >> 33; h *= 0xFF51AFD7ED558CCDull; h ^= h >> 33; h *= 0xC4CEB9FE1A85EC53ull; h ^= h >> 33;
    return (h >> 11) * (1.0 / 9007199254740992.0);
}

// Smooth value noise in [0, 1); `period` > 0 makes it repeat every `period` units in x.
inline double value_noise(double x, double y, uint32_t seed, int period = 0) {
    double fx = std::floor(x), fy = std::floor(y);
    int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto wrap = [period](int64_t v) { return period > 0 ? ((v % period) + period) % period : v; };
    double a = lattice(wrap(ix), iy, seed), b = lattice(wrap(ix + 1), iy, seed);
    double c = lattice(wrap(ix), iy + 1, seed), d = lattice(wrap(ix + 1), iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal sum of value noise, in [0, 1).
inline double fbm(double x, double y, uint32_t seed, int octaves, int period = 0) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * value_noise(x, y, seed + i * 101, period);
        norm += amp;
        amp *= 0.5;
        x *= 2; y *= 2;
        if (period) period *= 2;
    }
    return sum / norm;
}

// Value noise that repeats every `px` units in x and `py` units in y.
inline double tiled_value_noise(double x, double y, uint32_t seed, int px, int py) {
    double fx = std::floor(x), fy = std::floor(y);
    int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto wrap = [](int64_t v, int period) { return ((v % period) + period) % period; };
    double a = lattice(wrap(ix, px), wrap(iy, py), seed), b = lattice(wrap(ix + 1, px), wrap(iy, py), seed);
    double c = lattice(wrap(ix, px), wrap(iy + 1, py), seed), d = lattice(wrap(ix + 1, px), wrap(iy + 1, py), seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal sum of tiled value noise, in [0, 1): repeats every px by py units.
inline double tiled_fbm(double x, double y, uint32_t seed, int octaves, int px, int py) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * tiled_value_noise(x, y, seed + i * 101, px, py);
        norm += amp;
        amp *= 0.5;
        x *= 2; y *= 2;
        px *= 2; py *= 2;
    }
    return sum / norm;
}

}  // namespace assetgen
