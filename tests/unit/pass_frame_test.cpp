// The pass frame: header copy, row index, statuses, and what each failure
// leaves on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "converter/pass_bodies.h"
#include "converter/pass_frame.h"
#include "converter/raster_writer.h"
#include "tests/support/files.h"

namespace {

// The span only points into bytes and copies nothing, so the string must stay alive and unchanged
// while the span, or a view built on its data, is in use.
ByteSpan SpanOf(const std::string &bytes) {
    return ByteSpan{reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<long>(bytes.size()), 0};
}

// Offsets count from the start of the string after Esc has made each ESC a single byte. In
// "0WESC*b2WabESC*rB" the second row's command takes bytes 2 to 6, so its data starts at offset 7.
// A row without data has length 0 and offset 0.
struct IndexCase {
    const char *name;
    std::string rows;  // what follows the first row's "ESC*b"
    std::vector<RowEntry> entries;
    int16_t widest;
};

void PrintTo(const IndexCase &c, std::ostream *os) { *os << c.name; }

class RowIndexing : public testing::TestWithParam<IndexCase> {};

TEST_P(RowIndexing, RecordsLengthsAndOffsets) {
    const IndexCase &c = GetParam();
    std::string bytes = Esc(c.rows);
    ByteSpan in = SpanOf(bytes);
    RowIndex index;
    ASSERT_EQ(IndexRows(&in, &index), kStatusOk);
    // This has to hold before the loop, which reads as many index entries as the case lists.
    ASSERT_EQ(index.count, static_cast<int16_t>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(index.entries[i].length, c.entries[i].length) << "row " << i;
        EXPECT_EQ(index.entries[i].offset, c.entries[i].offset) << "row " << i;
    }
    EXPECT_EQ(index.widest, c.widest);
    ReleaseRowIndex(&index);
}

// A count is kept in 16 signed bits: 40000 becomes 40000 - 65536 = -25536. That row still gets an
// entry, with the offset of its first data byte, but it ends the index, so the row after it is not
// recorded, and it leaves widest at 1. A blank row in the one-byte form is indexed as ordinary
// data of length 1.
INSTANTIATE_TEST_SUITE_P(
    PassFrame, RowIndexing,
    testing::Values(
        IndexCase{"ZeroCountBlank", "0WESC*b2WabESC*rB", {{0, 0}, {2, 7}}, 2},
        IndexCase{"NoCountBlank", "WESC*b1WxESC*rB", {{0, 0}, {1, 6}}, 1},
        IndexCase{"OneByteBlankIsLengthOne", std::string("1W") + '\0' + "ESC*b0WESC*rB", {{1, 2}, {0, 0}}, 1},
        IndexCase{"EndCommandEndsIndex", "3WabcESC*rB", {{3, 2}}, 3},
        IndexCase{"EndOfFileEndsIndex", "3Wabc", {{3, 2}}, 3},
        IndexCase{"CountAbove32767EndsIndex", "1WaESC*b40000WxyzESC*b1Wa", {{1, 2}, {-25536, 12}}, 1}),
    [](const testing::TestParamInfo<IndexCase> &info) { return std::string(info.param.name); });

// A body that writes nothing, to see the frame alone.
ConvertStatus NoRows(FileView *, const RowIndex &, PassWriter *) {
    // Success without a row lets the frame go on to the closing ESC*rB, which is then all that
    // follows the header in the output.
    return kStatusOk;
}

// Both input and written spell the escape byte as ESC; the test passes both through Esc before
// using them.
struct FrameCase {
    const char *name;
    std::string input;
    ConvertStatus status;
    std::string written;  // what the output holds afterwards
};

void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class Frame : public testing::TestWithParam<FrameCase> {};

// The output is compared after failures too, because the frame writes the header as it reads it: a
// start parameter of 2 is refused when ESC*t300R is already in the file.
TEST_P(Frame, CopiesHeaderOrStopsWithStatus) {
    const FrameCase &c = GetParam();
    TempDir dir;
    OutputFile out;
    ASSERT_EQ(CreateOutputFile((dir / "OUT.PCL").c_str(), &out), 0);
    std::string input = Esc(c.input);
    FileView rows = ViewOfBytes(SpanOf(input).data, SpanOf(input).size);
    EXPECT_EQ(TransformRaster(SpanOf(input), &rows, NoRows, kBlankZeroCount, &out), c.status);
    // The file is closed before it is read back, so that everything written has reached it.
    ASSERT_EQ(CloseOutput(&out), 0);
    EXPECT_EQ(ReadFileBytes(dir / "OUT.PCL"), Esc(c.written));
}

// The one data byte matters: with blank rows alone the frame would stop with kStatusNoData before
// the end command.
const std::string kRow = "ESC*b1WxESC*rB";

// The resolution must come first and be complete, or nothing is written. After it, F commands are
// passed on, a missing parameter becoming 0, and the start command comes out ending in A even when
// it was read as ESC*r0B. A failure past the resolution keeps the commands accepted so far. When
// no row has data, the whole header stays, but without ESC*rB.
INSTANTIATE_TEST_SUITE_P(
    PassFrame, Frame,
    testing::Values(
        FrameCase{"PlainHeader", "ESC*t300RESC*r1A" + kRow, kStatusOk, "ESC*t300RESC*r1AESC*rB"},
        FrameCase{"FCommandsKeptStartRewritten", "ESC*t150RESC*r3FESC*rFESC*r0B" + kRow, kStatusOk,
                  "ESC*t150RESC*r3FESC*r0FESC*r0AESC*rB"},
        FrameCase{"StartWithoutParameter", "ESC*t75RESC*rA" + kRow, kStatusOk, "ESC*t75RESC*r0AESC*rB"},
        FrameCase{"TooShort", "ESC*", kStatusTooShort, ""},
        FrameCase{"NoResolution", "ESC*r1A" + kRow, kStatusNoResolution, ""},
        FrameCase{"ResolutionTooLong", "ESC*t30000R", kStatusBadResolution, ""},
        FrameCase{"ResolutionCutShort", "ESC*t30", kStatusBadResolution, ""},
        FrameCase{"StartParameterTwo", "ESC*t300RESC*r2A" + kRow, kStatusBadStart, "ESC*t300R"},
        FrameCase{"EndsInsideHeader", "ESC*t300RESC*r3FESC*r", kStatusBadStart, "ESC*t300RESC*r3F"},
        FrameCase{"EndsAfterResolution", "ESC*t300R", kStatusBadStart, "ESC*t300R"},
        FrameCase{"NoDataRows", "ESC*t300RESC*r1AESC*b0WESC*bWESC*rB", kStatusNoData, "ESC*t300RESC*r1A"},
        FrameCase{"NoRowsAtAll", "ESC*t300RESC*r1AESC*rB", kStatusNoData, "ESC*t300RESC*r1A"}),
    [](const testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

TEST(PassFrame, MoreThan32767RowsRefused) {
    std::string input = Esc("ESC*t300RESC*r1A");
    // 32768 is the first row count that a signed 16-bit number cannot hold. Each row has a data
    // byte, so the refusal cannot come from a lack of data.
    for (int i = 0; i < 32768; ++i) input += Esc("ESC*b1W") + "x";
    input += Esc("ESC*rB");
    TempDir dir;
    OutputFile out;
    ASSERT_EQ(CreateOutputFile((dir / "OUT.PCL").c_str(), &out), 0);
    FileView rows = ViewOfBytes(SpanOf(input).data, SpanOf(input).size);
    EXPECT_EQ(TransformRaster(SpanOf(input), &rows, NoRows, kBlankZeroCount, &out), kStatusTooManyRows);
    CloseOutput(&out);
}

TEST(PassEmitRow, HoldsBlankRowsUntilData) {
    TempDir dir;
    for (BlankRowForm form : {kBlankZeroCount, kBlankNoCount, kBlankOneByte}) {
        OutputFile out;
        ASSERT_EQ(CreateOutputFile((dir / "ROWS").c_str(), &out), 0);
        PassWriter writer{&out, form, 0};
        const unsigned char data[] = {0x81};
        // The length of 0 alone makes the row blank; the byte that data points to has dots in it.
        EXPECT_EQ(PassEmitRow(&writer, data, 0), 0);
        EXPECT_EQ(PassEmitRow(&writer, data, 0), 0);
        EXPECT_EQ(PassEmitRow(&writer, data, 1), 0);
        EXPECT_EQ(PassEmitRow(&writer, data, 0), 0);  // trailing: never written
        ASSERT_EQ(CloseOutput(&out), 0);
        // Only kBlankZeroCount writes the digit. The one-byte form also comes out as ESC*bW, so a
        // pass does not reproduce the one-byte rows that its input may hold.
        std::string blank = form == kBlankZeroCount ? "ESC*b0W" : "ESC*bW";
        EXPECT_EQ(ReadFileBytes(dir / "ROWS"), Esc(blank + blank + "ESC*b1W\x81"));
        // Each form starts without a file of this name, so the bytes compared are its own.
        std::remove((dir / "ROWS").c_str());
    }
}

// RunPass on files: what the output and temporary names hold afterwards.
class RunPassOnDisk : public testing::Test {
protected:
    void SetUp() override {
        std::snprintf(names_.output, sizeof names_.output, "%s", (dir_ / "OUT.PCL").c_str());
    }
    // Runs one pass on OUT.PCL and then cleans up, so the tests see the directory as it is after
    // both steps.
    ConvertStatus Run(PassBody body = NegativeBody) {
        PassRun run{&settings_, &names_, false};
        ConvertStatus status = RunPass(body, &run);
        // Taken before the cleanup, which gets a pointer to run, so that it tells what RunPass
        // itself left there.
        temporaryCreated_ = run.temporaryCreated;
        RemoveRunTemporary(&run);
        return status;
    }
    TempDir dir_;
    ConverterSettings settings_;
    ConverterNames names_;
    bool temporaryCreated_ = false;
};

TEST_F(RunPassOnDisk, InvertsAndCleansUp) {
    // The literal is split after \x0f because a hexadecimal escape takes in every hex digit that
    // follows, and the E of ESC is one.
    WriteFileBytes(dir_ / "OUT.PCL", Esc("ESC*t300RESC*r1AESC*b1W\x0f" "ESC*rB"));
    EXPECT_EQ(Run(), kStatusOk);
    EXPECT_EQ(ReadFileBytes(dir_ / "OUT.PCL"), Esc("ESC*t300RESC*r1AESC*b1W\xf0" "ESC*rB"));
    EXPECT_TRUE(temporaryCreated_);
    EXPECT_FALSE(FileExists(dir_ / "OUT.TMP"));
}

// The name is already taken, so the pass stops at the move, before the output is changed. The flag
// stays false, and the cleanup in Run leaves the other file alone.
TEST_F(RunPassOnDisk, ForeignTemporaryFileIsNeverTouched) {
    const std::string original = Esc("ESC*t300RESC*r1AESC*b1W\x0f" "ESC*rB");
    WriteFileBytes(dir_ / "OUT.PCL", original);
    WriteFileBytes(dir_ / "OUT.TMP", "somebody else's");
    EXPECT_EQ(Run(), kStatusCannotMove);
    EXPECT_FALSE(temporaryCreated_);
    EXPECT_EQ(ReadFileBytes(dir_ / "OUT.PCL"), original);
    EXPECT_EQ(ReadFileBytes(dir_ / "OUT.TMP"), "somebody else's");
}

TEST_F(RunPassOnDisk, LinkAtTemporaryNameIsNeverFollowedOrReplaced) {
    const std::string original = Esc("ESC*t300RESC*r1AESC*b1W\x0f" "ESC*rB");
    WriteFileBytes(dir_ / "OUT.PCL", original);
    WriteFileBytes(dir_ / "target", "kept");
    // The link leads to a real file, so a write through it would show as changed contents in
    // target.
    ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "OUT.TMP").c_str()), 0);
    EXPECT_EQ(Run(), kStatusCannotMove);
    EXPECT_EQ(ReadFileBytes(dir_ / "OUT.PCL"), original);
    EXPECT_EQ(ReadFileBytes(dir_ / "target"), "kept");
}

