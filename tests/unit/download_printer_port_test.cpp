// The transfer buffer's sizes and the copy to the port, with the allocator
// and the port's writes replaced by fakes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "download/printer_port.h"
#include "tests/support/files.h"

namespace {

// --- Transfer buffer -------------------------------------------------------

size_t gLargestGranted = 0;
std::vector<size_t> gSizesTried;

void *GrantUpTo(size_t size) {
    gSizesTried.push_back(size);
    return size <= gLargestGranted ? std::malloc(size) : nullptr;
}

struct BufferCase {
    const char *name;
    size_t largestGranted;
    int result;
    size_t size;
    size_t tries;
};

void PrintTo(const BufferCase &c, std::ostream *os) { *os << c.name; }

class TransferBufferSize : public testing::TestWithParam<BufferCase> {};

TEST_P(TransferBufferSize, FallsBy2048DownTo4096) {
    const BufferCase &c = GetParam();
    gLargestGranted = c.largestGranted;
    gSizesTried.clear();
    TransferBuffer buffer;
    EXPECT_EQ(ObtainTransferBuffer(&buffer, GrantUpTo), c.result);
    EXPECT_EQ(buffer.size, c.size);
    EXPECT_EQ(buffer.data != nullptr, c.result == 0);
    ASSERT_EQ(gSizesTried.size(), c.tries);
    for (size_t i = 0; i < gSizesTried.size(); ++i) EXPECT_EQ(gSizesTried[i], 30720 - 2048 * i);
    ReleaseTransferBuffer(&buffer);
}

INSTANTIATE_TEST_SUITE_P(
    Download, TransferBufferSize,
    testing::Values(BufferCase{"FullSize", 1 << 20, 0, 30720, 1},
                    BufferCase{"NextSize", 30719, 0, 28672, 2},
                    BufferCase{"BetweenSizes", 10000, 0, 8192, 12},
                    BufferCase{"Smallest", 4096, 0, 4096, 14},
                    BufferCase{"NoneGranted", 4095, -1, 0, 14}),
    [](const testing::TestParamInfo<BufferCase> &info) { return std::string(info.param.name); });

// --- Sending ---------------------------------------------------------------

// The fake port: what it received, the one write call (counted from 1)
// that it answers with an error, an interruption by a signal or by taking
// only half of the bytes, how
// many bytes it takes per call at most, and how many in all before every
// further write fails.
std::string gReceived;
std::vector<std::string> gWrites;  // what each call carried
int gWriteCalls = 0;
int gFailingCall = 0;
bool gShort = false;
bool gInterrupted = false;
size_t gPerWrite = 0;  // 0: no limit
size_t gCapacity = 0;  // 0: no limit

ssize_t FakeWrite(int, const void *bytes, size_t count) {
    ++gWriteCalls;
    size_t taken = count;
    if (gWriteCalls == gFailingCall && !gShort) {
        errno = gInterrupted ? EINTR : EIO;
        return -1;
    }
    if (gWriteCalls == gFailingCall) taken = count / 2;
    if (gPerWrite != 0 && taken > gPerWrite) taken = gPerWrite;
    if (gCapacity != 0 && gReceived.size() >= gCapacity) {
        errno = ENOSPC;
        return -1;
    }
    gReceived.append(static_cast<const char *>(bytes), taken);
    gWrites.emplace_back(static_cast<const char *>(bytes), count);
    return static_cast<ssize_t>(taken);
}

struct FakeBehaviour {
    int failingCall = 0;  // 0: none
    bool shortWrite = false;
    size_t perWrite = 0;
    size_t capacity = 0;
    bool interrupted = false;  // the failing call is interrupted, not an error
};

// A port that writes through the fake, with its record emptied.
PrinterPort FakePort(const FakeBehaviour &behaviour = {}) {
    gReceived.clear();
    gWrites.clear();
    gWriteCalls = 0;
    gFailingCall = behaviour.failingCall;
    gShort = behaviour.shortWrite;
    gInterrupted = behaviour.interrupted;
    gPerWrite = behaviour.perWrite;
    gCapacity = behaviour.capacity;
    PrinterPort port;
    port.writer = FakeWrite;
    return port;
}

struct SendCase {
    const char *name;
    FakeBehaviour port;
    int result;
    std::string received;  // ESC spelled out
    bool downloadingLine;  // the "Downloading" line was printed
};

void PrintTo(const SendCase &c, std::ostream *os) { *os << c.name; }

class SendWithFaultyPort : public testing::TestWithParam<SendCase> {};

// A 10-byte file through a 4-byte buffer: writes 2 to 4 carry "ABCD",
// "EFGH" and "IJ"; write 1 is the opening text, 5 to 8 the closing commands
// of a macro with cursor restore and overlay. A write that takes part of
// the bytes is followed by one with the rest, which shifts the count.
TEST_P(SendWithFaultyPort, StopsAndReportsAsExpected) {
    const SendCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "M.PCL", "ABCDEFGHIJ");
    DownloadSettings settings;
    settings.macroMode = true;
    settings.macroId = 7;
    settings.cursorRestore = true;
    settings.overlay = true;
    settings.permanent = true;
    settings.macroControl = kMacroPermanent;
    PrinterPort port = FakePort(c.port);
    std::snprintf(port.name, sizeof port.name, "LPT1");
    unsigned char bytes[4];
    TransferBuffer buffer{bytes, sizeof bytes};
    std::string path = dir / "M.PCL";

