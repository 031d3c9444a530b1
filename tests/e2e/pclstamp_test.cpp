// pclstamp as a program: its command line, its refusals with their messages
// and exit status, -define, and a job longer than its read buffer arriving
// through a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

const std::string kUsage = "pclstamp: usage: pclstamp -macro ID [-define MACROFILE] [JOBFILE]\n";

const std::string kJob = Esc("ESC%-12345X@PJL ENTER LANGUAGE=PCL\r\nESCEESC*r1AESC*b1W\x80" "ESC*rB\fESCEESC%-12345X");
const std::string kEnable20 = Esc("ESC&f20y4X");
// kJob with macro 20 enabled after each of its two resets.
const std::string kStamped20 = Esc("ESC%-12345X@PJL ENTER LANGUAGE=PCL\r\nESCE") + kEnable20 +
                               Esc("ESC*r1AESC*b1W\x80" "ESC*rB\fESCE") + kEnable20 + Esc("ESC%-12345X");

ProgramResult RunPclstamp(const TempDir &dir, const std::vector<std::string> &args,
                          const std::string *stdinBytes = nullptr) {
    RunOptions options;
    options.workDir = dir.path();
    if (stdinBytes != nullptr) options.input = *stdinBytes;
    return RunProgram(PCLSTAMP_PROGRAM, args, options);
}

struct OptionCase {
    const char *name;
    std::vector<std::string> args;
    std::string expected;
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class PclstampOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(PclstampOptions, AreReadInNetpbmsManner) {
    TempDir dir;
    WriteFileBytes(dir / "job.pcl", kJob);
    const ProgramResult r = RunPclstamp(dir, GetParam().args, &kJob);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, GetParam().expected);
}

const std::string kStamped0 = Esc("ESC%-12345X@PJL ENTER LANGUAGE=PCL\r\nESCEESC&f0y4XESC*r1AESC*b1W\x80" "ESC*rB\fESCE"
                                  "ESC&f0y4XESC%-12345X");
const std::string kStamped32767 =
    Esc("ESC%-12345X@PJL ENTER LANGUAGE=PCL\r\nESCEESC&f32767y4XESC*r1AESC*b1W\x80" "ESC*rB\fESCE"
        "ESC&f32767y4XESC%-12345X");

