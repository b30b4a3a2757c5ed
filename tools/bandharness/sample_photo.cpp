// m3samplephoto: draws the bundled sample photo, a synthetic outdoor portrait that
// exercises what photo printing cares about: a smooth sky with a sun, hazy hills,
// textured foliage, a skin-toned face, fine detail and a grey ramp.
//
//   m3samplephoto OUTPUT.jpg [WIDTH HEIGHT]      (default 1200 x 1800)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture_write.h"

namespace {

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth value noise from a hashed lattice, several octaves.
double lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double smooth_noise(double x, double y, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = lattice(x0, y0, seed) + (lattice(x0 + 1, y0, seed) - lattice(x0, y0, seed)) * sx;
    const double bottom = lattice(x0, y0 + 1, seed) + (lattice(x0 + 1, y0 + 1, seed) - lattice(x0, y0 + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

double fractal(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * smooth_noise(x, y, seed + i);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

Colour scene(double u, double v, double w, double h) {
    const double aspect = w / h;
    // Sky: deep blue at the top to a warm haze at the horizon, a sun with its glow.
    const double horizon = 0.46;
    Colour c = mix({52, 104, 188}, {214, 200, 186}, std::pow(v / horizon, 1.6));
    const double sun_dx = (u - 0.74) * aspect, sun_dy = v - 0.16;
    const double sun = std::sqrt(sun_dx * sun_dx + sun_dy * sun_dy);
    c = mix(c, {255, 236, 190}, 0.55 * std::exp(-sun * 9));
    if (sun < 0.035) c = mix({255, 250, 232}, c, sun / 0.035 * 0.3);
    // Clouds: soft noise bands in the upper sky.
    const double cloud = fractal(u * 6, v * 18, 11, 5);
    c = mix(c, {245, 245, 248}, std::max(0.0, cloud - 0.55) * 2.2 * (1 - v / horizon));

    // Two hazy ranges of hills.
    const double far_ridge = horizon - 0.05 - 0.05 * fractal(u * 3, 0.5, 21, 4);
    if (v > far_ridge) c = mix({120, 140, 160}, {150, 165, 170}, (v - far_ridge) * 6);
    const double near_ridge = horizon + 0.02 - 0.06 * fractal(u * 4, 1.5, 31, 5);
    if (v > near_ridge) {
        // Foliage: light and shade at several scales, darker lower down.
        const double leaves = fractal(u * 70, v * 70, 41, 4);
        const double clumps = fractal(u * 9, v * 9, 51, 3);
        const double depth = std::clamp((v - near_ridge) / (1 - near_ridge), 0.0, 1.0);
        c = mix({78, 118, 52}, {28, 62, 24}, 0.4 * depth + 0.6 * (1 - clumps));
        c = mix(c, {150, 176, 82}, std::max(0.0, leaves - 0.5) * 1.6);
    }
    // Grass in front: fine vertical blades.
    if (v > 0.86) {
        const double blade = std::sin(u * w * 0.9 + 6 * fractal(u * 40, v * 8, 61, 2));
        c = mix(c, {104, 150, 58}, 0.25 + 0.2 * blade);
    }

    // A face: a skin-toned oval lit from the sun's side, with hair, eyes and mouth.
    const double fx = (u - 0.42) * aspect / 0.135, fy = (v - 0.56) / 0.125;
    const double face = fx * fx + fy * fy;
    const double hx = (u - 0.42) * aspect / 0.16, hy = (v - 0.53) / 0.15;
    if (hx * hx + hy * hy < 1 && fy < 0.2) {
        const double strands = 0.5 + 0.5 * std::sin(u * w * 0.6 + 4 * fractal(u * 20, v * 60, 71, 3));
        c = mix({58, 38, 26}, {104, 72, 46}, strands);
    }
    if (std::abs(u - 0.42) * aspect < 0.055 && v > 0.6 && v < 0.8) {  // the neck, in the face's shade
        c = mix({170, 112, 90}, {214, 160, 132}, 0.5 + (u - 0.42) * aspect * 6);
    }
    if (face < 1) {
        const double light = 0.78 + 0.22 * std::clamp(fx * 0.6 - fy * 0.3 + 0.4, 0.0, 1.0);
        c = mix({188, 128, 104}, {236, 190, 160}, light);
        c = mix(c, {222, 140, 130}, 0.35 * std::exp(-((fx + 0.45) * (fx + 0.45) + (fy - 0.25) * (fy - 0.25)) * 12));
        c = mix(c, {222, 140, 130}, 0.35 * std::exp(-((fx - 0.45) * (fx - 0.45) + (fy - 0.25) * (fy - 0.25)) * 12));
        for (double ex : {-0.36, 0.36}) {
            const double e = (fx - ex) * (fx - ex) * 4 + (fy + 0.12) * (fy + 0.12) * 16;
            if (e < 0.16) c = e < 0.05 ? Colour{40, 30, 28} : Colour{238, 236, 230};
        }
        const double m = fx * fx * 3 + (fy - 0.5) * (fy - 0.5) * 40;
        if (m < 0.3) c = {168, 82, 78};
    }
    // Shoulders in a red shirt below the face.
    const double sx = (u - 0.42) * aspect / 0.3, sy = (v - 0.78) / 0.12;
    if (sy > 0 && sx * sx + (sy - 1) * (sy - 1) < 1.2 && v < 0.92) {
        c = mix({150, 30, 36}, {200, 48, 52}, 0.5 + 0.5 * std::sin(u * w * 0.08));
    }
    // A grey ramp and a fine test pattern along the bottom edge.
    if (v > 0.955) {
        const double level = std::floor(u * 16) / 15 * 255;
        c = {level, level, level};
        if (v > 0.985) {
            const int line = static_cast<int>(u * w) / 2 % 2;
            c = line ? Colour{20, 20, 20} : Colour{235, 235, 235};
        }
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: m3samplephoto OUTPUT.jpg [WIDTH HEIGHT]\n");
        return 1;
    }
    const int w = argc == 4 ? std::atoi(argv[2]) : 1200;
    const int h = argc == 4 ? std::atoi(argv[3]) : 1800;
    if (w < 16 || h < 16 || w > 8000 || h > 8000) {
        std::fprintf(stderr, "m3samplephoto: width and height must lie between 16 and 8000\n");
        return 1;
    }
    picture::RgbImage image = picture::blank_image(w, h);
    std::uint32_t grain = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Colour c = scene((x + 0.5) / w, (y + 0.5) / h, w, h);
            grain = grain * 1664525u + 1013904223u;
            const double n = ((grain >> 24) / 255.0 - 0.5) * 6;  // sensor grain
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r + n, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g + n, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b + n, 0.0, 255.0));
        }
    }
    if (auto status = picture::write_jpeg(argv[1], image, 85); !status) {
        std::fprintf(stderr, "m3samplephoto: %s\n", status.message().c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", argv[1], w, h);
    return 0;
}
