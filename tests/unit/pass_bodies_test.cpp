// The fast rotation and negative bodies against small fixtures and against
// the slow transcriptions of their algorithms, over many random raster files;
// the half and three-quarter turns against the chain of single turns that
// they stand for.
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include "common/file_window.h"
#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "converter/pcx_decoder.h"
#include "tests/support/files.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/pcx_memory_source.h"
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
    for (PassBody body : {RotationBody, NegativeBody, HalfTurnBody, ThreeQuarterTurnBody}) {
        EXPECT_EQ(TransformBuffered(input, body, 64, 64, kBlankZeroCount, cut).rfind("status 2: ", 0), 0u);
    }
}

// At least rows and width bytes, and up to moreRows and moreWidth more.
struct RasterShape {
    int rows, moreRows, width, moreWidth;
};

// Pictures wider than the rotation's band, or tall enough that a band
// covers few byte columns, or so tall that it covers the fewest it may, so
// that it builds them in several bands (and, read through a buffer, in
// several sweeps). Each test adds a larger shape of its own.
constexpr RasterShape kBandShapes[] = {{1, 20, 513, 1500}, {150, 300, 60, 250}, {8200, 1000, 5, 20}};

// How the rows are filled: mixed, with both blank forms and zero bytes
// among them at random; or else full of random bytes, with the first
// blankTop rows blank and the first blankLeft bytes of every row zero.
struct RowFill {
    bool mixed;
    int blankTop;
    int blankLeft;
};

std::string BandedRaster(std::mt19937 &rng, const RasterShape &shape, const RowFill &fill) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int rows = shape.rows + pick(shape.moreRows);
    const int width = shape.width + pick(shape.moreWidth);
    std::string s = Esc("ESC*t300RESC*r1A");
    for (int r = 0; r < rows; ++r) {
        const int form = fill.mixed ? pick(5) : 2;  // 0 and 1: the blank forms
        if (form == 1) {
            s += Esc("ESC*b1W") + '\0';
            continue;
        }
        const int n = form == 0 || r < fill.blankTop ? 0 : 1 + pick(width);
        s += Esc("ESC*b" + std::to_string(n) + "W");
        for (int b = 0; b < n; ++b) {
            s += static_cast<char>(b < fill.blankLeft || (fill.mixed && pick(3) == 0) ? 0 : rng() & 0xFF);
        }
    }
    return s + Esc("ESC*rB");
}

// The band shapes, and pictures larger than the cache, where a band covers
// 64 byte columns; rows of every length and the blank forms among them.
TEST(PassBodies, RotationInBandsMatchesSlowTranscription) {
    std::mt19937 rng(5);
    const RasterShape beyondCache{2400, 200, 1000, 100};
    for (int i = 0; i < 14; ++i) {
        const std::string s = BandedRaster(rng, i % 4 < 3 ? kBandShapes[i % 4] : beyondCache, {true, 0, 0});
        const std::string turned = Transform(s, SlowRotationBody);
        ASSERT_EQ(Transform(s, RotationBody), turned) << "case " << i;
        // In sweeps of a few bands, through a window and a buffer that the
        // file outgrows.
        ASSERT_EQ(TransformBuffered(s, RotationBody, 4096, 1L << 15), turned) << "case " << i;
    }
}

// The next link of a chain of single passes: the pass on the previous
// result, or that result again when it ended with a status other than 0.
std::string NextLink(const std::string &result, PassBody body, BlankRowForm form) {
    return result.rfind("status 0: ", 0) == 0 ? Transform(result.substr(10), body, form) : result;
}

// A fused turn writes what the chain of single passes that it stands for
// writes: the rotation pass run once, twice or three times, each on the
// previous result, and the negative pass after them when asked. It does so
// in memory, and read from a file in strips of hold bytes, turned through a
// scratch file. The links are the literal transcriptions, or, for large
// pictures, the fast rotation, which is tested against its transcription
// above.
void ExpectLikeTheChain(const std::string &input, BlankRowForm form, long hold, const std::string &what,
                        PassBody link = SlowRotationBody) {
    std::string turned = "status 0: " + input;
    for (int quarters = 1; quarters <= 3; ++quarters) {
        turned = NextLink(turned, link, form);
        for (bool negative : {false, true}) {
            if (quarters == 1 && !negative) continue;  // the rotation itself
            SCOPED_TRACE(what + ", " + std::to_string(quarters) + " quarters" + (negative ? " and negative" : ""));
            const std::string chained = negative ? NextLink(turned, SlowNegativeBody, form) : turned;
            const PassBody body = FusedTurnBody(quarters, negative);
            ASSERT_EQ(Transform(input, body, form), chained);
            ASSERT_EQ(TransformBuffered(input, body, 80, hold, form), chained);
        }
    }
}