    testing::internal::CaptureStdout();
    int result = SendFile(path.c_str(), settings, &port, buffer);
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(gReceived, Esc(c.received));
    EXPECT_EQ(printed, c.downloadingLine ? "\nDownloading " + path + " as a permanent overlay macro #7 to LPT1 " : "");
}

INSTANTIATE_TEST_SUITE_P(
    Download, SendWithFaultyPort,
    testing::Values(
        SendCase{"AllTaken", {}, 0, "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f1XESC&f10XESC&f4X", true},
        SendCase{"OpeningRefused", {1, false}, -1, "", false},
        SendCase{"OpeningHalfTakenRestFollows", {1, true}, 0, "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f1XESC&f10XESC&f4X",
                 true},
        SendCase{"ShortWriteInCopyRestFollows", {3, true}, 0, "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f1XESC&f10XESC&f4X",
                 true},
        SendCase{"ShortLastChunkRestFollows", {4, true}, 0, "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f1XESC&f10XESC&f4X",
                 true},
        SendCase{"OneBytePerWrite", {0, false, 1}, 0, "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f1XESC&f10XESC&f4X", true},
        // 10 bytes of opening text and 5 of the file fit, then every write fails.
        SendCase{"OneBytePerWriteFailsHalfway", {0, false, 1, 15}, -1, "ESC&f7yXESC&fSABCDE", true},
        SendCase{"WriteErrorEndsWithoutClosing", {3, false}, -1, "ESC&f7yXESC&fSABCD", true},
        SendCase{"InterruptedWriteTriedAgain", {3, false, 0, 0, true}, 0,
                 "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f1XESC&f10XESC&f4X", true},
        SendCase{"FailedClosingCommandReportedOthersSent", {6, false}, -1,
                 "ESC&f7yXESC&fSABCDEFGHIJESC&f1SESC&f10XESC&f4X", true}),
    [](const testing::TestParamInfo<SendCase> &info) { return std::string(info.param.name); });

// The printer must see the macro's start, the cursor save and the move as
// one piece, and each closing command by itself.
TEST(SendFile, OpeningTextInOneWrite) {
    TempDir dir;
    WriteFileBytes(dir / "M.PCL", "RASTER");
    DownloadSettings settings;
    settings.macroMode = true;
    settings.macroId = 31;
    settings.cursorRestore = true;
    settings.landscape = true;
    settings.landscapeAdjustment = 900;
    settings.permanent = true;
    settings.macroControl = kMacroPermanent;
    PrinterPort port = FakePort();
    unsigned char bytes[30720];
    TransferBuffer buffer{bytes, sizeof bytes};
    std::string path = dir / "M.PCL";
    testing::internal::CaptureStdout();
    EXPECT_EQ(SendFile(path.c_str(), settings, &port, buffer), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gWrites, (std::vector<std::string>{Esc("ESC&f31yXESC&fSESC*p+900X"), "RASTER", Esc("ESC&f1S"),
                                                 Esc("ESC&f1X"), Esc("ESC&f10X")}));
}

TEST(SendFile, MissingFileSendsNothing) {
    TempDir dir;
    DownloadSettings settings;
    settings.fontMode = true;
    PrinterPort port = FakePort();
    unsigned char bytes[4];
    TransferBuffer buffer{bytes, sizeof bytes};
    std::string missing = dir / "MISSING.SFP";
    testing::internal::CaptureStdout();
    EXPECT_EQ(SendFile(missing.c_str(), settings, &port, buffer), -1);
    EXPECT_EQ(SendFile(dir.path().c_str(), settings, &port, buffer), -1);  // a folder
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gWriteCalls, 0);
}

}  // namespace
