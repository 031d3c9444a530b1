// Compression of the finished raster: the two row encoders against hand-made
// rows and an independent decoder, the method choice against every choice
// there is, the plan of method-5 blocks, and the whole rewrite read in
// memory and in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/file_window.h"
#include "converter/adaptive_blocks.h"
#include "converter/compression.h"
#include "converter/method_chooser.h"
#include "converter/row_encoders.h"
#include "tests/support/files.h"
#include "tests/support/raster_reader.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes PackBits(const Bytes &row) {
    Bytes out(static_cast<size_t>(PackBitsBound(static_cast<long>(row.size()))));
    out.resize(static_cast<size_t>(EncodePackBits(row.data(), static_cast<long>(row.size()), out.data())));
    return out;
}

// seed and row padded with zero bytes to the longer one, as the printer
// sees them.
Bytes DeltaRow(Bytes seed, Bytes row) {
    const size_t n = std::max(seed.size(), row.size());
    seed.resize(n);
    row.resize(n);
    Bytes out(static_cast<size_t>(DeltaRowBound(static_cast<long>(n))));
    out.resize(static_cast<size_t>(EncodeDeltaRow(seed.data(), row.data(), static_cast<long>(n), out.data())));
    return out;
}

std::string Text(const Bytes &b) {
    return std::string(b.begin(), b.end());
}

