// PBM and PAM pictures and standard input, end to end: what is printed, the exit
// status, and the dots of the raster file.
#include <gtest/gtest.h>

#include "tests/support/converter_run.h"
#include "tests/support/pbm_builder.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/raster_reader.h"

namespace {

// A blank first and last row, dots at both edges, 13 dots in two bytes.
BitMatrix Picture() {
    return BitMatrix::FromText({".............", "#...........#", ".#.#.#.#.#.#.", ".............",
                                "#############", "............."});
}

// The dots the raster file prints, as large as the picture.
BitMatrix Printed(const std::string &raster, const BitMatrix &picture) {
    RasterFile file = ReadRaster(raster);
    EXPECT_TRUE(file.wellFormed);
    BitMatrix dots = RenderRaster(file);
    // Nothing beyond the picture: its width rounds up to bytes only.
    EXPECT_LE(dots.width, (picture.width + 7) / 8 * 8);
    EXPECT_LE(dots.height, picture.height);
    return Crop(dots, picture.width, picture.height);
}

std::string Report(const std::string &name, const std::string &output, int height, int width,
                   const std::string &format = "PBM") {
    std::string text = ConvertedText(name, output, height, width);
    const std::string pcxLine = " (PCX Version 5)\n";
    text.replace(text.find(pcxLine), pcxLine.size(), " (" + format + ")\n");
    return text;
}

// The picture's PAM header with the given lines between MAXVAL's and ENDHDR.
std::string PictureHeader(const std::string &more) {
    return PamHeader("WIDTH 13\nHEIGHT 6\nDEPTH 1\nMAXVAL 1\n" + more);
}

struct ReadCase {
    const char *name;
    std::string file;  // what IN holds
    std::vector<std::string> args;
    std::string out;   // after the banner
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class PbmRead : public testing::TestWithParam<ReadCase> {};

// Known by its first two bytes, whatever its name; the dots are the picture's.
TEST_P(PbmRead, PrintsThePicture) {
    const ReadCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", c.file);
    ProgramResult r = RunBitloom(dir, c.args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, kBitloomBanner + c.out);
    EXPECT_EQ(Printed(ReadFileBytes(dir / "OUT.PCL"), Picture()).ToText(), Picture().ToText());
}

const std::string kPictureReport = Report("IN.PCX", "OUT.PCL", 5, 16).substr(kBitloomBanner.size());
const std::string kPamReport = Report("IN.PCX", "OUT.PCL", 5, 16, "PAM").substr(kBitloomBanner.size());

INSTANTIATE_TEST_SUITE_P(
    Converter, PbmRead,
    testing::Values(
        ReadCase{"RawUnderAPcxName", RawPbm(Picture()), {"IN", "OUT"}, kPictureReport},
        ReadCase{"PlainUnderAPcxName", PlainPbm(Picture()), {"IN", "OUT"}, kPictureReport},
        ReadCase{"RawCommentsBetweenTheFields", RawPbm(Picture(), "P4#a\n#b\n\t13#c\r6# last: ends the header\n"),
                 {"IN", "OUT"}, kPictureReport},
        ReadCase{"PlainCommentsAmongTheDigits",
                 "P1 13 6\n0000000000000#one\n1000000000001\n0101010101010 0000000000000#two\n"
                 "1111111111111\n000000000000# the last digit follows\n0 and after it anything",
                 {"IN", "OUT"}, kPictureReport},
        ReadCase{"FirstOfAStream", RawPbm(Picture()) + RawPbm(BitMatrix::FromText({"########"})), {"IN", "OUT"},
                 kPictureReport},
        ReadCase{"WithForceItIsStillAPbm", PlainPbm(Picture()), {"/F", "IN", "OUT"}, kPictureReport},
        ReadCase{"DumpSaysThereIsNoHeader", RawPbm(Picture()), {"/D", "IN", "OUT"},
                 "No PCX header: the picture is a raw PBM (P4)\n" + kPictureReport},
        ReadCase{"DumpOfAPlainPicture", PlainPbm(Picture()), {"/D", "IN", "OUT"},
                 "No PCX header: the picture is a plain PBM (P1)\n" + kPictureReport},
        ReadCase{"PamUnderAPcxName", BlackAndWhitePam(Picture()), {"IN", "OUT"}, kPamReport},
        ReadCase{"PamGrayscaleOfTwoLevels", BlackAndWhitePam(Picture(), PictureHeader("TUPLTYPE GRAYSCALE\n")),
                 {"IN", "OUT"}, kPamReport},
        ReadCase{"PamCommentsEmptyLinesAndBlanks",
                 BlackAndWhitePam(Picture(), "P7 \r\n# made by hand\n\nTUPLTYPE   BLACKANDWHITE\t\r\n  MAXVAL\t1\n"
                                             "#WIDTH 99\nHEIGHT 6 \n \nDEPTH 01\nWIDTH 13\nENDHDR \n"),
                 {"IN", "OUT"}, kPamReport},
        ReadCase{"PamFirstOfAStream",
                 BlackAndWhitePam(Picture()) + BlackAndWhitePam(BitMatrix::FromText({"########"})), {"IN", "OUT"},
                 kPamReport},
        ReadCase{"PamWithForce", BlackAndWhitePam(Picture()), {"/F", "IN", "OUT"}, kPamReport},
        ReadCase{"DumpOfAPam", BlackAndWhitePam(Picture()), {"/D", "IN", "OUT"},
                 "No PCX header: the picture is a PAM (P7)\n" + kPamReport}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(PbmRead, PcxUnderAPbmNameIsReadAsPcx) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PBM", MakePcx(Picture()));
    ProgramResult r = RunBitloom(dir, {"IN.PBM", "OUT"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, ConvertedText("IN.PBM", "OUT.PCL", 5, 16));
    EXPECT_EQ(Printed(ReadFileBytes(dir / "OUT.PCL"), Picture()).ToText(), Picture().ToText());
}

struct BrokenCase {
    const char *name;
    std::string file;
    std::vector<std::string> options;
    std::string out;  // after the banner
    int exitStatus;
};

void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

class PbmBroken : public testing::TestWithParam<BrokenCase> {};

// A bad header is refused before the output is touched; rows cut short or
// holding something else fail the run and leave no output behind.
TEST_P(PbmBroken, FailsExactly) {
    const BrokenCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IN.PBM", c.file);
    WriteFileBytes(dir / "IN.PCL", "an older output");
    std::vector<std::string> args = c.options;
    args.push_back("IN.PBM");
    ProgramResult r = RunBitloom(dir, args);
    EXPECT_EQ(r.out, kBitloomBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    if (c.exitStatus == 252) {
        EXPECT_EQ(ReadFileBytes(dir / "IN.PCL"), "an older output");
        EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"IN.PBM", "IN.PCL"}));
    } else {
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"IN.PBM"});
    }
}

