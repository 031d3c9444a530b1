// /C, /C2, /C3 and /C5 end to end: every compressed file prints exactly the
// dots of the uncompressed one (decoded by the tests' own reader and
// rendered by pcltopbm), keeps its rows and mode commands in order, is never
// larger than it need be, and reports its size; and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/pcltopbm_run.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/raster_reader.h"
#include "tests/support/test_pictures.h"

namespace {

const std::string &Logo() {
    static const std::string pcx = ReadFileBytes(std::string(TEST_SOURCE_DIR) + "/examples/logo.pcx");
    return pcx;
}

const std::string &Form() {
    static const std::string pcx = MakePcx(FormPage());
    return pcx;
}

const std::string &Text() {
    static const std::string pcx = MakePcx(TextPage(1));
    return pcx;
}

const std::string &Dithered() {
    static const std::string pcx = MakePcx(DitheredPicture(600, 450));
    return pcx;
}

// Dotted rows with blank ones between, and the same row twice.
const std::string &BlankRowsBetween() {
    static const std::string pcx = MakePcx(BitMatrix::FromText({
        "#.#.#.#.#.#.#.#.#.#.#.#.", "........................", "........................",
        "####....................", "####....................", "........................",
        "..............##########", "........................", "#......................#",
    }));
    return pcx;
}

// Dots only in the first columns of wide rows: every row ends in white.
const std::string &RowsEndingInWhite() {
    static const std::string pcx = [] {
        BitMatrix m(800, 60);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 40; ++x) m.set(x, y, (x * 7 + y * 3) % 5 == 0);
        }
        return MakePcx(m);
    }();
    return pcx;
}

// The last dot of its row and of its byte; at /X2 at the right edge of the
// logical page, where a printer still prints it.
const std::string &SingleDotFarRight() {
    static const std::string pcx = [] {
        BitMatrix m(1200, 12);
        m.set(1199, 5);
        return MakePcx(m);
    }();
    return pcx;
}

// The widest picture a PCX file holds: XMax - XMin + 1 = 32767 dots.
const std::string &Widest() {
    static const std::string pcx = [] {
        BitMatrix m(32767, 16);
        for (int x = 0; x < 32767; ++x) {
            m.set(x, 0);
            m.set(x, 7, x % 3 == 0);
            m.set(x, 8, x % 3 == 0);
            m.set(x, 12, (x / 1000) % 2 == 0);
        }
        m.set(32766, 15);
        return MakePcx(m);
    }();
    return pcx;
}

struct PictureCase {
    const char *name;
    const std::string &(*pcx)();
};

struct OptionCase {
    const char *name;
    std::vector<std::string> options;
};

void PrintTo(const PictureCase &c, std::ostream *os) { *os << c.name; }
void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

// The passes count rows in 16 bits: the widest picture turned once has
// 32768 rows, which a second turn refuses, with or without /C.
int PlainExitStatus(const std::string &picture, const std::string &options) {
    return picture == "Widest" && options == "L3N" ? 15 : 0;
}

std::string MethodNames(const RasterFile &raster) {
    std::map<int, bool> used;
    for (int m : raster.rowMethods) used[m] = true;
    std::vector<std::string> names;
    if (used.count(0)) names.emplace_back("uncompressed");
    if (used.count(2)) names.emplace_back("PackBits");
    if (used.count(3)) names.emplace_back("delta row");
    if (used.count(4)) names.emplace_back("runs of blank rows");
    if (used.count(5)) names.emplace_back("runs of repeated rows");
    if (names.empty()) return "no rows";
    std::string text = names[0];
    for (size_t i = 1; i < names.size(); ++i) text += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return raster.blockSizes.empty() ? text : "adaptive: " + text;
}

std::string ReportLine(long bytes, long uncompressed, const std::string &methods) {
    char line[200];
    std::snprintf(line, sizeof line, "Compressed size       = %ld bytes (%ld%% of %ld; %s)\n", bytes,
                  (200 * bytes + uncompressed) / (2 * uncompressed), uncompressed, methods.c_str());
    return line;
}

