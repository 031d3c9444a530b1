// The fast rotation and negative bodies against small fixtures and against
// the slow transcriptions of their algorithms, over many random raster files.
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include "common/file_window.h"
#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "tests/support/files.h"
#include "tests/support/reference_bodies.h"

namespace {

std::string Transform(const std::string &input, PassBody body, BlankRowForm form = kBlankZeroCount) {
    TempDir dir;
    OutputFile out;
    if (CreateOutputFile((dir / "OUT").c_str(), &out) != 0) return "create failed";
    ByteSpan in{reinterpret_cast<const unsigned char *>(input.data()), static_cast<long>(input.size()), 0};
    FileView rows = ViewOfBytes(in.data, in.size);
    ConvertStatus status = TransformRaster(in, &rows, body, form, &out);
    CloseOutput(&out);
    return "status " + std::to_string(status) + ": " + ReadFileBytes(dir / "OUT");
}

// The same pass on the input written to a file and read the way a large
// raster file is: the header and index through a window, the rows through
// a buffer of capacity bytes, the rotation in sweeps of at most hold bytes.
// Before the pass, the file is cut to keepBytes when that is not negative.
std::string TransformBuffered(const std::string &input, PassBody body, long capacity, long hold,
                              BlankRowForm form = kBlankZeroCount, long keepBytes = -1) {
    TempDir dir;
    WriteFileBytes(dir / "IN", input);
    FileWindow window;
    FileView rows;
    if (OpenFileWindow((dir / "IN").c_str(), &window) != 0) return "window failed";
    if (OpenBufferedFileView((dir / "IN").c_str(), capacity, hold, &rows) != 0) return "view failed";
    if (keepBytes >= 0 && truncate((dir / "IN").c_str(), keepBytes) != 0) return "truncate failed";
    OutputFile out;
    if (CreateOutputFile((dir / "OUT").c_str(), &out) != 0) return "create failed";
    ConvertStatus status = TransformRaster(window.span, &rows, body, form, &out);
    CloseOutput(&out);
    CloseFileView(&rows);
    CloseFileWindow(&window);
    return "status " + std::to_string(status) + ": " + ReadFileBytes(dir / "OUT");
}

std::string Raster(const std::string &rows) {
    return Esc("ESC*t300RESC*r1A" + rows + "ESC*rB");
}

struct BodyCase {
    const char *name;
    PassBody body;
    std::string rows;
    std::string expected;
};

void PrintTo(const BodyCase &c, std::ostream *os) { *os << c.name; }

class Bodies : public testing::TestWithParam<BodyCase> {};

TEST_P(Bodies, WriteExpectedRows) {
    const BodyCase &c = GetParam();
    EXPECT_EQ(Transform(Raster(c.rows), c.body), "status 0: " + Raster(c.expected));
}

std::string Repeat(int n, const std::string &s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    PassBodies, Bodies,
    testing::Values(
        // The leftmost dot alone: seven blank columns to its right become the top rows.
        BodyCase{"RotateSingleLeftDot", RotationBody, "ESC*b1W\x80", Repeat(7, "ESC*b0W") + "ESC*b1W\x80"},
        BodyCase{"RotateNineRows", RotationBody, Repeat(9, "ESC*b1W\x80"),
                 Repeat(7, "ESC*b0W") + "ESC*b2W\xff\x80"},
        BodyCase{"RotateRowsOfDifferentLengths", RotationBody, std::string("ESC*b1W\x01" "ESC*b2W") + '\0' + "\x80",
                 Repeat(7, "ESC*b0W") + "ESC*b1W\x40" "ESC*b1W\x80"},
        BodyCase{"RotateLeadingBlankSourceRow", RotationBody, "ESC*b0WESC*b1W\x01", "ESC*b1W\x40"},
        BodyCase{"RotateOneByteBlankForm", RotationBody, std::string("ESC*b1W") + '\0' + "ESC*b1W\x01", "ESC*b1W\x40"},
        BodyCase{"NegativeExample", NegativeBody, "ESC*b2W\x0f\xf0" "ESC*b0W" "ESC*b1W\x81",
                 "ESC*b2W\xf0\x0f" "ESC*b2W\xff\xff" "ESC*b2W\x7e\xff"},
        BodyCase{"NegativeToZeroIsPendingBlank", NegativeBody, "ESC*b2W\xff\xff" "ESC*b1W\x0f",
                 "ESC*b0W" "ESC*b2W\xf0\xff"},
        BodyCase{"NegativeTrailingZeroDropped", NegativeBody, "ESC*b1W\x0f" "ESC*b1W\xff", "ESC*b1W\xf0"},
        BodyCase{"NegativeOneByteBlankForm", NegativeBody, std::string("ESC*b1W") + '\0' + "ESC*b1W\x0f",
                 "ESC*b1W\xff" "ESC*b1W\xf0"}),
    [](const testing::TestParamInfo<BodyCase> &info) { return std::string(info.param.name); });

TEST(PassBodies, NoCountFormForEveryOtherRunForm) {
    std::string input = Raster("ESC*b2W\xff\xff" "ESC*b1W\x0f");
    EXPECT_EQ(Transform(input, NegativeBody, kBlankOneByte), "status 0: " + Raster("ESC*bW" "ESC*b2W\xf0\xff"));
    EXPECT_EQ(Transform(input, NegativeBody, kBlankNoCount), "status 0: " + Raster("ESC*bW" "ESC*b2W\xf0\xff"));
}

TEST(PassBodies, NegativeCountRowReadsNoMoreThanTheWidth) {
    // The last row's count wraps negative; both bodies read it only as far as
    // the widest row, and only as far as the file holds.
    std::string input = Esc("ESC*t300RESC*r1AESC*b2W\x0f\x01" "ESC*b40000W") + "\x33";
    EXPECT_EQ(Transform(input, NegativeBody), Transform(input, SlowNegativeBody));
    EXPECT_EQ(Transform(input, RotationBody), Transform(input, SlowRotationBody));
    EXPECT_EQ(Transform(input, NegativeBody), "status 0: " + Raster("ESC*b2W\xf0\xfe" "ESC*b2W\xcc\xff"));
}

// Random raster files of the shapes the converter and the passes write, and
// some they never do, all compared with the slow bodies.
std::string RandomRaster(std::mt19937 &rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string s = Esc("ESC*t" + std::to_string(75 * (1 + pick(4))) + "R");
    if (pick(3) == 0) s += Esc("ESC*r3F");
    s += Esc(pick(2) ? "ESC*r1A" : "ESC*r0A");
    int rows = 1 + pick(pick(5) == 0 ? 300 : 24);
    int width = 1 + pick(pick(5) == 0 ? 70 : 6);
    for (int r = 0; r < rows; ++r) {
        int form = pick(6);
        if (form == 0) {
            s += Esc("ESC*b0W");
        } else if (form == 1) {
            s += Esc("ESC*bW");
        } else if (form == 2) {
            s += Esc("ESC*b1W") + '\0';
        } else {
            int n = 1 + pick(width);
            s += Esc("ESC*b" + std::to_string(n) + "W");
            for (int i = 0; i < n; ++i) s += static_cast<char>(pick(3) == 0 ? 0 : rng() & 0xFF);
        }
    }
    if (pick(20) == 0) s += Esc("ESC*b50000W") + "\x5a\xa5";  // a count field that wraps negative
    s += Esc("ESC*rB");
    return s;
}

TEST(PassBodies, FastBodiesMatchSlowTranscriptions) {
    std::mt19937 rng(20261216);
    for (int i = 0; i < 400; ++i) {
        std::string input = RandomRaster(rng);
        BlankRowForm form = i % 3 == 0 ? kBlankNoCount : kBlankZeroCount;
        const std::string turned = Transform(input, SlowRotationBody, form);
        const std::string inverted = Transform(input, SlowNegativeBody, form);
        ASSERT_EQ(Transform(input, RotationBody, form), turned) << "case " << i;
        ASSERT_EQ(Transform(input, NegativeBody, form), inverted) << "case " << i;
        // Read through a buffer barely wider than a row, in sweeps of the
        // fewest columns.
        ASSERT_EQ(TransformBuffered(input, RotationBody, 80, 1, form), turned) << "case " << i;
        ASSERT_EQ(TransformBuffered(input, NegativeBody, 80, 1, form), inverted) << "case " << i;
    }
}

TEST(PassBodies, RowsCutShortAfterIndexingAreAReadFailure) {
    const std::string input = Esc("ESC*t300RESC*r1AESC*b2W\x0f\x01" "ESC*b2W\x33\x44" "ESC*rB");
    const long cut = static_cast<long>(input.size()) - 5;  // into the second row's bytes
    for (PassBody body : {RotationBody, NegativeBody}) {
        EXPECT_EQ(TransformBuffered(input, body, 64, 64, kBlankZeroCount, cut).rfind("status 2: ", 0), 0u);
    }
}

// Pictures wider than the rotation's band, or tall enough that a band
// covers few byte columns, or so tall that it covers the fewest it may, or
// larger than the cache, where a band covers 64 byte columns, so that it
// builds them in several bands (and, read through a buffer, in several
// sweeps); rows of every length and the blank forms among them.
TEST(PassBodies, RotationInBandsMatchesSlowTranscription) {
    std::mt19937 rng(5);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const struct { int rows, moreRows, width, moreWidth; } shapes[] = {
        {1, 20, 513, 1500}, {150, 300, 60, 250}, {8200, 1000, 5, 20}, {2400, 200, 1000, 100}};
    for (int i = 0; i < 14; ++i) {
        const auto &shape = shapes[i % 4];
        int rows = shape.rows + pick(shape.moreRows);
        int width = shape.width + pick(shape.moreWidth);
        std::string s = Esc("ESC*t300RESC*r1A");
        for (int r = 0; r < rows; ++r) {
            int form = pick(5);
            if (form == 0) {
                s += Esc("ESC*b0W");
            } else if (form == 1) {
                s += Esc("ESC*b1W") + '\0';
            } else {
                int n = 1 + pick(width);
                s += Esc("ESC*b" + std::to_string(n) + "W");
                for (int b = 0; b < n; ++b) s += static_cast<char>(pick(3) == 0 ? 0 : rng() & 0xFF);
            }
        }
        s += Esc("ESC*rB");
        const std::string turned = Transform(s, SlowRotationBody);
        ASSERT_EQ(Transform(s, RotationBody), turned) << "case " << i;
        // In sweeps of a few bands, through a window and a buffer that the
        // file outgrows.
        ASSERT_EQ(TransformBuffered(s, RotationBody, 4096, 1L << 15), turned) << "case " << i;
    }
}

}  // namespace