Bytes Repeat(size_t n, unsigned char value) {
    return Bytes(n, value);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct PackBitsCase {
    const char *name;
    Bytes row;
    Bytes encoded;
};

void PrintTo(const PackBitsCase &c, std::ostream *os) { *os << c.name; }

class PackBitsEncoding : public testing::TestWithParam<PackBitsCase> {};

TEST_P(PackBitsEncoding, WritesTheExpectedBlocks) {
    const PackBitsCase &c = GetParam();
    EXPECT_EQ(PackBits(c.row), c.encoded);
    std::string decoded;
    ASSERT_TRUE(UnpackBits(Text(PackBits(c.row)), &decoded));
    EXPECT_EQ(decoded, Text(c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Compression, PackBitsEncoding,
    testing::Values(
        PackBitsCase{"Empty", {}, {}},
        PackBitsCase{"OneByte", {0x81}, {0, 0x81}},
        PackBitsCase{"TwoEqualRepeat", {7, 7}, {0xFF, 7}},
        PackBitsCase{"ThreeEqualRepeat", {7, 7, 7}, {0xFE, 7}},
        PackBitsCase{"Literal", {1, 2, 3}, {2, 1, 2, 3}},
        // Two equal bytes inside a literal stay in it: a repeat would cost
        // the same and a control byte more for what follows.
        PackBitsCase{"PairInsideLiteral", {1, 7, 7, 2}, {3, 1, 7, 7, 2}},
        PackBitsCase{"LiteralThenRun", {1, 2, 9, 9, 9, 9}, {1, 1, 2, 0xFD, 9}},
        PackBitsCase{"RunThenLiteral", {9, 9, 9, 1}, {0xFE, 9, 0, 1}},
        PackBitsCase{"RunOf128", Repeat(128, 0xAA), {0x81, 0xAA}},
        PackBitsCase{"RunOf129SplitsIntoRunAndLiteral", Repeat(129, 0xAA), {0x81, 0xAA, 0, 0xAA}},
        PackBitsCase{"RunOf300", Repeat(300, 0), {0x81, 0, 0x81, 0, 0xD5, 0}},
        PackBitsCase{"LiteralOf130SplitsAt128",
                     [] {
                         Bytes b;
                         for (int i = 0; i < 130; ++i) b.push_back(static_cast<unsigned char>(i));
                         return b;
                     }(),
                     [] {
                         Bytes b{127};
                         for (int i = 0; i < 128; ++i) b.push_back(static_cast<unsigned char>(i));
                         b.push_back(1);
                         b.push_back(128);
                         b.push_back(129);
                         return b;
                     }()}),
    [](const testing::TestParamInfo<PackBitsCase> &info) { return std::string(info.param.name); });

struct DeltaCase {
    const char *name;
    Bytes seed;
    Bytes row;
    Bytes encoded;
};

void PrintTo(const DeltaCase &c, std::ostream *os) { *os << c.name; }

class DeltaRowEncoding : public testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaRowEncoding, WritesTheExpectedCommands) {
    const DeltaCase &c = GetParam();
    EXPECT_EQ(DeltaRow(c.seed, c.row), c.encoded);
    std::string decoded = Text(c.seed);
    ASSERT_TRUE(ApplyDelta(Text(DeltaRow(c.seed, c.row)), &decoded));
    while (!decoded.empty() && decoded.back() == '\0') decoded.pop_back();
    std::string expected = Text(c.row);
    while (!expected.empty() && expected.back() == '\0') expected.pop_back();
    EXPECT_EQ(decoded, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Compression, DeltaRowEncoding,
    testing::Values(
        DeltaCase{"EqualRowsNothing", {1, 2, 3}, {1, 2, 3}, {}},
        DeltaCase{"BlankAfterBlankNothing", {}, {}, {}},
        DeltaCase{"FirstByte", {0, 0}, {5}, {0x00, 5}},
        DeltaCase{"OffsetCountedFromLastReplacement", {0, 0, 0, 0, 0}, {0, 5, 0, 0, 6}, {0x01, 5, 0x02, 6}},
        DeltaCase{"EightBytesOneCommand", {}, Repeat(8, 1), {0xE0, 1, 1, 1, 1, 1, 1, 1, 1}},
        DeltaCase{"NineBytesTwoCommands", {}, Repeat(9, 1), {0xE0, 1, 1, 1, 1, 1, 1, 1, 1, 0x00, 1}},
        // A blank row after a dotted one clears the dots.
        DeltaCase{"BlankClearsSeed", {0, 0xF0, 0x0F}, {}, {0x21, 0, 0}},
        DeltaCase{"Offset30InCommand", {}, Join({Repeat(30, 0), {9}}), {0x1E, 9}},
        DeltaCase{"Offset31NeedsZeroByte", {}, Join({Repeat(31, 0), {9}}), {0x1F, 0, 9}},
        DeltaCase{"Offset285", {}, Join({Repeat(285, 0), {9}}), {0x1F, 254, 9}},
        DeltaCase{"Offset286TakesAByteOf255", {}, Join({Repeat(286, 0), {9}}), {0x1F, 255, 0, 9}},
        DeltaCase{"Offset414AsInHpsExample", {}, Join({Repeat(414, 0), {9}}), {0x1F, 255, 128, 9}},
        // Differences are found 64 bytes at a time: a run across that
        // boundary is one run, cut only every eight bytes.
        DeltaCase{"RunAcrossSixtyFourBytes", Repeat(80, 0), Join({Repeat(60, 0), Repeat(11, 5), Repeat(9, 0)}),
                  {0xFF, 29, 5, 5, 5, 5, 5, 5, 5, 5, 0x40, 5, 5, 5}},
        DeltaCase{"RowEndsInsideARun", {1, 2, 3}, Join({Repeat(63, 0), {7, 7}}),
                  {0x40, 0, 0, 0, 0x3F, 29, 7, 7}}),
    [](const testing::TestParamInfo<DeltaCase> &info) { return std::string(info.param.name); });

// Random rows of the kinds a page holds (runs, noise, sparse dots), each
// encoded and decoded again; the encoded rows stay within their bounds.
TEST(RowEncoders, RandomRowsComeBackWhole) {
    std::mt19937 random(19);
    for (int i = 0; i < 3000; ++i) {
        const size_t n = random() % 700;
        Bytes seed(n);
        Bytes row(random() % 700);
        const int kind = static_cast<int>(random() % 3);
        for (unsigned char &b : row) {
            if (kind == 0) b = static_cast<unsigned char>(random() % 4 == 0 ? random() : 0);
            if (kind == 1) b = static_cast<unsigned char>(random());
            if (kind == 2) b = static_cast<unsigned char>(random() % 2 ? 0xFF : 0);
        }
        for (size_t k = 0; k < n; ++k) seed[k] = random() % 3 == 0 ? static_cast<unsigned char>(random()) : (k < row.size() ? row[k] : 0);

        const Bytes packed = PackBits(row);
        EXPECT_LE(static_cast<long>(packed.size()), PackBitsBound(static_cast<long>(row.size())));
        std::string unpacked;
        ASSERT_TRUE(UnpackBits(Text(packed), &unpacked));
        ASSERT_EQ(unpacked, Text(row)) << "row " << i;

        const Bytes delta = DeltaRow(seed, row);
        EXPECT_LE(static_cast<long>(delta.size()), DeltaRowBound(static_cast<long>(std::max(seed.size(), row.size()))));
        std::string applied = Text(seed);
        ASSERT_TRUE(ApplyDelta(Text(delta), &applied));
        applied.resize(std::max(seed.size(), row.size()));
        Bytes padded = row;
        padded.resize(applied.size());
        ASSERT_EQ(applied, Text(padded)) << "row " << i;
    }
}

// The bytes a file takes when its rows are written in methods (PCL numbers):
// the plain raster without mode commands when every row is in method 0 and
// plain is asked for; otherwise a mode command before the first row and at
// every change, and "ESC*b0M" after the end unless the last method is 0.
long long FileBytes(const std::vector<std::vector<long>> &rows, const std::vector<int> &states, bool plain) {
    long long total = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        total += rows[r][static_cast<size_t>(states[r])];
        if (!plain && (r == 0 || states[r] != states[r - 1])) total += kModeCommandBytes;
    }
    if (!plain && !states.empty() && states.back() != 0) total += kModeCommandBytes;
    return total;
}

// The chooser's result against every assignment of methods to a few rows.
TEST(MethodChoice, FindsTheSmallestFileThereIs) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + static_cast<int>(random() % 7);
        std::vector<std::vector<long>> rows(static_cast<size_t>(n), std::vector<long>(3));
        for (auto &row : rows) {
            // Costs close to each other, so that the mode commands decide.
            const long base = 5 + static_cast<long>(random() % 20);
            for (long &c : row) c = base + static_cast<long>(random() % 12);
        }
        for (Compression compression : {kCompressionSmallest, kCompressionPackBits, kCompressionDeltaRow}) {
            MethodChooser chooser;
            ASSERT_EQ(StartMethodChoice(&chooser, compression), 0);
            for (const auto &row : rows) ASSERT_EQ(ChooseRowMethod(&chooser, row.data()), 0);
            const bool plain = FinishMethodChoice(&chooser);
            std::vector<int> chosen;
            for (int r = 0; r < n; ++r) {
                const int method = plain ? 0 : RowMethod(chooser, r);
                chosen.push_back(method == 0 ? 0 : method - 1);
            }
            ReleaseMethodChoice(&chooser);

            long long best = LLONG_MAX;
            std::vector<int> states(static_cast<size_t>(n));
            for (int code = 0; code < 729; ++code) {  // 3^6 covers up to 7 rows with the first fixed below
                for (int first = 0; first < 3; ++first) {
                    int k = code;
                    states[0] = first;
                    for (int r = 1; r < n; ++r, k /= 3) states[static_cast<size_t>(r)] = k % 3;
                    bool allowed = true;
                    for (int s : states) {
                        if (compression == kCompressionPackBits && s != 1) allowed = false;
                        if (compression == kCompressionDeltaRow && s != 2) allowed = false;
                    }
                    if (!allowed) continue;
                    best = std::min(best, FileBytes(rows, states, false));
                    if (std::all_of(states.begin(), states.end(), [](int s) { return s == 0; })) {
                        best = std::min(best, FileBytes(rows, states, true));
                    }
                }
            }
            EXPECT_EQ(FileBytes(rows, chosen, plain), best) << "trial " << trial << ", compression " << compression;
            if (compression == kCompressionPackBits) {
                EXPECT_EQ(chosen, std::vector<int>(static_cast<size_t>(n), 1));
            }
            if (compression == kCompressionDeltaRow) {
                EXPECT_EQ(chosen, std::vector<int>(static_cast<size_t>(n), 2));
            }
        }
    }
}

