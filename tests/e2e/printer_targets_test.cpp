// The printer ports mapped at run time, end to end: to network printers on
// the loopback interface, to commands and to files, through the
// environment, the ports file and the build's default; every byte arrives,
// or the run says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/converter_run.h"
#include "tests/support/download_run.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pcx_builder.h"
#include "tests/support/test_ports_file.h"

namespace {

// Control bytes, an ESC and bytes above 127: all must pass unchanged.
const std::string kMacro = std::string("\x1b*t300R\x1b*r1A\x1b*b3W\x00\x1a\xff\x1b*rB\r\n", 22);
const std::string kFont = std::string("\x1b)s64W\x00\x40\x01\x02\n\x1a", 13);

const std::string kMacroSent = Esc("ESC&f20yX") + kMacro + Esc("ESC&f1XESC&f10X");
const std::string kFontSent = Esc("ESC*c85D") + kFont + Esc("ESC&f1XESC*c5F");
const std::string kMacroOk = kDownloadBanner + "\nDownloading LOGO.PCL as a permanent macro #20 to LPT1 OK\n";

// Bigger than a pipe holds and than the transfer buffer, in no multiple of either.
std::string BigMacro() {
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + i / 251) & 0xFF);
    return bytes;
}

RunOptions WithLpt1(const std::string &target) {
    RunOptions options;
    options.env = {{"BITLOOM_LPT1", target}};
    return options;
}

std::string SocketTarget(const std::string &host, int port) {
    return "socket://" + host + ":" + std::to_string(port);
}

// --- Network printers ------------------------------------------------------

struct SocketCase {
    const char *name;
    std::string listenOn;  // the listener's address
    std::string host;      // as the target names it
    std::vector<std::string> args;
    std::string sent;
    std::string out;
};

void PrintTo(const SocketCase &c, std::ostream *os) { *os << c.name; }

class NetworkPrinter : public testing::TestWithParam<SocketCase> {};