// A device has no file that could be renamed, so the pass ends at the move without creating a
// temporary.
TEST_F(RunPassOnDisk, DeviceOutputIsNeverMoved) {
    std::snprintf(names_.output, sizeof names_.output, "LPT1");
    names_.outputDevice = 1;
    EXPECT_EQ(Run(), kStatusCannotMove);
    EXPECT_FALSE(temporaryCreated_);
}

TEST_F(RunPassOnDisk, MissingOutputCannotBeMoved) {
    EXPECT_EQ(Run(), kStatusCannotMove);
    EXPECT_FALSE(FileExists(dir_ / "OUT.TMP"));
}

TEST_F(RunPassOnDisk, UnreadableTemporaryIsStatusOne) {
    // A directory can be renamed like a file, which gets the pass beyond the move and makes it
    // fail at the reading step instead.
    ASSERT_EQ(mkdir((dir_ / "OUT.PCL").c_str(), 0755), 0);  // moves aside, but cannot be read
    EXPECT_EQ(Run(), kStatusCannotOpenTemporary);
    EXPECT_FALSE(FileExists(dir_ / "OUT.PCL"));
}

// The only row is blank, so the pass stops after writing the header. The output keeps that header
// and does not get the old contents back.
TEST_F(RunPassOnDisk, ReadFailureLeavesPartialOutput) {
    WriteFileBytes(dir_ / "OUT.PCL", Esc("ESC*t300RESC*r3FESC*r1AESC*b0WESC*rB"));
    EXPECT_EQ(Run(), kStatusNoData);
    EXPECT_EQ(ReadFileBytes(dir_ / "OUT.PCL"), Esc("ESC*t300RESC*r3FESC*r1A"));
}