std::string Replace(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

BitMatrix Rendered(const TempDir &dir, const std::string &file) {
    ProgramResult r = RunPcltopbm(dir, {file});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::vector<BitMatrix> pages = ReadPbmStream(r.out);
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? BitMatrix() : pages[0];
}

// The order of the commands: no mode command at all, or one before the
// first row, one wherever the method changes and "ESC*b0M" after the end
// when the last method is not 0; and blank rows sent empty where an empty
// row gives a blank one.
// A file in method 5: "ESC*b5M" before the first block and "ESC*b0M" after
// the end, every row in a block of at most 32,767 bytes, every block opening
// with a row that needs no earlier one, so that the rows are the same
// whether the printer clears the seed row between blocks or keeps it; no
// row of no bytes.
void ExpectAdaptiveBlocks(RasterFile raster) {
    const size_t n = raster.rows.size();
    ASSERT_GT(n, 0u);
    EXPECT_EQ(raster.modeCommands, 2);
    EXPECT_EQ(raster.modesBefore[0], 1);
    EXPECT_EQ(raster.modeAfterEnd, 0);
    for (size_t size : raster.blockSizes) EXPECT_LE(size, 32767u);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_GE(raster.rowBlocks[i], 0) << "row " << i;
        const int m = raster.rowMethods[i];
        if (i == 0 || raster.rowBlocks[i] != raster.rowBlocks[i - 1]) {
            EXPECT_TRUE(m == 0 || m == 2 || m == 4) << "row " << i << " opens a block in " << m;
        }
        if (m <= 3) {
            EXPECT_NE(raster.rows[i], "") << "row " << i;
        }
    }
    EXPECT_EQ(DecodeRows(&raster, true), DecodeRows(&raster, false));
}

void ExpectCommandsInOrder(RasterFile raster, const std::string &method) {
    if (!raster.blockSizes.empty()) {
        EXPECT_EQ(method, "/C5");
        ExpectAdaptiveBlocks(raster);
        return;
    }
    const std::vector<std::string> decoded = DecodeRows(&raster);
    const size_t n = raster.rows.size();
    if (raster.modeCommands == 0) {
        for (int m : raster.rowMethods) EXPECT_EQ(m, 0);
        return;
    }
    ASSERT_GT(n, 0u);
    EXPECT_EQ(raster.modesBefore[0], 1);
    for (size_t i = 1; i < n; ++i) {
        EXPECT_EQ(raster.modesBefore[i], raster.rowMethods[i] != raster.rowMethods[i - 1] ? 1 : 0) << "row " << i;
    }
    EXPECT_EQ(raster.modeAfterEnd, raster.rowMethods.back() != 0 ? 0 : -1);
    for (size_t i = 0; i < n; ++i) {
        if (method != "/C") {
            EXPECT_EQ(raster.rowMethods[i], method == "/C2" ? 2 : 3) << "row " << i;
        }
        const int m = raster.rowMethods[i];
        const bool emptyIsBlank = m == 2 || (m == 3 && (i == 0 || decoded[i - 1].empty()));
        if (decoded[i].empty() && emptyIsBlank) {
            EXPECT_EQ(raster.rows[i], "") << "row " << i;
        }
    }
}

// SMALL.PCL, written by the run r with method, against PLAIN.PCL, written
// by the run plain with the same options otherwise: the same header and
// rows, decoding to the same dots, the mode commands in place, and the
// plain report with the size line after the width line.
void ExpectSameDotsAndReport(const TempDir &dir, const std::string &method, const ProgramResult &plain,
                             const ProgramResult &r) {
    const std::string uncompressed = ReadFileBytes(dir / "PLAIN.PCL");
    const std::string compressed = ReadFileBytes(dir / "SMALL.PCL");
    RasterFile before = ReadRaster(uncompressed);
    RasterFile after = ReadRaster(compressed);
    ASSERT_TRUE(after.wellFormed);
    EXPECT_EQ(after.resolution, before.resolution);
    EXPECT_EQ(after.headerCommands, before.headerCommands);
    // One row command per row, so that everything that counts rows
    // counts the same.
    EXPECT_EQ(after.rows.size(), before.rows.size());
    EXPECT_EQ(DecodeRows(&after), DecodeRows(&before));
    EXPECT_TRUE(after.wellFormed) << "a row does not decode";
    ExpectCommandsInOrder(after, method);
    EXPECT_EQ(Rendered(dir, "SMALL.PCL"), Rendered(dir, "PLAIN.PCL"));

    std::string expected = Replace(plain.out, "PLAIN.PCL", "SMALL.PCL");
    const size_t widthLine = expected.find("Portrait image width");
    ASSERT_NE(widthLine, std::string::npos);
    expected.insert(expected.find('\n', widthLine) + 1,
                    ReportLine(static_cast<long>(compressed.size()), static_cast<long>(uncompressed.size()),
                               MethodNames(after)));
    EXPECT_EQ(r.out, expected);
}