// The chain alone, for the cases below.
std::string Chain(const std::string &input, int quarters, bool negative, BlankRowForm form) {
    std::string result = "status 0: " + input;
    for (int i = 0; i < quarters; ++i) result = NextLink(result, SlowRotationBody, form);
    return negative ? NextLink(result, SlowNegativeBody, form) : result;
}

// What the converter writes for a picture.
std::string Converted(const BitMatrix &picture, const ConverterSettings &settings) {
    TempDir dir;
    const ConverterNames names = NamesIn(dir, "OUT.PCL");
    const std::string pcx = MakePcx(picture);
    MemoryReader reader{&pcx};
    RasterStats stats;
    testing::internal::CaptureStdout();
    const ConvertStatus status = ConvertSource(MemorySource(&reader), settings, names, &stats);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kStatusOk);
    return ReadFileBytes(names.output);
}

// Pictures of every shape, odd widths and heights among them, with blank
// margins on any side and dots from sparse to dense.
BitMatrix RandomPicture(std::mt19937 &rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    BitMatrix m(1 + pick(pick(4) == 0 ? 200 : 40), 1 + pick(pick(4) == 0 ? 150 : 40));
    const int left = pick(3) == 0 ? pick(m.width) : 0;
    const int top = pick(3) == 0 ? pick(m.height) : 0;
    const int right = m.width - (pick(3) == 0 ? pick(m.width - left) : 0);
    const int bottom = m.height - (pick(3) == 0 ? pick(m.height - top) : 0);
    const int density = 1 + pick(10);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) m.set(x, y, pick(12) < density);
    }
    return m;
}

TEST(FusedTurns, WriteWhatTheChainOfSingleTurnsWritesForPictures) {
    std::mt19937 rng(21);
    const BlankRowForm forms[] = {kBlankZeroCount, kBlankNoCount, kBlankOneByte};
    for (int i = 0; i < 100; ++i) {
        ConverterSettings settings;
        settings.blankRowForm = forms[i % 3];
        settings.rotations = 2 + i % 2;  // the prologue with ESC*r3F
        // Strips of one group, and of several.
        ExpectLikeTheChain(Converted(RandomPicture(rng), settings), settings.blankRowForm, i % 2 == 0 ? 1 : 4096,
                           "picture " + std::to_string(i));
    }
}

TEST(FusedTurns, WriteWhatTheChainWritesForRasterFilesOfEveryShape) {
    std::mt19937 rng(2112);
    for (int i = 0; i < 150; ++i) {
        ExpectLikeTheChain(RandomRaster(rng), i % 3 == 0 ? kBlankNoCount : kBlankZeroCount, i % 2 == 0 ? 1 : 4096,
                           "raster " + std::to_string(i));
    }
}

// Pictures turned in several bands, and read in several strips of many
// groups each.
TEST(FusedTurns, WriteWhatTheChainWritesForLargePictures) {
    std::mt19937 rng(77);
    const RasterShape large{900, 200, 700, 100};
    for (int i = 0; i < 8; ++i) {
        // Blank rows and columns at the edges now and then.
        const RowFill fill{false, i % 2 == 0 ? 3 : 0, i % 3 == 0 ? 2 : 0};
        const std::string s = BandedRaster(rng, i % 4 < 3 ? kBandShapes[i % 4] : large, fill);
        ExpectLikeTheChain(s, kBlankZeroCount, i % 2 == 0 ? 1L << 15 : 1L << 20, "large " + std::to_string(i),
                           RotationBody);
    }
}

std::string RowsOf(int count, const std::string &row) {
    return Repeat(count, Esc(row));
}

struct ChainStopCase {
    const char *name;
    std::string rows;
    int quarters;
    bool negative;
    ConvertStatus status;  // where the chain stops, 0 when it does not
};