// A raster file too large to map whole: the pass reads it in pieces, the
// turns through a scratch file beside it, and writes what the same pass
// writes from memory; the scratch file leaves nothing behind.
TEST_F(RunPassOnDisk, LargeFileReadInPiecesGivesTheSameRows) {
    std::string input = Esc("ESC*t300RESC*r1A");
    unsigned seed = 7;
    for (int r = 0; r < 4200; ++r) {
        // Every fiftieth row is blank and the others hold 2042 to 2048 bytes, which makes over
        // eight million bytes in rows of uneven length.
        const int length = r % 50 == 0 ? 0 : 2048 - r % 7;
        input += Esc("ESC*b" + std::to_string(length) + "W");
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The seed is fixed, so each run builds the same picture. The byte comes from the
            // middle bits because the lowest bits of such a generator repeat after a few steps.
            input += static_cast<char>(seed >> 16);
        }
    }
    input += Esc("ESC*rB");
    // Guards the purpose of the test: a smaller input would not be read in pieces.
    ASSERT_GT(static_cast<long>(input.size()), kWholeFileBytes);
    for (PassBody body : {RotationBody, NegativeBody, HalfTurnBody, ThreeQuarterTurnNegativeBody}) {
        std::remove((dir_ / "EXPECTED").c_str());
        OutputFile out;
        ASSERT_EQ(CreateOutputFile((dir_ / "EXPECTED").c_str(), &out), 0);
        FileView rows = ViewOfBytes(SpanOf(input).data, SpanOf(input).size);
        ASSERT_EQ(TransformRaster(SpanOf(input), &rows, body, kBlankZeroCount, &out), kStatusOk);
        ASSERT_EQ(CloseOutput(&out), 0);
        // Written anew for each body, since the previous pass has replaced the input with its
        // result.
        WriteFileBytes(dir_ / "OUT.PCL", input);
        ASSERT_EQ(Run(body), kStatusOk);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files, which are
        // megabytes long.
        EXPECT_TRUE(ReadFileBytes(dir_ / "OUT.PCL") == ReadFileBytes(dir_ / "EXPECTED"));
        EXPECT_EQ(FilesIn(dir_.path()), (std::vector<std::string>{"EXPECTED", "OUT.PCL"}));
    }
}

// Reports a failed allocation without needing one, before any row is written.
ConvertStatus OutOfMemory(FileView *, const RowIndex &, PassWriter *) {
    return kStatusPassNoMemory;
}

// Unlike kStatusNoData, which leaves the header on disk, this status leaves no output file at all.
TEST_F(RunPassOnDisk, BodyWithoutMemoryRemovesOutput) {
    WriteFileBytes(dir_ / "OUT.PCL", Esc("ESC*t300RESC*r1AESC*b1W\x0f" "ESC*rB"));
    EXPECT_EQ(Run(OutOfMemory), kStatusPassNoMemory);
    EXPECT_FALSE(FileExists(dir_ / "OUT.PCL"));
}

}  // namespace