std::string Compress(const std::string &raster, Compression compression, FileView *rows, ByteSpan *in,
                     CompressionFigures *figures, ConvertStatus *status) {
    TempDir dir;
    OutputFile out;
    EXPECT_EQ(CreateOutputFile((dir / "OUT.PCL").c_str(), &out), 0);
    *status = CompressRaster(in, rows, compression, &out, figures);
    EXPECT_EQ(CloseOutput(&out), 0);
    (void)raster;
    return ReadFileBytes(dir / "OUT.PCL");
}

std::string CompressInMemory(const std::string &raster, Compression compression, CompressionFigures *figures,
                             ConvertStatus *status) {
    const auto *data = reinterpret_cast<const unsigned char *>(raster.data());
    FileView rows = ViewOfBytes(data, static_cast<long>(raster.size()));
    ByteSpan in{data, static_cast<long>(raster.size()), 0};
    return Compress(raster, compression, &rows, &in, figures, status);
}

// A raster of rows as the converter writes them: dotted rows of varying
// widths and content, blank rows between them.
std::string SampleRaster(int rowCount, unsigned seed) {
    std::mt19937 random(seed);
    std::string raster = Esc("ESC*t300RESC*r3FESC*r1A");
    std::string previous;
    for (int r = 0; r < rowCount; ++r) {
        std::string row;
        switch (random() % 5) {
        case 0: break;  // blank
        case 1: row = previous; break;
        case 2:
            row = std::string(1 + random() % 300, '\0');
            for (char &c : row) c = static_cast<char>(random() % 3 == 0 ? random() : 0);
            break;
        case 3: row = std::string(1 + random() % 900, '\xFF'); break;
        default:
            row = previous;
            if (!row.empty()) row[random() % row.size()] ^= static_cast<char>(1 + random() % 255);
        }
        while (!row.empty() && row.back() == '\0') row.pop_back();
        raster += Esc("ESC*b") + std::to_string(row.size()) + "W" + row;
        previous = row;
    }
    return raster + Esc("ESC*rB");
}