class CompressedRoundTrip : public testing::TestWithParam<std::tuple<PictureCase, OptionCase>> {};

TEST_P(CompressedRoundTrip, PrintsTheDotsOfTheUncompressedFile) {
    const PictureCase &picture = std::get<0>(GetParam());
    const OptionCase &options = std::get<1>(GetParam());
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", picture.pcx());
    std::vector<std::string> args = options.options;
    args.insert(args.end(), {"IN", "PLAIN"});
    const ProgramResult plain = RunBitloom(dir, args);
    ASSERT_EQ(plain.exitStatus, PlainExitStatus(picture.name, options.name)) << plain.out;

    std::map<std::string, long> sizes;
    std::map<std::string, std::string> files;
    for (const std::string method : {"/C", "/C2", "/C3", "/C5"}) {
        SCOPED_TRACE(method);
        args = options.options;
        args.insert(args.end(), {method, "IN", "SMALL"});
        const ProgramResult r = RunBitloom(dir, args);
        ASSERT_EQ(r.exitStatus, plain.exitStatus) << r.out;
        if (plain.exitStatus != 0) {
            EXPECT_EQ(r.out, Replace(plain.out, "PLAIN.PCL", "SMALL.PCL"));
            continue;
        }
        ExpectSameDotsAndReport(dir, method, plain, r);
        files[method] = ReadFileBytes(dir / "SMALL.PCL");
        sizes[method] = static_cast<long>(files[method].size());
        sizes["plain"] = static_cast<long>(ReadFileBytes(dir / "PLAIN.PCL").size());
    }
    if (plain.exitStatus == 0) {
        EXPECT_LE(sizes["/C"], sizes["plain"]);
        EXPECT_LE(sizes["/C"], sizes["/C2"]);
        EXPECT_LE(sizes["/C"], sizes["/C3"]);
        // Method 5 where it is smaller, else what /C writes.
        if (ReadRaster(files["/C5"]).blockSizes.empty()) {
            EXPECT_EQ(files["/C5"], files["/C"]);
        } else {
            EXPECT_LT(sizes["/C5"], sizes["/C"]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Converter, CompressedRoundTrip,
    testing::Combine(testing::Values(PictureCase{"Logo", Logo}, PictureCase{"FormPage", Form},
                                     PictureCase{"TextPage", Text}, PictureCase{"Dithered", Dithered},
                                     PictureCase{"BlankRowsBetween", BlankRowsBetween},
                                     PictureCase{"RowsEndingInWhite", RowsEndingInWhite},
                                     PictureCase{"SingleDotFarRight", SingleDotFarRight},
                                     PictureCase{"Widest", Widest}),
                     testing::Values(OptionCase{"Alone", {}}, OptionCase{"X2", {"/X2"}}, OptionCase{"L1", {"/L1"}},
                                     OptionCase{"L3N", {"/L3", "/N"}}, OptionCase{"M", {"/M"}})),
    [](const testing::TestParamInfo<std::tuple<PictureCase, OptionCase>> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

const std::string &kBanner = kBitloomBanner;
const std::string &kUsage = kBitloomUsage;
const std::string kWhyNotWithZ =
    "Options /C And /Z Cannot Be Combined (a blank row means something else under compression)\n";

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string out;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class CompressionRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CompressionRefusal, ShowsUsageAndWritesNothing) {
    const RefusalCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", BlankRowsBetween());
    ProgramResult r = RunBitloom(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_FALSE(FileExists(dir / "IN.PCL"));
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
}

INSTANTIATE_TEST_SUITE_P(
    Converter, CompressionRefusal,
    testing::Values(RefusalCase{"WithNoCountBlankRows", {"/C", "/Z", "IN"}, kBanner + kWhyNotWithZ + kUsage},
                    RefusalCase{"WithOneByteBlankRowsFirst", {"/z1", "/c2", "IN"}, kBanner + kWhyNotWithZ + kUsage},
                    RefusalCase{"DeltaRowWithZAndTurns", {"/C3", "/L1", "/Z", "IN"}, kBanner + kWhyNotWithZ + kUsage},
                    RefusalCase{"MethodZero", {"/C0", "IN"}, kBanner + kUsage},
                    RefusalCase{"MethodOne", {"/C1", "IN"}, kBanner + kUsage},
                    RefusalCase{"MethodFour", {"/C4", "IN"}, kBanner + kUsage},
                    RefusalCase{"AdaptiveWithZ", {"/Z", "/C5", "IN"}, kBanner + kWhyNotWithZ + kUsage},
                    RefusalCase{"MethodSix", {"/C6", "IN"}, kBanner + kUsage},
                    RefusalCase{"MethodFiftyFive", {"/C55", "IN"}, kBanner + kUsage},
                    RefusalCase{"MethodMinusOne", {"/C-1", "IN"}, kBanner + kUsage},
                    RefusalCase{"MethodTwentyThree", {"/C23", "IN"}, kBanner + kUsage}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });


// Straight to a printer port the raster waits in an unnamed spool file, is
// compressed from there, and the port gets what the file would hold.
TEST(CompressedToPort, PortReceivesTheCompressedFile) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", Logo());
    for (const std::string method : {"/C", "/c3", "/c5"}) {
        ASSERT_EQ(RunBitloom(dir, {method, "IN", "FILE"}).exitStatus, 0);
        const std::string file = ReadFileBytes(dir / "FILE.PCL");
        PortFile port("lpt1");
        ProgramResult r = RunBitloom(dir, {method, "IN", "LPT1"});
        EXPECT_EQ(r.exitStatus, 0) << r.out;
        EXPECT_EQ(port.Received(), file);
        EXPECT_NE(r.out.find("\nCompressed size       = " + std::to_string(file.size()) + " bytes ("),
                  std::string::npos)
            << r.out;

        // A print command gets the same stream.
        RunOptions options;
        options.env = {{"BITLOOM_LPT2", "|cat > " + (dir / "QUEUED")}};
        r = RunBitloom(dir, {method, "IN", "LPT2"}, options);
        EXPECT_EQ(r.exitStatus, 0) << r.out;
        EXPECT_EQ(ReadFileBytes(dir / "QUEUED"), file);
    }
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
    EXPECT_FALSE(FileExists(dir / "LTMP"));
}

// A port that takes nothing: the compressed raster cannot be written.
TEST(CompressedToPort, FullDeviceFailsTheRun) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", Logo());
    ASSERT_EQ(RunBitloom(dir, {"/C", "IN", "FILE"}).exitStatus, 0);
    const std::string size = std::to_string(ReadFileBytes(dir / "FILE.PCL").size());
    ProgramResult r = RunBitloom(dir, {"/C", "IN", "LPT3"});
    EXPECT_EQ(r.exitStatus, 249);
    // The message names the port's descriptor and the bytes it refused.
    EXPECT_EQ(r.out.rfind(kConvertingIn + "LPT3...Error Writing Converted Image (", 0), 0u) << r.out;
    EXPECT_TRUE(r.out.ends_with(" " + size + ")\nNot Completed.\n")) << r.out;
    EXPECT_EQ(r.err, "bitloom: LPT3 (/dev/full): No space left on device\n");
}

// Turning or inverting cannot work on a port, compressed or not: the pass
// fails as it always has, before the compression.
TEST(CompressedToPort, PassesStillRefuseThePort) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", BlankRowsBetween());
    for (const char *pass : {"/L1", "/N"}) {
        PortFile port("lpt1");
        ProgramResult r = RunBitloom(dir, {"/C", pass, "IN", "LPT1"});
        EXPECT_EQ(r.out, kConvertingIn + "LPT1...Not Completed.\nError 4\n");
        EXPECT_EQ(r.exitStatus, 4);
        RasterFile sent = ReadRaster(port.Received());
        EXPECT_TRUE(sent.wellFormed);
        EXPECT_EQ(sent.modeCommands, 0);
    }
}

// After a turn or a negative the compression is a pass like them: a file of
// the temporary name that the run did not make is never touched, and the
// run fails as the passes do. Without them the writer compresses, and
// needs no temporary name.
TEST(CompressionPass, ForeignTemporaryFileSurvives) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", BlankRowsBetween());
    WriteFileBytes(dir / "IN.TMP", "not ours");
    ProgramResult r = RunBitloom(dir, {"/C", "/N", "IN"});
    EXPECT_EQ(r.out, kConvertingIn + "IN.PCL...Not Completed.\nError 4\n");
    EXPECT_EQ(r.exitStatus, 4);
    EXPECT_EQ(ReadFileBytes(dir / "IN.TMP"), "not ours");
    ASSERT_EQ(RunBitloom(dir, {"IN", "PLAIN"}).exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(dir / "IN.PCL"), ReadFileBytes(dir / "PLAIN.PCL"));

    r = RunBitloom(dir, {"/C", "IN"});
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(ReadFileBytes(dir / "IN.TMP"), "not ours");
    RasterFile plain = ReadRaster(ReadFileBytes(dir / "PLAIN.PCL"));
    RasterFile small = ReadRaster(ReadFileBytes(dir / "IN.PCL"));
    EXPECT_EQ(DecodeRows(&small), DecodeRows(&plain));
}

// A raster too large to map whole is read back from the writer's unnamed
// spool file, and by the compression pass from the temporary file, through
// a window and a buffer. Both give the rows of the uncompressed file and
// leave nothing behind.
TEST(CompressionPass, LargeRasterSpoolsAndIsReadInPieces) {
    TempDir dir;
    PcxFields fields;
    fields.xMax = 32767 - 1;
    fields.yMax = 2099;
    fields.bytesPerLine = 4096;
    std::string pcx = PcxHeaderBytes(fields);
    unsigned seed = 1;
    for (int y = 0; y <= fields.yMax; ++y) {
        std::vector<uint8_t> line(4096);
        for (uint8_t &b : line) {
            seed = seed * 1103515245u + 12345u;
            b = (seed >> 16) % 3 == 0 ? static_cast<uint8_t>(seed >> 8) : 0xFF;
        }
        pcx += EncodeRuns(line);
    }
    WriteFileBytes(dir / "IN.PCX", pcx);
    ASSERT_EQ(RunBitloom(dir, {"IN", "PLAIN"}).exitStatus, 0);
    ASSERT_EQ(RunBitloom(dir, {"/N", "IN", "NEGATIVE"}).exitStatus, 0);
    ASSERT_GT(ReadFileBytes(dir / "PLAIN.PCL").size(), 8u << 20);
    // The writer's spool with the choice of methods, the pass with one method.
    for (const auto &[from, method] : {std::pair<std::string, std::string>{"PLAIN", "/C"}, {"NEGATIVE", "/C3"}}) {
        SCOPED_TRACE(from + " " + method);
        RasterFile expected = ReadRaster(ReadFileBytes(dir / (from + ".PCL")));
        std::vector<std::string> args{method, "IN", "SMALL"};
        if (from == "NEGATIVE") args.insert(args.begin(), "/N");
        ProgramResult r = RunBitloom(dir, args);
        ASSERT_EQ(r.exitStatus, 0) << r.out;
        RasterFile small = ReadRaster(ReadFileBytes(dir / "SMALL.PCL"));
        EXPECT_TRUE(DecodeRows(&small) == DecodeRows(&expected));
    }
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"IN.PCX", "NEGATIVE.PCL", "PLAIN.PCL", "SMALL.PCL"}));
}

