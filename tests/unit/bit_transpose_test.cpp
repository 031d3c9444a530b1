// The turning kernel, with 16-byte vectors where the processor has them,
// and the portable one that is used where it has not, both against the
// definition dot by dot: short rows, odd counts of groups, bands that begin
// and end anywhere, both directions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "converter/bit_transpose.h"

namespace {

struct Source {
    std::vector<std::vector<unsigned char>> bytes;  // rows of any length
    std::vector<const unsigned char *> row;
    std::vector<int> have;
    TurnRows rows() const { return TurnRows{row.data(), have.data()}; }
};

Source RandomSource(std::mt19937 &rng, long groups, long width) {
    Source s;
    s.bytes.resize(static_cast<size_t>(8 * groups));
    for (auto &bytes : s.bytes) {
        // Blank, short and full rows; dense and sparse bytes.
        const long length = rng() % 4 == 0 ? 0 : rng() % 3 == 0 ? width : static_cast<long>(rng() % (width + 1));
        for (long x = 0; x < length; ++x) bytes.push_back(static_cast<unsigned char>(rng() % 3 == 0 ? 0 : rng()));
        s.row.push_back(bytes.data());
        s.have.push_back(static_cast<int>(bytes.size()));
    }
    return s;
}

bool Dot(const Source &s, long r, long column) {
    const long x = column / 8;
    return x < s.have[static_cast<size_t>(r)] && ((s.bytes[static_cast<size_t>(r)][static_cast<size_t>(x)] >> (7 - column % 8)) & 1) != 0;
}

// The turned rows written dot by dot, as the kernel's comment defines them.
std::vector<unsigned char> Defined(const Source &s, long q0, long q1, long x0, long x1, TurnDirection direction,
                                   long stride) {
    std::vector<unsigned char> out(static_cast<size_t>(8 * (x1 - x0) * stride), 0);
    for (long q = q0; q < q1; ++q) {
        for (long x = x0; x < x1; ++x) {
            for (long t = 0; t < 8; ++t) {
                for (long i = 0; i < 8; ++i) {
                    if (!Dot(s, 8 * q + i, 8 * x + t)) continue;
                    const bool ccw = direction == kCounterClockwise;
                    const long turned = ccw ? 8 * (x1 - 1 - x) + 7 - t : 8 * (x - x0) + t;
                    const long byte = ccw ? q - q0 : q1 - 1 - q;
                    const int bit = ccw ? 7 - static_cast<int>(i) : static_cast<int>(i);
                    out[static_cast<size_t>(turned * stride + byte)] |= static_cast<unsigned char>(1 << bit);
                }
            }
        }
    }
    return out;
}

TEST(BitTranspose, BothKernelsTurnAsDefined) {
    std::mt19937 rng(2021);
    for (int i = 0; i < 300; ++i) {
        const long groups = 1 + static_cast<long>(rng() % 7);
        const long width = 1 + static_cast<long>(rng() % 40);
        const Source s = RandomSource(rng, groups, width);
        const long q0 = static_cast<long>(rng() % groups);
        const long q1 = q0 + 1 + static_cast<long>(rng() % (groups - q0));
        const long x0 = static_cast<long>(rng() % width);
        const long x1 = x0 + 1 + static_cast<long>(rng() % (width - x0));
        const TurnDirection direction = i % 2 == 0 ? kCounterClockwise : kClockwise;
        const long stride = q1 - q0 + static_cast<long>(rng() % 3);  // bytes beyond the groups stay as they are
        SCOPED_TRACE("case " + std::to_string(i));
        const std::vector<unsigned char> defined = Defined(s, q0, q1, x0, x1, direction, stride);
        std::vector<uint64_t> blocks(static_cast<size_t>(x1 - x0));
        std::vector<unsigned char> fast(defined.size(), 0);
        TurnColumns(s.rows(), q0, q1, x0, x1, direction, blocks.data(), fast.data(), stride);
        EXPECT_EQ(fast, defined);
        std::vector<unsigned char> portable(defined.size(), 0);
        TurnColumnsPortable(s.rows(), q0, q1, x0, x1, direction, blocks.data(), portable.data(), stride);
        EXPECT_EQ(portable, defined);
    }
}

}  // namespace