TEST_P(NetworkPrinter, ReceivesTheWholeStream) {
    const SocketCase &c = GetParam();
    LoopbackListener printer(c.listenOn);
    if (!printer.listening()) GTEST_SKIP() << c.listenOn << " is not configured here";
    PortFile lpt1("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", kMacro);
    WriteFileBytes(dir / "FONT.SFP", kFont);
    ProgramResult r = RunDownload(dir, c.args, WithLpt1(SocketTarget(c.host, printer.port())));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(printer.Received(), c.sent);
    EXPECT_EQ(lpt1.Received(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Download, NetworkPrinter,
    testing::Values(SocketCase{"MacroToIPv4", "127.0.0.1", "127.0.0.1", {"LOGO.PCL", "/M20"}, kMacroSent, kMacroOk},
                    SocketCase{"FontToIPv6", "::1", "[::1]", {"FONT.SFP", "/I85"}, kFontSent,
                               kDownloadBanner + "\nDownloading FONT.SFP as a permanent font #85 to LPT1 OK\n"},
                    SocketCase{"MacroToName", "127.0.0.1", "localhost", {"LOGO.PCL", "/M20"}, kMacroSent,
                               kMacroOk}),
    [](const testing::TestParamInfo<SocketCase> &info) { return std::string(info.param.name); });

// --- Where the target comes from -------------------------------------------

struct SourceCase {
    const char *name;
    const char *env;        // BITLOOM_LPT1, nullptr: not set
    const char *portsFile;  // its text, nullptr: no file
    std::string receiver;   // "ENV.PRN", "FILE.PRN" or "lpt1" (the build's default)
};

void PrintTo(const SourceCase &c, std::ostream *os) { *os << c.name; }

class TargetSource : public testing::TestWithParam<SourceCase> {};

TEST_P(TargetSource, FirstMappingWins) {
    const SourceCase &c = GetParam();
    PortFile lpt1("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", kMacro);
    // Targets are never created: they must be there.
    WriteFileBytes(dir / "ENV.PRN", "");
    WriteFileBytes(dir / "FILE.PRN", "");
    std::unique_ptr<TestPortsFile> ports;
    if (c.portsFile != nullptr) {
        std::string text = c.portsFile;
        size_t at = text.find("{dir}");
        if (at != std::string::npos) text.replace(at, 5, dir.path());
        ports = std::make_unique<TestPortsFile>(text);
    }
    RunOptions options;
    if (c.env != nullptr) options.env = {{"BITLOOM_LPT1", c.env}};
    ProgramResult r = RunDownload(dir, {"LOGO.PCL", "/M20"}, options);
    EXPECT_EQ(r.out, kMacroOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(dir / "ENV.PRN"), c.receiver == "ENV.PRN" ? kMacroSent : "");
    EXPECT_EQ(ReadFileBytes(dir / "FILE.PRN"), c.receiver == "FILE.PRN" ? kMacroSent : "");
    EXPECT_EQ(lpt1.Received(), c.receiver == "lpt1" ? kMacroSent : "");
}

INSTANTIATE_TEST_SUITE_P(
    Download, TargetSource,
    testing::Values(
        SourceCase{"EnvironmentFirst", "ENV.PRN", "LPT1 = {dir}/FILE.PRN\n", "ENV.PRN"},
        SourceCase{"PortsFileNext", nullptr, "# the office\nlpt1={dir}/FILE.PRN\n", "FILE.PRN"},
        SourceCase{"BuildDefaultLast", nullptr, nullptr, "lpt1"},
        SourceCase{"EmptyVariableIsNotSet", "", "LPT1 = {dir}/FILE.PRN\n", "FILE.PRN"},
        SourceCase{"PortsFileMapsOtherPorts", nullptr, "LPT2 = {dir}/FILE.PRN\n", "lpt1"},
        // The file is not read when the environment maps the port.
        SourceCase{"EnvironmentBeforeMalformedFile", "ENV.PRN", "LPT1 {dir}/FILE.PRN\n", "ENV.PRN"}),
    [](const testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

// --- Ports that cannot be opened -------------------------------------------

struct OpenFailureCase {
    const char *name;
    const char *env;        // BITLOOM_LPT1; "{refusing}" stands for a port that refuses
    const char *portsFile;  // nullptr: no file
    std::string err;        // "{ports}" stands for the ports file's path
};

void PrintTo(const OpenFailureCase &c, std::ostream *os) { *os << c.name; }

std::string Filled(std::string text, const std::string &hole, const std::string &value) {
    for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + value.size())) {
        text.replace(at, hole.size(), value);
    }
    return text;
}

class PortCannotBeOpened : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(PortCannotBeOpened, ExitsWith2AndSaysWhy) {
    const OpenFailureCase &c = GetParam();
    RefusingPort refusing;
    const std::string refusingTarget = SocketTarget("127.0.0.1", refusing.port());
    PortFile lpt1("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", kMacro);
    std::unique_ptr<TestPortsFile> ports;
    if (c.portsFile != nullptr) ports = std::make_unique<TestPortsFile>(c.portsFile);
    RunOptions options;
    if (c.env != nullptr) options.env = {{"BITLOOM_LPT1", Filled(c.env, "{refusing}", refusingTarget)}};
    ProgramResult r = RunDownload(dir, {"LOGO.PCL", "/M20"}, options);
    EXPECT_EQ(r.out, kDownloadBanner + "Cannot open LPT1\n");
    EXPECT_EQ(r.err, Filled(Filled(c.err, "{ports}", TestPortsFile::Path()), "{refusing}", refusingTarget));
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(lpt1.Received(), "");
    EXPECT_FALSE(FileExists(dir / "NOSUCH.PRN"));
}

INSTANTIATE_TEST_SUITE_P(
    Download, PortCannotBeOpened,
    testing::Values(
        OpenFailureCase{"MalformedPortsFile", nullptr, "# printers\n\nLPT1 /dev/usb/lp0\n",
                        "download: {ports}:3: no '=' in \"LPT1 /dev/usb/lp0\"\n"},
        OpenFailureCase{"PortsFileNamesUnknownPort", nullptr, "LPT1 = /dev/null\nPRN = /dev/null\n",
                        "download: {ports}:2: unknown port \"PRN\" (LPT1 to LPT3)\n"},
        OpenFailureCase{"UnknownScheme", "ipp://127.0.0.1/printers/office", nullptr,
                        "download: LPT1 (ipp://127.0.0.1/printers/office): unknown scheme \"ipp\" (a target is a "
                        "path, socket://HOST[:PORT] or |COMMAND)\n"},
        OpenFailureCase{"MissingDevice", "NOSUCH.PRN", nullptr,
                        "download: LPT1 (NOSUCH.PRN): No such file or directory\n"},
        OpenFailureCase{"ConnectionRefused", "{refusing}", nullptr, "download: LPT1 ({refusing}): Connection refused\n"},
        OpenFailureCase{"PortNumberOutOfRange", "socket://127.0.0.1:65536", nullptr,
                        "download: LPT1 (socket://127.0.0.1:65536): the port must be a number from 1 to 65535, as "
                        "in socket://printer:9100\n"},
        OpenFailureCase{"IPv6WithoutBrackets", "socket://::1:9100", nullptr,
                        "download: LPT1 (socket://::1:9100): an IPv6 address must stand in brackets, as in "
                        "socket://[fd00::7]:9100\n"},
        OpenFailureCase{"NoHost", "socket://:9100", nullptr, "download: LPT1 (socket://:9100): no host\n"},
        OpenFailureCase{"NoCommand", "|", nullptr, "download: LPT1 (|): no command after '|'\n"}),
    [](const testing::TestParamInfo<OpenFailureCase> &info) { return std::string(info.param.name); });

// --- Commands --------------------------------------------------------------

TEST(PrintCommand, GetsTheStreamOnItsInputAndItsOutputGoesToStandardError) {
    PortFile lpt1("lpt1");
    TempDir dir;
    WriteFileBytes(dir / "LOGO.PCL", kMacro);
    // What a print queue's lp says must not land in our own output.
    ProgramResult r =
        RunDownload(dir, {"LOGO.PCL", "/M20"}, WithLpt1("|cat > OUT.PRN; echo request id is office-7"));
    EXPECT_EQ(r.out, kMacroOk);
    EXPECT_EQ(r.err, "request id is office-7\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(dir / "OUT.PRN"), kMacroSent);
    EXPECT_EQ(lpt1.Received(), "");
}

// --- Failures after the transfer began -------------------------------------

struct TransferFailureCase {
    const char *name;
    std::string target;  // "{printer}" stands for the listener's socket:// target
    size_t resetAfter;   // the listener's, 0: no listener
    std::vector<std::string> errs;  // the last line of standard error is one of these
    // The command may be gone before the opening text is written; that
    // failure comes before the "Downloading" line.
    bool mayEndBeforeDownloading = false;
};

void PrintTo(const TransferFailureCase &c, std::ostream *os) { *os << c.name; }

class TransferFails : public testing::TestWithParam<TransferFailureCase> {};

TEST_P(TransferFails, UnsuccessfulWithReason) {
    const TransferFailureCase &c = GetParam();
    std::unique_ptr<LoopbackListener> printer;
    std::string target = c.target;
    if (c.resetAfter != 0) {
        printer = std::make_unique<LoopbackListener>("127.0.0.1", c.resetAfter);
        target = Filled(target, "{printer}", SocketTarget("127.0.0.1", printer->port()));
    }
    TempDir dir;
    const std::string big = BigMacro();
    WriteFileBytes(dir / "BIG.PCL", big);
    ProgramResult r = RunDownload(dir, {"BIG.PCL", "/M20"}, WithLpt1(target));
    const std::string unsuccessful =
        kDownloadBanner + "\nDownloading BIG.PCL as a permanent macro #20 to LPT1 Unsuccessful\n";
    if (c.mayEndBeforeDownloading && r.out == kDownloadBanner + "Unsuccessful\n") {
        SUCCEED() << "the command had ended before the opening text";
    } else {
        EXPECT_EQ(r.out, unsuccessful);
    }
    EXPECT_EQ(r.exitStatus, 1);
    size_t lastLine = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
    std::string last = r.err.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    std::vector<std::string> expected;
    for (const std::string &e : c.errs) expected.push_back("download: LPT1 (" + target + "): " + e + "\n");
    EXPECT_NE(std::find(expected.begin(), expected.end(), last), expected.end()) << r.err;
    if (printer) {
        std::string received = printer->Received();
        EXPECT_EQ(received, (Esc("ESC&f20yX") + big).substr(0, c.resetAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Download, TransferFails,
    testing::Values(
        // Whether the reset meets a write or the wait for the close.
        TransferFailureCase{"PrinterResetsAfterFewKilobytes", "{printer}", 4096,
                            {"Connection reset by peer", "Broken pipe"}},
        TransferFailureCase{"CommandExitsWith3", "|cat > /dev/null; exit 3", 0, {"the command exited with 3"}},
        // The shell says what is missing; the run says how it ended.
        TransferFailureCase{"CommandDoesNotExist", "|no-such-command-for-bitloom", 0,
                            {"the command exited with 127"}, true}),
    [](const testing::TestParamInfo<TransferFailureCase> &info) { return std::string(info.param.name); });

// --- Files that come in pieces ---------------------------------------------

TEST(PieceByPieceInput, PipeDeliversEveryByte) {
    PortFile lpt1("lpt1");
    TempDir dir;
    const std::string big = BigMacro();
    RunOptions options;
    options.input = big;
    ProgramResult r = RunDownload(dir, {"/dev/stdin", "/M5"}, options);
    EXPECT_EQ(r.out, kDownloadBanner + "\nDownloading /dev/stdin as a permanent macro #5 to LPT1 OK\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(lpt1.Received() == Esc("ESC&f5yX") + big + Esc("ESC&f1XESC&f10X"))
        << lpt1.Received().size() << " bytes received";
}

// Writes bytes into the FIFO at path in small pieces once a reader has
// opened it; gives up after a while when none does.
void FeedFifo(const std::string &path, const std::string &bytes) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd = -1;
    while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    for (size_t at = 0; at < bytes.size(); at += 1000) {
        if (write(fd, bytes.data() + at, std::min<size_t>(1000, bytes.size() - at)) < 0) break;
    }
    close(fd);
}

TEST(PieceByPieceInput, FifoDeliversEveryByte) {
    PortFile lpt1("lpt1");
    TempDir dir;
    const std::string big = BigMacro();
    ASSERT_EQ(mkfifo((dir / "BIG.PCL").c_str(), 0600), 0);
    std::thread feeder(FeedFifo, dir / "BIG.PCL", big);
    ProgramResult r = RunDownload(dir, {"BIG.PCL", "/M5"}, RunOptions{});
    feeder.join();
    EXPECT_EQ(r.out, kDownloadBanner + "\nDownloading BIG.PCL as a permanent macro #5 to LPT1 OK\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(lpt1.Received() == Esc("ESC&f5yX") + big + Esc("ESC&f1XESC&f10X"))
        << lpt1.Received().size() << " bytes received";
}

// --- The converter's printer output ----------------------------------------

// Larger than the converter's 64 KiB output buffer.
BitMatrix Stripes() {
    BitMatrix m(800, 700);
    for (int y = 0; y < m.height; ++y) {
        for (int x = y % 3; x < m.width; x += 3) m.set(x, y);
    }
    return m;
}

// What the converter writes to an ordinary file.
std::string ConvertedBytes(const BitMatrix &picture) {
    TempDir dir;
    WriteFileBytes(dir / "IN.PCX", MakePcx(picture));
    ProgramResult r = RunBitloom(dir, {"IN", "OUT"});
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    return ReadFileBytes(dir / "OUT.PCL");
}

TEST(ConverterToPort, NetworkPrinterAndCommandReceiveTheRaster) {
    const std::string expected = ConvertedBytes(Stripes());
    ASSERT_GT(expected.size(), 65536u);
    for (bool socket : {true, false}) {
        SCOPED_TRACE(socket ? "socket" : "command");
        LoopbackListener printer("127.0.0.1");
        PortFile lpt1("lpt1");
        TempDir dir;
        WriteFileBytes(dir / "IN.PCX", MakePcx(Stripes()));
        std::string target = socket ? SocketTarget("127.0.0.1", printer.port()) : "|cat > OUT.PRN";
        ProgramResult r = RunBitloom(dir, {"IN", "LPT1"}, WithLpt1(target));
        EXPECT_EQ(r.out, ConvertedText("IN.PCX", "LPT1", 700, 800));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_TRUE((socket ? printer.Received() : ReadFileBytes(dir / "OUT.PRN")) == expected);
        EXPECT_EQ(lpt1.Received(), "");
    }
}


TEST(ConverterToPort, FailuresAreExplained) {
    struct Case {
        const char *name;
        std::string target;
        int exitStatus;
        std::string out;
        std::string err;
    };
    RefusingPort refusing;
    const std::string refused = SocketTarget("127.0.0.1", refusing.port());
    // The pipe to the command is descriptors 4 and 5, behind the picture's 3.
    const Case cases[] = {
        {"CannotConnect", refused, 255, kConvertingIn + "LPT1...Not Completed.\n",
         "bitloom: LPT1 (" + refused + "): Connection refused\n"},
        {"CommandFails", "|cat > /dev/null; exit 3", 249,
         kConvertingIn + "LPT1...Error Writing Converted Image (5 22)\nNot Completed.\n",
         "bitloom: LPT1 (|cat > /dev/null; exit 3): the command exited with 3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFileBytes(dir / "IN.PCX", MakePcx(BitMatrix::FromText({"#"})));
        ProgramResult r = RunBitloom(dir, {"IN", "LPT1"}, WithLpt1(c.target));
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitStatus, c.exitStatus);
    }
}

}  // namespace