void PrintTo(const ChainStopCase &c, std::ostream *os) { *os << c.name; }

class FusedTurnStops : public testing::TestWithParam<ChainStopCase> {};

// A single turn's result without a dot, or with more rows than an index
// holds, stops the next single turn; the fused turn stops the same way,
// leaving the same header behind.
TEST_P(FusedTurnStops, WhereTheChainStops) {
    const ChainStopCase &c = GetParam();
    const std::string input = Raster(c.rows);
    const std::string chained = Chain(input, c.quarters, c.negative, kBlankZeroCount);
    ASSERT_EQ(chained.rfind("status " + std::to_string(c.status) + ": ", 0), 0u) << chained.substr(0, 20);
    EXPECT_EQ(Transform(input, FusedTurnBody(c.quarters, c.negative)), chained);
    EXPECT_EQ(TransformBuffered(input, FusedTurnBody(c.quarters, c.negative), 80, 1), chained);
}

const std::string kDotRow = std::string("ESC*b1W\x80");
const std::string kBlankRow = "ESC*b0W";

INSTANTIATE_TEST_SUITE_P(
    PassBodies, FusedTurnStops,
    testing::Values(
        ChainStopCase{"NoDotHalf", RowsOf(3, std::string("ESC*b1W") + '\0'), 2, false, kStatusNoData},
        ChainStopCase{"NoDotThreeQuarters", "ESC*b2W" + std::string(2, '\0'), 3, false, kStatusNoData},
        ChainStopCase{"NoDotOneQuarterNegative", "ESC*b2W" + std::string(2, '\0'), 1, true, kStatusNoData},
        // 4100 bytes: the first turn's rows run from dot column 32799 to 0.
        ChainStopCase{"FirstTurnTooTallHalf", "ESC*b4100W\x80" + std::string(4099, '\x01'), 2, false,
                      kStatusTooManyRows},
        ChainStopCase{"FirstTurnTooTallThreeQuarters", "ESC*b4100W\x80" + std::string(4099, '\0'), 3, false,
                      kStatusTooManyRows},
        ChainStopCase{"FirstTurnTooTallForTheNegative", "ESC*b4100W\x80", 1, true, kStatusTooManyRows},
        ChainStopCase{"FirstTurnTooTallIsTheLast", "ESC*b4100W\x80", 1, false, kStatusOk},
        // Dot columns 32767 to 7: 32761 rows.
        ChainStopCase{"FirstTurnJustFits", "ESC*b4096W\x01" + std::string(4095, '\x01'), 2, true, kStatusOk},
        // 32767 rows, dots in the first and the last: the second turn's rows
        // run from the padded row 32767 up to row 0, one too many for a third
        // turn or the negative.
        ChainStopCase{"SecondTurnTooTall", RowsOf(1, kDotRow) + RowsOf(32765, kBlankRow) + RowsOf(1, kDotRow), 3,
                      false, kStatusTooManyRows},
        ChainStopCase{"SecondTurnTooTallForTheNegative",
                      RowsOf(1, kDotRow) + RowsOf(32765, kBlankRow) + RowsOf(1, kDotRow), 2, true, kStatusTooManyRows},
        ChainStopCase{"SecondTurnIsTheLast", RowsOf(1, kDotRow) + RowsOf(32765, kBlankRow) + RowsOf(1, kDotRow), 2,
                      false, kStatusOk},
        ChainStopCase{"SecondTurnJustFits",
                      RowsOf(1, kBlankRow) + RowsOf(1, kDotRow) + RowsOf(32764, kBlankRow) + RowsOf(1, kDotRow), 3,
                      false, kStatusOk},
        // A third turn's rows run from the leftmost dot's byte column to the
        // rightmost dot: 32767 rows fit, 32768 do not (the first turn's run
        // from dot column 32767 to 1).
        ChainStopCase{"ThirdTurnJustFitsTheNegative", "ESC*b4096W\x40" + std::string(4094, '\0') + "\x02", 3, true,
                      kStatusOk},
        ChainStopCase{"ThirdTurnTooTallForTheNegative", "ESC*b4096W\x40" + std::string(4094, '\0') + "\x01", 3,
                      true, kStatusTooManyRows}),
    [](const testing::TestParamInfo<ChainStopCase> &info) { return std::string(info.param.name); });

}  // namespace