const std::string kRefused = "Not A Valid PCX File\nNot Completed.\n";
const std::string kCutShort =
    "*** Converting IN.PBM (PBM)\n*** Writing output to IN.PCL...Error Reading PCX File (IN.PBM)\nNot Completed.\n";
const std::string kPamCutShort =
    "*** Converting IN.PBM (PAM)\n*** Writing output to IN.PCL...Error Reading PCX File (IN.PBM)\nNot Completed.\n";
// A header of a PAM 3 dots wide and 2 high, the lines after the size.
std::string PamOf3By2(const std::string &more) {
    return PamHeader("WIDTH 3\nHEIGHT 2\n" + more);
}
const std::string kPamSamples(6, '\0');

INSTANTIATE_TEST_SUITE_P(
    Converter, PbmBroken,
    testing::Values(
        BrokenCase{"MagicAlone", "P4", {}, kRefused, 252},
        BrokenCase{"NoHeight", "P4\n8\n", {}, kRefused, 252},
        BrokenCase{"NoBlankAfterTheHeight", "P4\n8 1", {}, kRefused, 252},
        BrokenCase{"LetterInTheWidth", "P4\n8x 1\n\x80", {}, kRefused, 252},
        BrokenCase{"LetterAfterTheHeight", "P1\n8 1x00000000", {}, kRefused, 252},
        BrokenCase{"SignedWidth", "P4\n-8 1\n\x80", {}, kRefused, 252},
        BrokenCase{"ZeroWidth", "P4\n0 3\n", {}, kRefused, 252},
        BrokenCase{"ZeroHeight", "P1\n8 0\n", {}, kRefused, 252},
        BrokenCase{"WidthOverTheLimit", "P4\n32768 1\n" + std::string(4096, '\xff'), {}, kRefused, 252},
        BrokenCase{"HeightOverTheLimit", "P4\n1 32768\n" + std::string(32768, '\x80'), {}, kRefused, 252},
        BrokenCase{"WidthOf64Bits", "P1\n18446744073709551617 1\n1", {}, kRefused, 252},
        BrokenCase{"CommentToTheEnd", "P4\n8 # and nothing more", {}, kRefused, 252},
        BrokenCase{"DumpBeforeTheRefusal", "P1 0 0\n", {"/D"},
                   "No PCX header: the picture is a plain PBM (P1)\n" + kRefused, 252},
        BrokenCase{"RawRowsCutShort", "P4\n13 3\n\xff\xff\x80\x00", {}, kCutShort, 253},
        BrokenCase{"RawNoRows", "P4\n13 3\n", {"/C"}, kCutShort, 253},
        BrokenCase{"PlainDigitsCutShort", "P1\n3 2\n1 0 1\n0 1", {}, kCutShort, 253},
        BrokenCase{"PlainDigitOtherThan0Or1", "P1\n3 2\n1 2 1\n0 1 0\n", {}, kCutShort, 253},
        BrokenCase{"PlainCutShortWhileTurning", "P1\n3 2\n1 0 1\n", {"/L1", "/N"}, kCutShort, 253},
        BrokenCase{"PamMagicAlone", "P7", {}, kRefused, 252},
        BrokenCase{"PamWordOnTheMagicsLine", "P7 332\n#XVVERSION:Version 2.28\n#END_OF_COMMENTS\n3 2 255\n", {},
                   kRefused, 252},
        BrokenCase{"PamNoEndhdr", "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n", {}, kRefused,
                   252},
        BrokenCase{"PamEndhdrWithoutItsLineFeed",
                   "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR", {}, kRefused, 252},
        BrokenCase{"PamColour", PamOf3By2("DEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\n") + std::string(18, '\0'), {},
                   kRefused, 252},
        BrokenCase{"PamGrayOf256Levels", PamOf3By2("DEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n") + kPamSamples, {},
                   kRefused, 252},
        BrokenCase{"PamWithAlpha", PamOf3By2("DEPTH 2\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE_ALPHA\n") + kPamSamples, {},
                   kRefused, 252},
        BrokenCase{"PamNoTupleType", PamOf3By2("DEPTH 1\nMAXVAL 1\n") + kPamSamples, {}, kRefused, 252},
        BrokenCase{"PamOtherTupleType", PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE RAINFALL\n") + kPamSamples, {},
                   kRefused, 252},
        BrokenCase{"PamTupleTypeOverTwoLines",
                   PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKAND\nTUPLTYPE WHITE\n") + kPamSamples, {}, kRefused,
                   252},
        BrokenCase{"PamTupleTypeTwice",
                   PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE GRAYSCALE\nTUPLTYPE GRAYSCALE\n") + kPamSamples, {},
                   kRefused, 252},
        BrokenCase{"PamEmptyTupleType", PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE \t\n") + kPamSamples, {}, kRefused,
                   252},
        BrokenCase{"PamNoHeight", PamHeader("WIDTH 3\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + kPamSamples,
                   {}, kRefused, 252},
        BrokenCase{"PamWidthTwice", PamOf3By2("WIDTH 3\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + kPamSamples,
                   {}, kRefused, 252},
        BrokenCase{"PamWordAfterAValue",
                   PamHeader("WIDTH 3 dots\nHEIGHT 2\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + kPamSamples,
                   {}, kRefused, 252},
        BrokenCase{"PamNoValue", PamOf3By2("DEPTH\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + kPamSamples, {}, kRefused,
                   252},
        BrokenCase{"PamKeywordInSmallLetters", PamOf3By2("depth 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + kPamSamples,
                   {}, kRefused, 252},
        BrokenCase{"PamUnknownKeyword", PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nCOLOUR 1\n"), {},
                   kRefused, 252},
        BrokenCase{"PamKeywordRunOn", PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDRENDHDR\n"), {},
                   kRefused, 252},
        BrokenCase{"PamZeroHeight", PamHeader("WIDTH 3\nHEIGHT 0\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n"), {},
                   kRefused, 252},
        BrokenCase{"PamWidthOverTheLimit",
                   PamHeader("WIDTH 32768\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") +
                       std::string(32768, '\1'),
                   {}, kRefused, 252},
        BrokenCase{"PamDumpBeforeTheRefusal", "P7\nENDHDR\n", {"/D"},
                   "No PCX header: the picture is a PAM (P7)\n" + kRefused, 252},
        BrokenCase{"PamSamplesCutShort",
                   PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + std::string("\0\1\0\1\0", 5), {},
                   kPamCutShort, 253},
        BrokenCase{"PamNoSamples", PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n"), {"/C"}, kPamCutShort,
                   253},
        BrokenCase{"PamSampleOverItsMaxval",
                   PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n") + std::string("\0\1\0\1\xff\1", 6), {},
                   kPamCutShort, 253},
        BrokenCase{"PamCutShortWhileTurning",
                   PamOf3By2("DEPTH 1\nMAXVAL 1\nTUPLTYPE GRAYSCALE\n") + std::string("\0\1\0", 3), {"/L1", "/N"},
                   kPamCutShort, 253}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

struct PipeCase {
    const char *name;
    std::string input;
    std::vector<std::string> options;
    std::string file;  // the same picture as a file, converted with the same options
};

void PrintTo(const PipeCase &c, std::ostream *os) { *os << c.name; }

class StandardInput : public testing::TestWithParam<PipeCase> {};

// "-" reads the picture from standard input: the same raster file and the
// same report as the picture in a file.
TEST_P(StandardInput, ConvertsAsTheFileDoes) {
    const PipeCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", c.file);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"IN", "FILE.PCL"});
    ProgramResult fromFile = RunBitloom(dir, args);
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.out;
    args = c.options;
    args.insert(args.end(), {"-", "PIPE"});
    RunOptions options;
    options.input = c.input;
    ProgramResult fromPipe = RunBitloom(dir, args, options);
    EXPECT_EQ(fromPipe.exitStatus, 0);
    std::string expected = fromFile.out;
    for (auto [from, to] : {std::pair<std::string, std::string>{"FILE.PCL", "PIPE.PCL"}, {"IN.PCX", "-"}}) {
        for (size_t at = expected.find(from); at != std::string::npos; at = expected.find(from, at + to.size())) {
            expected.replace(at, from.size(), to);
        }
    }
    EXPECT_EQ(fromPipe.out, expected);
    EXPECT_EQ(ReadFileBytes(dir / "PIPE.PCL"), ReadFileBytes(dir / "FILE.PCL"));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"FILE.PCL", "IN.PCX", "PIPE.PCL"}));
}

// A picture larger than a pipe's buffer, so that it arrives in many reads.
BitMatrix LargePicture() {
    BitMatrix m(1000, 300);
    for (int y = 0; y < m.height; ++y) {
        for (int x = (y * 7) % 11; x < m.width; x += 3 + y % 13) m.set(x, y);
    }
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Converter, StandardInput,
    testing::Values(PipeCase{"RawPbm", RawPbm(LargePicture()), {}, RawPbm(LargePicture())},
                    PipeCase{"PlainPbmTurnedInvertedCompressed", PlainPbm(LargePicture()), {"/L1", "/N", "/C"},
                             RawPbm(LargePicture())},
                    PipeCase{"PbmCompressedWhileWritten", RawPbm(LargePicture()), {"/C"}, RawPbm(LargePicture())},
                    PipeCase{"PamCompressedWhileWritten", BlackAndWhitePam(LargePicture()), {"/C"},
                             BlackAndWhitePam(LargePicture())},
                    PipeCase{"PamTurnedInvertedWithItsHeaderDumped", BlackAndWhitePam(LargePicture()),
                             {"/D", "/L3", "/N"}, BlackAndWhitePam(LargePicture())},
                    PipeCase{"PcxWithItsHeaderDumped", MakePcx(LargePicture()), {"/D", "/X2"},
                             MakePcx(LargePicture())},
                    PipeCase{"PcxTurnedTwice", MakePcx(LargePicture()), {"/L2"}, MakePcx(LargePicture())}),
    [](const testing::TestParamInfo<PipeCase> &info) { return std::string(info.param.name); });

TEST(StandardInput, PrintsThePicture) {
    for (const auto &[input, format] : {std::pair<std::string, std::string>{PlainPbm(Picture()), "PBM"},
                                        {BlackAndWhitePam(Picture()), "PAM"}}) {
        SCOPED_TRACE(format);
        TempDir dir;
        RunOptions options;
        options.input = input;
        ProgramResult r = RunBitloom(dir, {"-", "OUT"}, options);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.out, Report("-", "OUT.PCL", 5, 16, format));
        EXPECT_EQ(Printed(ReadFileBytes(dir / "OUT.PCL"), Picture()).ToText(), Picture().ToText());
    }
}

struct NameCase {
    const char *name;
    std::vector<std::string> args;
    std::string out;  // after the banner
    int exitStatus;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class StandardInputNames : public testing::TestWithParam<NameCase> {};

TEST_P(StandardInputNames, AreCheckedBeforeReading) {
    const NameCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "OLD.PCL", "an older output");
    WriteFileBytes(dir / "-.PCX", RawPbm(Picture()));
    RunOptions options;
    options.input = RawPbm(Picture());
    ProgramResult r = RunBitloom(dir, c.args, options);
    EXPECT_EQ(r.out, kBitloomBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(ReadFileBytes(dir / "OLD.PCL"), "an older output");
}

INSTANTIATE_TEST_SUITE_P(
    Converter, StandardInputNames,
    testing::Values(
        NameCase{"NoOutputName", {"-"}, "Standard Input (-) Needs An Output Name\n" + kBitloomUsage, 255},
        NameCase{"NoOutputNameAfterOptions", {"/N", "-"}, "Standard Input (-) Needs An Output Name\n" + kBitloomUsage,
                 255},
        // The temporary name is made from the output's.
        NameCase{"OutputIsItsOwnTemporaryName", {"-", "OUT.TMP"}, "", 246},
        // "./-" is a file's name, and gets the extension as any name does.
        NameCase{"DotSlashDashIsAFile", {"./-", "NEW"}, Report("./-.PCX", "NEW.PCL", 5, 16).substr(kBitloomBanner.size()),
                 0}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(StandardInputNames, InputRedirectedFromTheOutputIsRefused) {
    TempDir dir;
    const std::string picture = RawPbm(Picture());
    WriteFileBytes(dir / "OUT.PCL", picture);
    // The shell's "bitloom - OUT.PCL < OUT.PCL": standard input is the output file.
    ProgramResult r = RunProgram("/bin/sh", {"-c", std::string(BITLOOM_PROGRAM) + " - OUT.PCL < OUT.PCL"},
                                 RunOptions{dir.path()});
    EXPECT_EQ(r.out, kBitloomBanner + "File Names Cannot Be The Same\n");
    EXPECT_EQ(r.exitStatus, 250);
    EXPECT_EQ(ReadFileBytes(dir / "OUT.PCL"), picture);
}

TEST(StandardInputNames, EmptyInputIsNoPcx) {
    TempDir dir;
    ProgramResult r = RunBitloom(dir, {"-", "OUT"});  // standard input is /dev/null
    EXPECT_EQ(r.out, kBitloomBanner + kRefused);
    EXPECT_EQ(r.exitStatus, 252);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
