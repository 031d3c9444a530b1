// Failing disks, full devices, unreadable input and hostile folders, end to
// end. Every scenario ends with its own status and message, never with
// "Completed." after a failure, and leaves every file in the folder as it
// was, the input included, except the run's own output and temporary file.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/pcx_builder.h"

namespace {

// What a folder holds, recursively: for each entry its kind, inode and
// bytes (a link's target), so that a file replaced by a copy shows too.
struct EntryState {
    char kind;  // 'f' file, 'd' folder, 'l' link, '?' other
    ino_t inode;
    std::string bytes;
    bool operator==(const EntryState &) const = default;
};

using Snapshot = std::map<std::string, EntryState>;

Snapshot TakeSnapshot(const std::string &root) {
    Snapshot snapshot;
    namespace fs = std::filesystem;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
        std::string path = entry.path().string();
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) continue;
        EntryState state{'?', info.st_ino, ""};
        if (S_ISREG(info.st_mode)) {
            state.kind = 'f';
            // A file the test made unreadable is known by its size and time.
            state.bytes = access(path.c_str(), R_OK) == 0
                              ? ReadFileBytes(path)
                              : std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
                                    std::to_string(info.st_mtim.tv_nsec);
        } else if (S_ISDIR(info.st_mode)) {
            state.kind = 'd';
        } else if (S_ISLNK(info.st_mode)) {
            state.kind = 'l';
            state.bytes = fs::read_symlink(entry.path()).string();
        }
        snapshot[path.substr(root.size() + 1)] = state;
    }
    return snapshot;
}

// Compares stdout with expected, where "{n}" stands for any decimal number.
bool MatchesText(const std::string &out, const std::string &expected) {
    size_t at = 0;
    size_t from = 0;
    for (;;) {
        size_t hole = expected.find("{n}", from);
        std::string piece = expected.substr(from, hole == std::string::npos ? std::string::npos : hole - from);
        if (out.compare(at, piece.size(), piece) != 0) return false;
        at += piece.size();
        if (hole == std::string::npos) return at == out.size();
        size_t digits = at;
        while (digits < out.size() && std::isdigit(static_cast<unsigned char>(out[digits]))) ++digits;
        if (digits == at) return false;
        at = digits;
        from = hole + 3;
    }
}

bool RunsAsRoot() {
    return geteuid() == 0;
}

BitMatrix Dot() {
    return BitMatrix::FromText({"#"});
}

// Rows far apart: its negative fills the blank rows between them, so the
// inverted file is larger than the converted one.
BitMatrix SparseRows() {
    BitMatrix m(16, 40);
    for (int y = 0; y < m.height; y += 13) m.set(y % 16, y);
    return m;
}

// Big enough to fill the output's buffer several times over.
BitMatrix Stripes() {
    BitMatrix m(800, 400);
    for (int y = 0; y < m.height; ++y) {
        for (int x = y % 3; x < m.width; x += 3) m.set(x, y);
    }
    return m;
}

// Wide and short: turned, it is much larger than converted.
BitMatrix WideAndShort() {
    BitMatrix m(800, 8);
    for (int x = 0; x < 800; ++x) m.set(x, x % 8);
    return m;
}

const std::string kDotRaster = Esc("ESC*t300RESC*r1AESC*b1W") + "\x80" + Esc("ESC*rB");

// Wider than its rows: the left half of each row holds dots, one row a dot
// at the far right. Its raster file is too large for the passes to map
// whole (8 MiB), and turned it needs twice as much scratch space.
BitMatrix HalfFilledRows() {
    BitMatrix m(16000, 8600);
    for (int y = 0; y < m.height; ++y) {
        for (int x = y % 5; x < 8000; x += 5) m.set(x, y);
    }
    m.set(m.width - 1, 0);
    return m;
}

// The file a run writes without any limit.
std::string UnlimitedOutput(const BitMatrix &picture, const std::vector<std::string> &options) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(picture));
    std::vector<std::string> args = options;
    args.push_back("IN");
    ProgramResult r = RunBitloom(dir, args);
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    return ReadFileBytes(dir / "IN.PCL");
}