// /D's header dump and /F's forced conversion keep to themselves: a file
// that only /F converts compresses like any other, and the report carries
// the dump and the size line both.
TEST(CompressionWithOtherOptions, DumpAndForce) {
    TempDir dir;
    std::string pcx = Logo();
    pcx[0] = 5;
    WriteFileBytes(dir / "IN.PCX", pcx);
    const ProgramResult plain = RunBitloom(dir, {"/D", "/F", "IN", "PLAIN"});
    ASSERT_EQ(plain.exitStatus, 0) << plain.out;
    const ProgramResult r = RunBitloom(dir, {"/d", "/f", "/c", "IN", "SMALL"});
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_NE(plain.out.find("manufacturer = 5\n"), std::string::npos) << plain.out;
    ExpectSameDotsAndReport(dir, "/C", plain, r);
    EXPECT_LT(ReadFileBytes(dir / "SMALL.PCL").size(), ReadFileBytes(dir / "PLAIN.PCL").size());
}

// A picture without dots has nothing to compress: the run succeeds, and
// the file is the uncompressed one.
TEST(CompressionPass, BlankPictureStaysAsItIs) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix(40, 5)));
    ProgramResult r = RunBitloom(dir, {"/C", "IN"});
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(ReadFileBytes(dir / "IN.PCL"), Esc("ESC*t300RESC*r1AESC*rB"));
    EXPECT_EQ(r.out, ConvertedText("IN.PCX", "IN.PCL", 0, 0, "",
                                   "Compressed size       = 16 bytes (100% of 16; no rows)\n"));
    EXPECT_FALSE(FileExists(dir / "IN.TMP"));
}

}  // namespace
