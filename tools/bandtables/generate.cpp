// m3bandtables: writes the constant tables of the band conversion library.
//
//   m3bandtables <ink_tables.inc> <sRgb.lut>
//
// The output is checked in (bandconv/ink_tables.inc, bandconv/sRgb.lut); a test runs this
// program and compares, so the files cannot drift from the rules written here.
//
// Ink curves: the eight first entries are the measured starts of each ink; from entry 7
// on the curve rises as a power of the remaining input to 255, so it is monotone and
// ends at 255.
//
// Threshold matrices: a 96 x 96 dispersed-dot order built from a 32 x 32 Bayer order and
// a 3 x 3 order (rank = 9 * bayer32 + order3 of the 32 x 32 tile), scaled to thresholds
// 0..254 so that an ink value v sets v/255 of the cells and 255 sets all of them. Each ink
// takes the matrix in another orientation and phase, so inks of equal value do not land on
// the same cells.
//
// sRgb.lut: a 17 x 17 x 17 grid (red slowest, blue fastest, grid step 255/16) holding the
// sRGB relative luminance of each grid colour, gamma encoded back to 8 bits.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 96;

using Curve = std::array<std::uint8_t, 256>;
using Matrix = std::array<std::uint8_t, kSize * kSize>;

Curve make_curve(const std::array<int, 8>& start, double power) {
    Curve curve{};
    for (int i = 0; i < 8; ++i) curve[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start[static_cast<std::size_t>(i)]);
    const double from = start[7];
    for (int i = 8; i < 256; ++i) {
        const double t = (i - 7) / 248.0;
        const double v = from + (255.0 - from) * std::pow(t, power);
        curve[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(v));
    }
    return curve;
}

// The recursive Bayer order of a size x size tile (size a power of two): the low bits of
// x and y decide the high bits of the rank, 2 x 2 step [0 2; 3 1].
int bayer(int x, int y, int size) {
    int rank = 0;
    for (int bit = 1; bit < size; bit *= 2) {
        const int xb = (x & bit) ? 1 : 0;
        const int yb = (y & bit) ? 1 : 0;
        rank = (rank << 2) | ((xb ^ yb) << 1) | yb;
    }
    return rank;
}

Matrix base_matrix() {
    static constexpr int order3[3][3] = {{0, 7, 3}, {5, 2, 8}, {4, 6, 1}};
    Matrix m{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int rank = 9 * bayer(x % 32, y % 32, 32) + order3[y / 32][x / 32];
            m[static_cast<std::size_t>(y * kSize + x)] = static_cast<std::uint8_t>(rank * 255 / (kSize * kSize));
        }
    }
    return m;
}

// The base matrix turned (quarter turns), mirrored and shifted.
Matrix variant(const Matrix& base, int turns, bool mirror, int dx, int dy) {
    Matrix m{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int sx = (x + dx) % kSize;
            int sy = (y + dy) % kSize;
            if (mirror) sx = kSize - 1 - sx;
            for (int t = 0; t < turns; ++t) {
                const int nx = kSize - 1 - sy;
                sy = sx;
                sx = nx;
            }
            m[static_cast<std::size_t>(y * kSize + x)] = base[static_cast<std::size_t>(sy * kSize + sx)];
        }
    }
    return m;
}

double to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double to_encoded(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

std::vector<std::uint8_t> srgb_lut() {
    std::vector<std::uint8_t> lut;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const auto lin = [](int i) { return to_linear(std::min(255, i * 16) / 255.0); };
                const double y = 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
                lut.push_back(static_cast<std::uint8_t>(std::lround(to_encoded(y) * 255.0)));
            }
    return lut;
}

void write_table(std::ostream& out, const char* name, const std::uint8_t* data, std::size_t size) {
    out << "inline constexpr std::uint8_t " << name << "[" << size << "] = {";
    for (std::size_t i = 0; i < size; ++i) {
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(data[i]) << ",";
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: m3bandtables <ink_tables.inc> <sRgb.lut>\n";
        return 2;
    }
    const std::array<Curve, 4> curves{
        make_curve({0, 4, 8, 11, 13, 14, 16, 17}, 1.10),
        make_curve({0, 3, 6, 9, 12, 13, 14, 15}, 1.10),
        make_curve({0, 5, 8, 11, 13, 14, 15, 16}, 1.05),
        make_curve({0, 3, 5, 6, 7, 8, 8, 9}, 1.25),
    };
    const Matrix base = base_matrix();
    const std::array<Matrix, 4> matrices{
        variant(base, 0, false, 0, 0),
        variant(base, 1, false, 17, 41),
        variant(base, 2, true, 53, 29),
        variant(base, 3, true, 71, 83),
    };

    std::ofstream inc(argv[1], std::ios::binary);
    inc << "// Generated by tools/bandtables (m3bandtables); do not edit.\n"
           "// Ink curves and 96 x 96 threshold matrices in the order C, M, Y, K.\n";
    const char* curve_names[4] = {"kCurveC", "kCurveM", "kCurveY", "kCurveK"};
    const char* matrix_names[4] = {"kMatrixC", "kMatrixM", "kMatrixY", "kMatrixK"};
    for (int i = 0; i < 4; ++i) write_table(inc, curve_names[i], curves[static_cast<std::size_t>(i)].data(), 256);
    for (int i = 0; i < 4; ++i) write_table(inc, matrix_names[i], matrices[static_cast<std::size_t>(i)].data(), kSize * kSize);
    inc.close();
    if (!inc) {
        std::cerr << "m3bandtables: cannot write " << argv[1] << "\n";
        return 1;
    }
    const std::vector<std::uint8_t> lut = srgb_lut();
    std::ofstream lut_file(argv[2], std::ios::binary);
    lut_file.write(reinterpret_cast<const char*>(lut.data()), static_cast<std::streamsize>(lut.size()));
    lut_file.close();
    if (!lut_file) {
        std::cerr << "m3bandtables: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