long UnlimitedOutputSize(const BitMatrix &picture, const std::vector<std::string> &options) {
    return static_cast<long>(UnlimitedOutput(picture, options).size());
}


enum Program { kBitloom, kDownload };

struct FaultCase {
    const char *name;
    Program program;
    std::function<void(const TempDir &)> setUp;  // the input and whatever is planted
    std::vector<std::string> args;
    std::function<long()> fileSizeLimit;         // nullptr: no limit
    int exitStatus;
    std::string out;                             // "{n}" stands for any number
    std::set<std::string> ownFiles;              // the run's output and temporary file
    std::function<void(const TempDir &)> after = nullptr;  // what the run's own files hold
    bool needsUnprivileged = false;              // permission bits do not stop root
    std::string port = "";                       // what the port file LPT1 receives
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class FaultInjection : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, FailsCleanlyAndTouchesNothingElse) {
    const FaultCase &c = GetParam();
    if (c.needsUnprivileged && RunsAsRoot()) {
        GTEST_SKIP() << "root reads and writes whatever the permission bits say";
    }
    PortFile lpt1("lpt1");
    TempDir dir;
    c.setUp(dir);
    const Snapshot before = TakeSnapshot(dir.path());
    const long limit = c.fileSizeLimit ? c.fileSizeLimit() : -1;
    ProgramResult r = c.program == kBitloom ? RunBitloom(dir, c.args, limit) : RunDownload(dir, c.args, limit);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_TRUE(MatchesText(r.out, c.out)) << r.out;
    if (c.exitStatus != 0) {
        EXPECT_EQ(r.out.find("Completed.\nPortrait"), std::string::npos);
    }

    Snapshot after = TakeSnapshot(dir.path());
    std::set<std::string> names;
    for (const auto &[name, state] : before) names.insert(name);
    for (const auto &[name, state] : after) names.insert(name);
    for (const std::string &name : names) {
        if (c.ownFiles.count(name) != 0) continue;
        EXPECT_EQ(before.count(name), after.count(name)) << name << " appeared or vanished";
        if (before.count(name) != 0 && after.count(name) != 0) {
            EXPECT_TRUE(before.at(name) == after.at(name)) << name << " changed";
        }
    }
    if (c.after) c.after(dir);
    EXPECT_EQ(lpt1.Received(), c.port);
}

void PutPcx(const TempDir &dir, const BitMatrix &picture) {
    WriteFileBytes(dir / "IN.PCX", MakePcx(picture));
}

std::function<void(const TempDir &)> Picture(BitMatrix picture) {
    return [picture](const TempDir &dir) { PutPcx(dir, picture); };
}

// A large picture is made when its case runs: the cases are built in every
// test process, and this one takes most of a second to make.
std::function<void(const TempDir &)> PictureMadeLater(BitMatrix (*make)()) {
    return [make](const TempDir &dir) { PutPcx(dir, make()); };
}

// What the folder holds afterwards.
std::function<void(const TempDir &)> Holds(const std::string &name, std::string bytes) {
    return [name, bytes](const TempDir &dir) {
        ASSERT_TRUE(FileExists(dir / name)) << name;
        EXPECT_EQ(ReadFileBytes(dir / name), bytes) << name;
    };
}

std::function<void(const TempDir &)> Lacks(std::vector<std::string> names) {
    return [names](const TempDir &dir) {
        for (const std::string &name : names) EXPECT_FALSE(FileExists(dir / name)) << name;
    };
}

std::function<void(const TempDir &)> HoldsPrefixOf(const std::string &name, std::string bytes) {
    return [name, bytes](const TempDir &dir) {
        ASSERT_TRUE(FileExists(dir / name)) << name;
        std::string held = ReadFileBytes(dir / name);
        EXPECT_LT(held.size(), bytes.size());
        EXPECT_EQ(held, bytes.substr(0, held.size()));
    };
}