// A step of the plan in words: "block" where a new block begins, then the
// command and its data bytes, or "+command" where a run grows.
std::string Said(const AdaptiveStep &s) {
    char text[40];
    if (s.extendsRun) {
        (void)std::snprintf(text, sizeof text, "+%d", s.command);
    } else {
        (void)std::snprintf(text, sizeof text, "%s%d:%ld", s.startsBlock ? "block " : "", s.command, s.dataBytes);
    }
    return text;
}

struct PlanCase {
    const char *name;
    std::vector<AdaptiveRow> rows;
    std::vector<std::string> steps;
    long long bytes;  // the file's rows, with their row commands and the two mode commands
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

class AdaptivePlanning : public testing::TestWithParam<PlanCase> {};

TEST_P(AdaptivePlanning, ChoosesEntriesAndBlocks) {
    const PlanCase &c = GetParam();
    AdaptivePlan plan;
    std::vector<std::string> steps;
    for (const AdaptiveRow &row : c.rows) steps.push_back(Said(PlanAdaptiveRow(&plan, row)));
    EXPECT_EQ(steps, c.steps);
    EXPECT_FALSE(plan.impossible);
    EXPECT_EQ(FinishAdaptivePlan(&plan), c.bytes);
}

// Rows as {unencoded, PackBits, delta row, repeats the row before}.
INSTANTIATE_TEST_SUITE_P(
    Compression, AdaptivePlanning,
    testing::Values(
        PlanCase{"EmptyRowsMakeOneRun", {{0, 0, 0, true}, {0, 0, 0, true}, {0, 0, 0, true}},
                 {"block 4:0", "+4", "+4"}, 5 + 3 + 10},
        // A row that repeats is a copy, but not first in its block.
        PlanCase{"RepeatedRowsAfterTheFirst", {{10, 5, 12, false}, {10, 5, 0, true}, {10, 5, 0, true}, {0, 0, 7, false}},
                 {"block 2:5", "5:0", "+5", "4:0"}, 6 + 14 + 10},
        PlanCase{"DeltaRowNeverFirst", {{10, 11, 2, false}, {10, 11, 2, false}}, {"block 0:10", "3:2"}, 6 + 18 + 10},
        // On a tie the simpler method.
        PlanCase{"TiesGoToTheSimplerMethod", {{4, 4, 4, false}, {4, 5, 4, false}, {6, 5, 5, false}},
                 {"block 0:4", "0:4", "2:5"}, 6 + 22 + 10},
        // A run after an empty row is a new entry, and so is an empty row
        // after copies.
        PlanCase{"RunsOfOtherKindsDoNotJoin", {{3, 4, 9, false}, {3, 4, 0, true}, {0, 0, 9, false}, {0, 0, 0, true},
                                               {3, 4, 9, false}, {3, 4, 0, true}},
                 {"block 0:3", "5:0", "4:0", "+4", "0:3", "5:0"}, 6 + 21 + 10},
        // The row that does not fit the block opens the next one, chosen
        // anew as a first row: delta row is out.
        PlanCase{"FullBlockPassesTheRowOn", {{32000, 32100, 32100, false}, {800, 900, 5, false}, {800, 900, 850, false},
                                             {800, 900, 0, true}},
                 {"block 0:32000", "3:5", "block 0:800", "5:0"}, (9 + 32011) + (7 + 806) + 10},
        // A block fills to 32,767 bytes exactly.
        PlanCase{"BlockFilledToTheLastByte", {{32760, 32800, 32800, false}, {1, 2, 2, false}, {1, 2, 2, false}},
                 {"block 0:32760", "0:1", "block 0:1"}, (9 + 32767) + (5 + 4) + 10},
        PlanCase{"LongestRowThatFits", {{32764, 32800, 32800, false}, {0, 0, 0, false}},
                 {"block 0:32764", "block 4:0"}, (9 + 32767) + (5 + 3) + 10}),
    [](const testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

// A run counts 32,767 rows at the most; the next row begins another entry,
// in the same block while it fits, else in a new block, where a copy cannot
// stand first.
TEST(AdaptivePlanning, RunsEndAtTheirLongestCount) {
    for (const bool blockFull : {false, true}) {
        SCOPED_TRACE(blockFull ? "block full" : "room in the block");
        AdaptivePlan plan;
        const long before = blockFull ? 32762 - 3 : 100;
        const std::string first = Said(AdaptiveStep{true, false, 0, before});
        EXPECT_EQ(Said(PlanAdaptiveRow(&plan, AdaptiveRow{before, before + 1, before + 1, false})), first);
        const AdaptiveRow copy{before, before + 1, 0, true};
        EXPECT_EQ(Said(PlanAdaptiveRow(&plan, copy)), "5:0");
        for (long r = 1; r < kLongestAdaptiveRun; ++r) ASSERT_EQ(Said(PlanAdaptiveRow(&plan, copy)), "+5") << r;
        EXPECT_EQ(Said(PlanAdaptiveRow(&plan, copy)), blockFull ? first : "5:0");
        EXPECT_EQ(Said(PlanAdaptiveRow(&plan, copy)), blockFull ? "5:0" : "+5");
    }
}

// A row that no block holds makes method 5 impossible for the raster.
TEST(AdaptivePlanning, RowLargerThanABlockIsImpossible) {
    AdaptivePlan plan;
    PlanAdaptiveRow(&plan, AdaptiveRow{5, 6, 6, false});
    EXPECT_FALSE(plan.impossible);
    PlanAdaptiveRow(&plan, AdaptiveRow{32765, 32766, 32766, false});
    EXPECT_TRUE(plan.impossible);
}

// A row that no block holds (32,765 bytes that PackBits cannot shorten):
// /C5 writes what /C writes, and says so, though blocks would have saved
// a command on each of the rows that repeat.
TEST(Compression, AdaptiveFallsBackWhereNoBlockHoldsARow) {
    std::mt19937 random(9);
    std::string wide(32765, '\0');
    for (char &b : wide) b = static_cast<char>(1 + random() % 255);
    std::string raster = Esc("ESC*t300RESC*r1AESC*b0WESC*b0WESC*b32765W") + wide + Esc("ESC*b0W");
    for (int r = 0; r < 300; ++r) raster += Esc("ESC*b1W") + "\x80";
    raster += Esc("ESC*rB");
    CompressionFigures smallest;
    CompressionFigures adaptive;
    ConvertStatus status;
    const std::string expected = CompressInMemory(raster, kCompressionSmallest, &smallest, &status);
    ASSERT_EQ(status, kStatusOk);
    EXPECT_EQ(CompressInMemory(raster, kCompressionAdaptive, &adaptive, &status), expected);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_FALSE(adaptive.adaptive);
    EXPECT_EQ(adaptive.methods, smallest.methods);
    EXPECT_EQ(adaptive.bytes, smallest.bytes);
}

// One row of n bytes, as the converter writes it.
std::string RowCommand(const std::string &row) {
    return Esc("ESC*b") + std::to_string(row.size()) + "W" + row;
}

// The run of copies reaches its longest count when the block under way has
// room for no other entry: the copies go on in a new block, which opens with
// the row itself. Either way the printer treats the seed row between
// blocks, the rows are the raster's.
TEST(Compression, BlockBoundaryInsideARunOfCopies) {
    std::mt19937 random(5);
    std::string raster = Esc("ESC*t300RESC*r1A");
    // 32 rows of 1000 bytes and one of 659 that neither PackBits nor delta
    // row makes smaller: 32 × 1003 + 662 bytes of the first block.
    for (int r = 0; r <= 32; ++r) {
        std::string row(r < 32 ? 1000 : 659, '\0');
        for (char &b : row) b = static_cast<char>(1 + random() % 255);
        raster += RowCommand(row);
    }
    // The copied row: 4 bytes, and 3 for its run, leave 2 in the block.
    const long copies = kLongestAdaptiveRun + 6;
    for (long r = 0; r <= copies; ++r) raster += RowCommand("\x81");
    raster += Esc("ESC*rB");

    CompressionFigures figures;
    ConvertStatus status;
    const std::string compressed = CompressInMemory(raster, kCompressionAdaptive, &figures, &status);
    ASSERT_EQ(status, kStatusOk);
    RasterFile original = ReadRaster(raster);
    RasterFile written = ReadRaster(compressed);
    ASSERT_TRUE(written.wellFormed);
    ASSERT_EQ(written.blockSizes, (std::vector<size_t>{32765, 4 + 3}));
    const size_t firstOfSecond = 33 + 1 + kLongestAdaptiveRun;
    ASSERT_EQ(written.rows.size(), original.rows.size());
    EXPECT_EQ(written.rowBlocks[firstOfSecond - 1], 0);
    EXPECT_EQ(written.rowMethods[firstOfSecond - 1], 5);
    EXPECT_EQ(written.rowBlocks[firstOfSecond], 1);
    EXPECT_EQ(written.rowMethods[firstOfSecond], 0);
    EXPECT_EQ(written.rows[firstOfSecond], "\x81");
    EXPECT_EQ(written.rowMethods.back(), 5);
    const std::vector<std::string> rows = DecodeRows(&original);
    EXPECT_EQ(DecodeRows(&written, false), rows);
    EXPECT_EQ(DecodeRows(&written, true), rows);
    EXPECT_TRUE(written.wellFormed);
    EXPECT_EQ(figures.bytes, static_cast<long>(compressed.size()));
}

struct RewriteCase {
    const char *name;
    Compression compression;
};

class Rewrite : public testing::TestWithParam<RewriteCase> {};

// The rewritten file decodes to the rows of the original, and the figures
// tell its size and methods.
TEST_P(Rewrite, KeepsEveryRow) {
    const std::string raster = SampleRaster(500, 3);
    CompressionFigures figures;
    ConvertStatus status;
    const std::string compressed = CompressInMemory(raster, GetParam().compression, &figures, &status);
    ASSERT_EQ(status, kStatusOk);
    RasterFile original = ReadRaster(raster);
    RasterFile written = ReadRaster(compressed);
    ASSERT_TRUE(written.wellFormed);
    EXPECT_EQ(written.headerCommands, original.headerCommands);
    EXPECT_EQ(DecodeRows(&written), DecodeRows(&original));
    EXPECT_TRUE(written.wellFormed);
    EXPECT_EQ(figures.bytes, static_cast<long>(compressed.size()));
    EXPECT_EQ(figures.uncompressedBytes, static_cast<long>(raster.size()));
    unsigned methods = 0;
    for (int m : written.rowMethods) methods |= 1u << m;
    EXPECT_EQ(figures.methods, methods);
    EXPECT_LT(compressed.size(), raster.size());
}

INSTANTIATE_TEST_SUITE_P(Compression, Rewrite,
                         testing::Values(RewriteCase{"Smallest", kCompressionSmallest},
                                         RewriteCase{"PackBits", kCompressionPackBits},
                                         RewriteCase{"DeltaRow", kCompressionDeltaRow},
                                         RewriteCase{"Adaptive", kCompressionAdaptive}),
                         [](const testing::TestParamInfo<RewriteCase> &info) { return std::string(info.param.name); });

// A raster too large to hold is read twice through a window and a buffer:
// the window starts over for the second reading. It gives what the raster
// held whole gives.
TEST(Compression, FileReadInPiecesGivesTheSameFile) {
    TempDir dir;
    const std::string raster = SampleRaster(3000, 11);  // several windows of 64 KiB
    WriteFileBytes(dir / "IN.PCL", raster);
    for (Compression compression :
         {kCompressionSmallest, kCompressionPackBits, kCompressionDeltaRow, kCompressionAdaptive}) {
        CompressionFigures whole;
        ConvertStatus status;
        const std::string expected = CompressInMemory(raster, compression, &whole, &status);
        ASSERT_EQ(status, kStatusOk);
        FileView rows;
        ASSERT_EQ(OpenBufferedFileView((dir / "IN.PCL").c_str(), 1 << 15, 1 << 15, &rows), 0);
        FileWindow window;
        ASSERT_EQ(OpenFileWindow((dir / "IN.PCL").c_str(), &window), 0);
        CompressionFigures pieces;
        EXPECT_EQ(Compress(raster, compression, &rows, &window.span, &pieces, &status), expected);
        EXPECT_EQ(status, kStatusOk);
        EXPECT_EQ(pieces.bytes, whole.bytes);
        CloseFileWindow(&window);
        CloseFileView(&rows);
    }
}

struct UnchangedCase {
    const char *name;
    std::string raster;
    Compression compression;
};

class Unchanged : public testing::TestWithParam<UnchangedCase> {};

// Where no method makes the file smaller, or there is nothing to compress,
// the file is written as it was, without a mode command.
TEST_P(Unchanged, FileStaysAsItWas) {
    const UnchangedCase &c = GetParam();
    const std::string raster = Esc(c.raster);
    CompressionFigures figures;
    ConvertStatus status;
    EXPECT_EQ(CompressInMemory(raster, c.compression, &figures, &status), raster);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(figures.bytes, static_cast<long>(raster.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Compression, Unchanged,
    testing::Values(UnchangedCase{"NoRows", "ESC*t300RESC*r1AESC*rB", kCompressionSmallest},
                    UnchangedCase{"NoRowsPackBits", "ESC*t150RESC*r0FESC*r1AESC*rB", kCompressionPackBits},
                    UnchangedCase{"NoRowsDeltaRow", "ESC*t300RESC*r1AESC*rB", kCompressionDeltaRow},
                    UnchangedCase{"OneShortRow", "ESC*t300RESC*r1AESC*b1W\x81" "ESC*rB", kCompressionSmallest},
                    UnchangedCase{"NoRowsAdaptive", "ESC*t300RESC*r1AESC*rB", kCompressionAdaptive},
                    UnchangedCase{"OneShortRowAdaptive", "ESC*t300RESC*r1AESC*b1W\x81" "ESC*rB", kCompressionAdaptive},
                    UnchangedCase{"RowsNoMethodHelps", "ESC*t300RESC*r1AESC*b3W\x01\x02\x03" "ESC*b0WESC*b2W\x05\x06" "ESC*rB",
                                  kCompressionSmallest}),
    [](const testing::TestParamInfo<UnchangedCase> &info) { return std::string(info.param.name); });

// The header is read as the passes read it; a file that is not a raster
// is refused the same way.
TEST(Compression, BrokenHeaderIsRefusedAsInThePasses) {
    for (const auto &[input, expected] : std::vector<std::pair<std::string, ConvertStatus>>{
             {"ESC*", kStatusTooShort},
             {"ESC*r1AESC*rB", kStatusNoResolution},
             {"ESC*t30000R", kStatusBadResolution},
             {"ESC*t300RESC*r2AESC*rB", kStatusBadStart}}) {
        CompressionFigures figures;
        ConvertStatus status;
        CompressInMemory(Esc(input), kCompressionSmallest, &figures, &status);
        EXPECT_EQ(status, expected) << input;
    }
}

}  // namespace