INSTANTIATE_TEST_SUITE_P(
    Pclstamp, PclstampOptions,
    testing::Values(OptionCase{"File", {"-macro", "20", "job.pcl"}, kStamped20},
                    OptionCase{"StandardInput", {"-macro", "20"}, kStamped20},
                    OptionCase{"DashIsStandardInput", {"-macro", "20", "-"}, kStamped20},
                    OptionCase{"Abbreviated", {"-m", "20", "job.pcl"}, kStamped20},
                    OptionCase{"WithEqualsAfterTheFile", {"job.pcl", "--macro=20"}, kStamped20},
                    OptionCase{"LowestId", {"-macro", "0", "job.pcl"}, kStamped0},
                    OptionCase{"HighestId", {"-macro", "32767", "job.pcl"}, kStamped32767}),
    [](const testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

TEST(Pclstamp, DefineSendsTheMacroFileUnchangedAfterEachReset) {
    TempDir dir;
    const std::string macro = Esc("ESC*t75RESC*r1AESC*b2W\xff\x1b" "ESC*rB");  // data holds an ESC
    WriteFileBytes(dir / "logo.pcl", macro);
    WriteFileBytes(dir / "job.pcl", kJob);
    const ProgramResult r = RunPclstamp(dir, {"-macro", "7", "-d", "logo.pcl", "job.pcl"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    const std::string define = Esc("ESC&f7y0X") + macro + Esc("ESC&f1XESC&f7y4X");
    EXPECT_EQ(r.out, Esc("ESC%-12345X@PJL ENTER LANGUAGE=PCL\r\nESCE") + define +
                         Esc("ESC*r1AESC*b1W\x80" "ESC*rB\fESCE") + define + Esc("ESC%-12345X"));
}

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class PclstampRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(PclstampRefusals, SayWhyAndExit1WithoutOutput) {
    TempDir dir;
    WriteFileBytes(dir / "job.pcl", kJob);
    WriteFileBytes(dir / "reset.pcl", Esc("ESC*rBESCE"));
    WriteFileBytes(dir / "control.pcl", Esc("ESC*b3W\x1b" "EEESC&f1X"));
    WriteFileBytes(dir / "postscript.pcl", Esc("ESC%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS\n"));
    WriteFileBytes(dir / "pclxl.pcl", ") HP-PCL XL;3;0\n");
    const ProgramResult r = RunPclstamp(dir, GetParam().args, &kJob);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Pclstamp, PclstampRefusals,
    testing::Values(
        RefusalCase{"NoMacro", {"job.pcl"}, "pclstamp: -macro ID must be given\n" + kUsage},
        RefusalCase{"NoArguments", {}, "pclstamp: -macro ID must be given\n" + kUsage},
        RefusalCase{"IdTooLarge", {"-macro", "32768"},
                    "pclstamp: -macro must be a whole number from 0 to 32767, not 32768\n" + kUsage},
        RefusalCase{"IdNegative", {"-macro=-1"},
                    "pclstamp: -macro must be a whole number from 0 to 32767, not -1\n" + kUsage},
        RefusalCase{"IdNotANumber", {"-macro", "20x"},
                    "pclstamp: -macro must be a whole number from 0 to 32767, not 20x\n" + kUsage},
        RefusalCase{"ValueMissing", {"job.pcl", "-macro"}, "pclstamp: a value must follow -macro\n" + kUsage},
        RefusalCase{"DefineEmpty", {"-macro", "1", "-define="}, "pclstamp: -define needs a macro file\n" + kUsage},
        RefusalCase{"UnknownOption", {"-x", "-macro", "1"}, "pclstamp: unknown option -x\n" + kUsage},
        RefusalCase{"FlagWithValue", {"-help=yes"}, "pclstamp: no value may follow -help=yes\n" + kUsage},
        RefusalCase{"TwoFiles", {"-macro", "1", "job.pcl", "job.pcl"},
                    "pclstamp: too many arguments: job.pcl\n" + kUsage},
        RefusalCase{"NoSuchJob", {"-macro", "1", "absent.pcl"},
                    "pclstamp: cannot read absent.pcl: No such file or directory\n"},
        RefusalCase{"NoSuchMacroFile", {"-macro", "1", "-define", "absent.pcl", "job.pcl"},
                    "pclstamp: absent.pcl: cannot be read: No such file or directory\n"},
        RefusalCase{"MacroFileIsAFolder", {"-macro", "1", "-define", ".", "job.pcl"},
                    "pclstamp: .: cannot be read: not a file\n"},
        RefusalCase{"MacroWithAReset", {"-macro", "1", "-define", "reset.pcl", "job.pcl"},
                    "pclstamp: reset.pcl: byte offset 4: a macro may not hold a printer reset (ESC E)\n"},
        RefusalCase{"MacroWithMacroControl", {"-macro", "1", "-define", "control.pcl", "job.pcl"},
                    "pclstamp: control.pcl: byte offset 8: a macro may not hold a macro control command (ESC&f#X)\n"},
        RefusalCase{"PjlNamesPostScript", {"-macro", "1", "postscript.pcl"},
                    "pclstamp: byte offset 18: PJL enters POSTSCRIPT; only PCL can be stamped\n"},
        RefusalCase{"PclXl", {"-macro", "1", "pclxl.pcl"},
                    "pclstamp: byte offset 0: the job is in PCL XL; only PCL can be stamped\n"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

const std::string kHelp =
    "usage: pclstamp -macro ID [-define MACROFILE] [JOBFILE]\n"
    "\n"
    "Copies a PCL print job (JOBFILE, or standard input) to standard output and\n"
    "enables macro ID as the automatic overlay wherever the job would have it\n"
    "disabled: where the job begins, after each reset and after each change of\n"
    "page size, page length or orientation. The job's bytes are not changed.\n"
    "\n"
    "  -macro ID            the macro to put on every page, 0 to 32767\n"
    "  -define MACROFILE    send MACROFILE as that macro with the job, after its\n"
    "                       start and each reset (a temporary macro)\n"
    "  -version             the version, on standard error\n"
    "  -help                this text\n";

TEST(Pclstamp, HelpAndVersionAnswerWhateverFollows) {
    TempDir dir;
    ProgramResult r = RunPclstamp(dir, {"--help", "absent.pcl", "-x"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, kHelp);
    EXPECT_EQ(r.err, "");
    r = RunPclstamp(dir, {"-macro", "3", "-v"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pclstamp: version 1.62\n");
}

// Several MiB of raster pages, each after a reset and a page size, read
// from a pipe a few KiB at a time through the program's fixed buffer.
TEST(Pclstamp, AJobLongerThanTheReadBufferComesThroughAPipe) {
    std::string job = Esc("ESC%-12345X@PJL ENTER LANGUAGE = PCL\n");
    std::string expected = job;
    for (int page = 0; page < 12; ++page) {
        std::string body = Esc("ESC*r1A");
        for (int row = 0; row < 300; ++row) {
            std::string data(1000, static_cast<char>(page * 7 + row));
            data.replace(row % 998, 2, "\x1b" "E");  // a reset's bytes, as data
            body += Esc("ESC*b1000W") + data;
        }
        body += Esc("ESC*rB\f");
        job += Esc("ESCEESC&l2a0O") + body;
        expected += Esc("ESCE") + kEnable20 + Esc("ESC&l2a0O") + kEnable20 + body;
    }
    job += Esc("ESCEESC%-12345X");
    expected += Esc("ESCE") + kEnable20 + Esc("ESC%-12345X");
    ASSERT_GT(job.size(), 3u << 20);
    TempDir dir;
    const ProgramResult r = RunPclstamp(dir, {"-macro", "20"}, &job);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == expected) << "the output differs from the expected " << expected.size() << " bytes";
}

}  // namespace