// The folder the output goes to refuses new files: a folder without write
// permission, or, for root, whom permission bits do not stop, /sys, where
// nobody can create a file.
std::string UnwritableFolder(const TempDir &dir) {
    return RunsAsRoot() ? "/sys" : dir / "READONLY";
}

INSTANTIATE_TEST_SUITE_P(
    Converter, FaultInjection,
    testing::Values(
        // Unreadable pictures.
        FaultCase{"PcxPathThroughAFile", kBitloom,
                  [](const TempDir &dir) { WriteFileBytes(dir / "NOTDIR.TXT", "a file, not a folder"); },
                  {"NOTDIR.TXT/IN"}, nullptr, 254,
                  "BITLOOM Version 1.62a\nUnable To Open PCX File (NOTDIR.TXT/IN.PCX)\nNot Completed.\n", {}},
        FaultCase{"PcxIsALinkLoop", kBitloom,
                  [](const TempDir &dir) { ASSERT_EQ(symlink("IN.PCX", (dir / "IN.PCX").c_str()), 0); }, {"IN"},
                  nullptr, 254, "BITLOOM Version 1.62a\nUnable To Open PCX File (IN.PCX)\nNot Completed.\n", {}},
        // A folder opens, but no byte of it can be read: no header.
        FaultCase{"PcxIsAFolder", kBitloom,
                  [](const TempDir &dir) { std::filesystem::create_directory(dir / "IN.PCX"); }, {"IN"}, nullptr,
                  252, "BITLOOM Version 1.62a\nNot A Valid PCX File\nNot Completed.\n", {}},
        // Forced past the header test, the failed read is reported as such,
        // before any output is made.
        FaultCase{"PcxIsAFolderForced", kBitloom,
                  [](const TempDir &dir) { std::filesystem::create_directory(dir / "IN.PCX"); }, {"/F", "IN"},
                  nullptr, 253, "BITLOOM Version 1.62a\nError Reading PCX File (IN.PCX)\nNot Completed.\n", {}},
        FaultCase{"PcxWithoutReadPermission", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      chmod((dir / "IN.PCX").c_str(), 0);
                  },
                  {"IN"}, nullptr, 254, "BITLOOM Version 1.62a\nUnable To Open PCX File (IN.PCX)\nNot Completed.\n",
                  {}, nullptr, true},

        // Outputs that cannot be created.
        FaultCase{"OutputPathThroughAFile", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      WriteFileBytes(dir / "NOTDIR.TXT", "a file, not a folder");
                  },
                  {"IN", "NOTDIR.TXT/OUT"}, nullptr, 255, kConvertingIn + "NOTDIR.TXT/OUT.PCL...Not Completed.\n", {}},
        FaultCase{"OutputNameTakenByAFolder", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      std::filesystem::create_directory(dir / "OUT.PCL");
                      WriteFileBytes(dir / "OUT.PCL/KEEP", "kept");
                  },
                  {"IN", "OUT"}, nullptr, 255, kConvertingIn + "OUT.PCL...Not Completed.\n", {}},

        // Writes that fail: a full device, a file-size limit (a nearly
        // full disk) during the conversion and during a pass.
        FaultCase{"OutputToFullDevice", kBitloom, Picture(Dot()), {"IN", "LPT3"}, nullptr, 249,
                  kConvertingIn + "LPT3...Error Writing Converted Image (4 22)\nNot Completed.\n", {}},
        FaultCase{"DiskFillsDuringConversion", kBitloom, Picture(Stripes()), {"IN"}, [] { return 20000L; }, 249,
                  kConvertingIn + "IN.PCL...Error Writing Converted Image (4 {n})\nNot Completed.\n", {"IN.PCL"},
                  [](const TempDir &dir) {
                      // The partly written output stays, cut at the limit.
                      EXPECT_EQ(ReadFileBytes(dir / "IN.PCL").size(), 20000u);
                  }},
        // Everything but the last byte fits: only the final flush fails.
        FaultCase{"LastByteOfConversionDoesNotFit", kBitloom, Picture(Dot()), {"IN"},
                  [] { return static_cast<long>(kDotRaster.size()) - 1; }, 249,
                  kConvertingIn + "IN.PCL...Error Writing Converted Image (4 22)\nNot Completed.\n", {"IN.PCL"},
                  HoldsPrefixOf("IN.PCL", kDotRaster)},
        // Compressed, the raster waits in an unnamed file beside the output
        // until its rows are written: the disk fills there first, and the
        // output, begun, holds nothing.
        FaultCase{"DiskFillsWhileCompressedRasterWaits", kBitloom, Picture(Stripes()), {"/C", "IN"},
                  [] { return UnlimitedOutputSize(Stripes(), {"/C"}) / 2; }, 249,
                  kConvertingIn + "IN.PCL...Error Writing Converted Image (5 {n})\nNot Completed.\n", {"IN.PCL"},
                  Holds("IN.PCL", "")},
        FaultCase{"DiskFillsDuringTurn", kBitloom, Picture(WideAndShort()), {"/L1", "IN"}, [] { return 2000L; }, 9,
                  kConvertingIn + "IN.PCL...Error Writing Converted Image ({n} {n})\nNot Completed.\nError 9\n",
                  {"IN.PCL", "IN.TMP"}, Lacks({"IN.PCL", "IN.TMP"})},
        // The converted file fits, the scratch space of its turn does not:
        // the write that fails is a tile's, 16000 turned rows of 32 bytes.
        FaultCase{"DiskFillsWhileTurningThroughScratchSpace", kBitloom, PictureMadeLater(HalfFilledRows), {"/L1", "IN"},
                  [] { return 10L << 20; }, 9,
                  kConvertingIn + "IN.PCL...Error Writing Converted Image ({n} 512000)\nNot Completed.\nError 9\n",
                  {"IN.PCL", "IN.TMP"}, Lacks({"IN.PCL", "IN.TMP"})},
        // The converted file fits, its negative does not, by one byte.
        FaultCase{"LastByteOfNegativeDoesNotFit", kBitloom, Picture(SparseRows()), {"/N", "IN"},
                  [] {
                      long converted = UnlimitedOutputSize(SparseRows(), {});
                      long inverted = UnlimitedOutputSize(SparseRows(), {"/N"});
                      EXPECT_LT(converted, inverted - 1);
                      return inverted - 1;
                  },
                  9, kConvertingIn + "IN.PCL...Error Writing Converted Image ({n} {n})\nNot Completed.\nError 9\n",
                  {"IN.PCL", "IN.TMP"}, Lacks({"IN.PCL", "IN.TMP"})},

        // Names planted where the run would write.
        FaultCase{"ForeignFileAtTemporaryName", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      WriteFileBytes(dir / "IN.TMP", "not ours");
                  },
                  {"/N", "IN"}, nullptr, 4, kConvertingIn + "IN.PCL...Not Completed.\nError 4\n", {"IN.PCL"},
                  Holds("IN.PCL", kDotRaster)},
        // Without a turn or a negative the compression needs no temporary
        // file: one planted there stays as it was, and the run succeeds.
        FaultCase{"ForeignFileAtTemporaryNameCompressed", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      WriteFileBytes(dir / "IN.TMP", "not ours");
                  },
                  {"/C", "IN"}, nullptr, 0,
                  ConvertedText("IN.PCX", "IN.PCL", 1, 8, "",
                                "Compressed size       = 22 bytes (100% of 22; uncompressed)\n"),
                  {"IN.PCL"}, Holds("IN.PCL", kDotRaster)},
        FaultCase{"LinkAtTemporaryName", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      WriteFileBytes(dir / "VICTIM", "keep me");
                      ASSERT_EQ(symlink("VICTIM", (dir / "IN.TMP").c_str()), 0);
                  },
                  {"/N", "IN"}, nullptr, 4, kConvertingIn + "IN.PCL...Not Completed.\nError 4\n", {"IN.PCL"},
                  Holds("IN.PCL", kDotRaster)},
        // A dangling link would create its target if it were followed.
        FaultCase{"DanglingLinkAtTemporaryName", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      ASSERT_EQ(symlink("PLANTED", (dir / "IN.TMP").c_str()), 0);
                  },
                  {"/L2", "IN"}, nullptr, 4, kConvertingIn + "IN.PCL...Not Completed.\nError 4\n", {"IN.PCL"},
                  Lacks({"PLANTED"})},
        // A link at the output name is removed, not written through.
        FaultCase{"LinkAtOutputName", kBitloom,
                  [](const TempDir &dir) {
                      PutPcx(dir, Dot());
                      WriteFileBytes(dir / "VICTIM", "keep me");
                      ASSERT_EQ(symlink("VICTIM", (dir / "IN.PCL").c_str()), 0);
                  },
                  {"IN"}, nullptr, 0, ConvertedText("IN.PCX", "IN.PCL", 1, 8), {"IN.PCL"},
                  Holds("IN.PCL", kDotRaster)}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

// The folder is made unwritable by the test itself; for root that takes a
// folder that nobody can write into.
TEST(FaultInjection, OutputFolderWithoutWritePermission) {
    TempDir dir;
    PutPcx(dir, Dot());
    std::filesystem::create_directory(dir / "READONLY");
    ASSERT_EQ(chmod((dir / "READONLY").c_str(), 0555), 0);
    const std::string folder = UnwritableFolder(dir);
    ASSERT_NE(access(folder.c_str(), F_OK), -1) << folder;
    const Snapshot before = TakeSnapshot(dir.path());
    ProgramResult r = RunBitloom(dir, {"IN", folder + "/OUT"});
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.out, kConvertingIn + folder + "/OUT.PCL...Not Completed.\n");
    EXPECT_FALSE(FileExists(folder + "/OUT.PCL"));
    EXPECT_TRUE(TakeSnapshot(dir.path()) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Download, FaultInjection,
    testing::Values(
        FaultCase{"MacroPathThroughAFile", kDownload,
                  [](const TempDir &dir) { WriteFileBytes(dir / "NOTDIR.TXT", "a file, not a folder"); },
                  {"NOTDIR.TXT/LOGO.PCL", "/M5"}, nullptr, 1, kDownloadBanner + "Unsuccessful\n", {}},
        FaultCase{"MacroWithoutReadPermission", kDownload,
                  [](const TempDir &dir) {
                      WriteFileBytes(dir / "LOGO.PCL", kDotRaster);
                      chmod((dir / "LOGO.PCL").c_str(), 0);
                  },
                  {"LOGO.PCL", "/M5"}, nullptr, 1, kDownloadBanner + "Unsuccessful\n", {}, nullptr, true},
        // The landscape scan cannot open it either: the usage, and nothing sent.
        FaultCase{"LandscapeMacroPathThroughAFile", kDownload,
                  [](const TempDir &dir) { WriteFileBytes(dir / "NOTDIR.TXT", "a file, not a folder"); },
                  {"NOTDIR.TXT/LOGO.PCL", "/M5", "/L"}, nullptr, 0,
                  kDownloadBanner + kDownloadUsage,
                  {}},
        FaultCase{"PortIsAFullDevice", kDownload,
                  [](const TempDir &dir) { WriteFileBytes(dir / "LOGO.PCL", kDotRaster); }, {"LOGO.PCL", "/M5", "/3"},
                  nullptr, 1, kDownloadBanner + "Unsuccessful\n", {}},
        // The port is a file on a disk that fills after 10 bytes: the
        // opening text goes, then 4 bytes of the macro, and the run reports it.
        FaultCase{"PortOnNearlyFullDisk", kDownload,
                  [](const TempDir &dir) { WriteFileBytes(dir / "LOGO.PCL", kDotRaster); }, {"LOGO.PCL", "/M5"},
                  [] { return 10L; }, 1,
                  kDownloadBanner + "\nDownloading LOGO.PCL as a permanent macro #5 to LPT1 Unsuccessful\n", {},
                  nullptr, false, Esc("ESC&f5yX") + kDotRaster.substr(0, 4)}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

}  // namespace
