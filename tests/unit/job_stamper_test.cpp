// pclstamp's stamping of a job on memory streams: the exact output, and the
// job given back whole when the inserted commands are taken out.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stamp/job_language.h"
#include "stamp/job_stamper.h"
#include "stamp/macro_file.h"
#include "tests/support/files.h"
#include "tests/support/pcl_memory_stream.h"

namespace {

struct Stamped {
    StampStatus status = kStampDone;
    std::string out;                    // everything written
    std::string job;                    // the job's own bytes among it
    std::vector<std::string> inserted;  // the stamper's own, a write each
    std::string said;
    long failAt = -1;                   // writes fail once this many bytes are out
};

int Collect(void *sink, const unsigned char *bytes, long n, bool inserted) {
    auto *s = static_cast<Stamped *>(sink);
    if (s->failAt >= 0 && static_cast<long>(s->out.size()) + n > s->failAt) {
        errno = ENOSPC;
        return -1;
    }
    const std::string piece(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
    s->out += piece;
    if (inserted) {
        s->inserted.push_back(piece);
    } else {
        s->job += piece;
    }
    return 0;
}

Stamped Stamp(const std::string &job, const StampSettings &settings, long capacity = kInputBufferSize,
              long piece = kInputBufferSize, long failReadAfter = -1, long failWriteAt = -1) {
    Stamped s;
    s.failAt = failWriteAt;
    char *text = nullptr;
    size_t length = 0;
    std::FILE *messages = open_memstream(&text, &length);
    EXPECT_NE(messages, nullptr);
    MemoryPcl memory;
    InputStream input;
    EXPECT_EQ(OpenMemoryPcl(&memory, reinterpret_cast<const unsigned char *>(job.data()), static_cast<long>(job.size()),
                            capacity, piece, &input),
              0);
    memory.failAfter = failReadAfter;
    s.status = StampJob(&input, settings, Collect, &s, messages);
    CloseInputStream(&input);
    std::fclose(messages);
    s.said.assign(text, length);
    std::free(text);
    return s;
}

StampSettings Macro20() {
    StampSettings settings;
    settings.macroId = 20;
    return settings;
}

// The inserted commands, as they read in the expectations.
const std::string kEnable = "ESC&f20y4X";
const std::string kMacro = "ESC*r1AESC*b1W\x80" "ESC*rB";
const std::string kDefine = "ESC&f20y0X" + kMacro + "ESC&f1X";

struct JobCase {
    const char *name;
    std::string job;       // spelled with ESC
    std::string expected;  // likewise
};

void PrintTo(const JobCase &c, std::ostream *os) { *os << c.name; }

class Stamping : public testing::TestWithParam<JobCase> {};

// Reading through small buffers and short reads changes nothing; the job's
// bytes come out in order and unchanged, each inserted write is an enable.
TEST_P(Stamping, EnablesTheOverlayWhereverTheJobDisablesIt) {
    const std::string job = Esc(GetParam().job);
    for (const long capacity : {16L, 37L, kInputBufferSize}) {
        for (const long piece : {1L, 5L, kInputBufferSize}) {
            SCOPED_TRACE(testing::Message() << "buffer " << capacity << ", reads of " << piece);
            const Stamped s = Stamp(job, Macro20(), capacity, piece);
            EXPECT_EQ(s.status, kStampDone);
            EXPECT_EQ(s.said, "");
            EXPECT_EQ(s.out, Esc(GetParam().expected));
            EXPECT_EQ(s.job, job);
            for (const std::string &insert : s.inserted)
                EXPECT_EQ(insert.rfind(Esc(kEnable), 0), 0u) << insert;
        }
    }
}

const std::string kRow = "ESC*b2W\x1b" "E";  // raster data that reads like a reset

INSTANTIATE_TEST_SUITE_P(
    Stamp, Stamping,
    testing::Values(
        JobCase{"PlainPcl", "ESC*r1A" + kRow + "ESC*rB\f", kEnable + "ESC*r1A" + kRow + "ESC*rB\f"},
        JobCase{"ResetFirstIsEnabledOnceAfterIt", "ESCE" + kRow + "\fESCE",
                "ESCE" + kEnable + kRow + "\fESCE" + kEnable},
        JobCase{"SeveralResets", "ESCEaESCEbESCE", "ESCE" + kEnable + "aESCE" + kEnable + "bESCE" + kEnable},
        JobCase{"PjlHeader",
                "ESC%-12345X@PJL JOB NAME=\"x\"\r\n@PJL ENTER LANGUAGE = PCL\r\nESCE" + kRow + "\fESCEESC%-12345X",
                "ESC%-12345X@PJL JOB NAME=\"x\"\r\n@PJL ENTER LANGUAGE = PCL\r\nESCE" + kEnable + kRow + "\fESCE" +
                    kEnable + "ESC%-12345X"},
        JobCase{"PjlInAnyCaseAndSpacing", "ESC%-12345X@pjl\tEnter  language=pcl\nab",
                "ESC%-12345X@pjl\tEnter  language=pcl\n" + kEnable + "ab"},
        JobCase{"PjlWithoutEnterLanguage", "ESC%-12345X@PJL SET RESOLUTION=600\r\n@PJL\r\nESC*b1W\x01",
                "ESC%-12345X@PJL SET RESOLUTION=600\r\n@PJL\r\n" + kEnable + "ESC*b1W\x01"},
        JobCase{"BlankLinesAroundPjlLines", "ESC%-12345X\r\n@PJL JOB\r\n \r\n@PJL ENTER LANGUAGE=PCL\r\n\r\nESCEa",
                "ESC%-12345X\r\n@PJL JOB\r\n \r\n@PJL ENTER LANGUAGE=PCL\r\n\r\nESCE" + kEnable + "a"},
        JobCase{"HeaderOfPjlAlone", "ESC%-12345X@PJL INFO STATUS\r\nESC%-12345X",
                "ESC%-12345X@PJL INFO STATUS\r\nESC%-12345X"},
        JobCase{"UniversalExitInsideTheJob", "aESC%-12345X@PJL ENTER LANGUAGE=PCL\nESC*b1W\x02" "b",
                kEnable + "aESC%-12345X@PJL ENTER LANGUAGE=PCL\n" + kEnable + "ESC*b1W\x02" "b"},
        JobCase{"PageSize", "ESCEESC&l26Aa", "ESCE" + kEnable + "ESC&l26A" + kEnable + "a"},
        JobCase{"PageLengthAndOrientation", "ESCEESC&l66PaESC&l1Ob",
                "ESCE" + kEnable + "ESC&l66P" + kEnable + "aESC&l1O" + kEnable + "b"},
        JobCase{"AfterTheWholeCombinedCommand", "ESCEESC&l26a0o1Ex", "ESCE" + kEnable + "ESC&l26a0o1E" + kEnable + "x"},
        JobCase{"CombinedEndingInATrigger", "ESCEESC&l1e2AESC&l3x26A",
                "ESCE" + kEnable + "ESC&l1e2A" + kEnable + "ESC&l3x26A" + kEnable},
        JobCase{"OtherPageCommandsAreLeft", "ESCEESC&l1XESC&l6DESC&l2H", "ESCE" + kEnable + "ESC&l1XESC&l6DESC&l2H"},
        JobCase{"TheJobsOwnMacroIdIsSetAgain", "ESCEESC&f7YESC&l1OESC&f3XESCEESC&l0O",
                "ESCE" + kEnable + "ESC&f7YESC&l1O" + kEnable + "ESC&f7YESC&f3XESCE" + kEnable + "ESC&l0O" + kEnable},
        JobCase{"NothingInsideTheJobsMacroDefinition", "ESCEESC&f7y0XESC&l1OESC&f1XESC&l0O",
                "ESCE" + kEnable + "ESC&f7y0XESC&l1OESC&f1XESC&l0O" + kEnable + "ESC&f7Y"},
        // HP allows no reset in a macro: one there ends the definition and,
        // as any reset, takes the enable; the later page command does too.
        JobCase{"ResetEndsTheJobsMacroDefinition", "ESCEESC&f7y0XaESCEESC&l1O",
                "ESCE" + kEnable + "ESC&f7y0XaESCE" + kEnable + "ESC&l1O" + kEnable},
        JobCase{"DataThatLooksLikeCommands", "ESCEESC*b7WESCEESC&l1O" + kRow,
                "ESCE" + kEnable + "ESC*b7WESCEESC&l1O" + kRow},
        JobCase{"DataLongerThanTheSmallBuffers", "ESC*b40W" + std::string(23, 'E') + "ESCEESC&l1O" + std::string(10, 'x') + "c",
                kEnable + "ESC*b40W" + std::string(23, 'E') + "ESCEESC&l1O" + std::string(10, 'x') + "c"},
        JobCase{"BrokenCombinedCommand", "ESC&l1o\x01x", kEnable + "ESC&l1o\x01" + kEnable + "x"},
        JobCase{"EndsInsideData", "ESCEESC*b9Wab", "ESCE" + kEnable + "ESC*b9Wab"},
        // A reset 16 blanks or more after the line that enters PCL is not
        // looked for, however much of the job the buffer holds.
        JobCase{"ResetTooFarBehindBlanksAfterPjl",
                "a" + std::string(15, '\t') + "ESC%-12345X" + std::string(9, '\t') + "@PJL ENTER LANGUAGE = PCL\r\n" +
                    std::string(43, '\t') + " ESCEb",
                kEnable + "a" + std::string(15, '\t') + "ESC%-12345X" + std::string(9, '\t') +
                    "@PJL ENTER LANGUAGE = PCL\r\n" + kEnable + std::string(43, '\t') + " ESCE" + kEnable + "b"},
        JobCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<JobCase> &info) { return std::string(info.param.name); });

TEST(Stamping, DefinesTheMacroAfterTheStartAndEachResetOnly) {
    StampSettings settings = Macro20();
    const std::string macro = Esc(kMacro);
    settings.macro = reinterpret_cast<const unsigned char *>(macro.data());
    settings.macroSize = static_cast<long>(macro.size());
    const std::string job = Esc("x\fESCEESC&l1Oy\fESCE");
    const Stamped s = Stamp(job, settings, 16, 3);
    EXPECT_EQ(s.status, kStampDone);
    EXPECT_EQ(s.out, Esc(kDefine + kEnable + "x\fESCE" + kDefine + kEnable + "ESC&l1O" + kEnable + "y\fESCE" + kDefine +
                         kEnable));
    EXPECT_EQ(s.job, job);
}

struct RefusalCase {
    const char *name;
    std::string job;
    std::string out;  // what is written before the refusal
    std::string said;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Refusing : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusing, SaysWhereAndWritesNothingOfAHeldHeader) {
    for (const long capacity : {16L, kInputBufferSize}) {
        const Stamped s = Stamp(Esc(GetParam().job), Macro20(), capacity, 7);
        EXPECT_EQ(s.status, kStampRefused);
        EXPECT_EQ(s.out, Esc(GetParam().out));
        EXPECT_EQ(s.said, GetParam().said);
    }
}

const std::string kLongComment = "@PJL COMMENT " + std::string(kHeldHeaderLimit, 'c') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Stamp, Refusing,
    testing::Values(
        RefusalCase{"PostScript", "%!PS-Adobe-3.0\n", "",
                    "pclstamp: byte offset 0: the job is in PostScript; only PCL can be stamped\n"},
        RefusalCase{"PclXl", ") HP-PCL XL;3;0\n", "",
                    "pclstamp: byte offset 0: the job is in PCL XL; only PCL can be stamped\n"},
        RefusalCase{"PjlNamesPostScript", "ESC%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n%!PS\n", "",
                    "pclstamp: byte offset 19: PJL enters POSTSCRIPT; only PCL can be stamped\n"},
        RefusalCase{"PjlNamesPclXl", "ESC%-12345X@PJL enter language=pclxl\n) HP-PCL XL", "",
                    "pclstamp: byte offset 9: PJL enters PCLXL; only PCL can be stamped\n"},
        RefusalCase{"PjlThenPostScript", "ESC%-12345X@PJL\r\n%!PS\n", "",
                    "pclstamp: byte offset 15: the job is in PostScript; only PCL can be stamped\n"},
        RefusalCase{"BlankLineThenPostScript", "ESC%-12345X@PJL JOB\r\n\r\n%!PS\n", "",
                    "pclstamp: byte offset 21: the job is in PostScript; only PCL can be stamped\n"},
        RefusalCase{"PostScriptPartOfAPclJob", "ESCEaESC%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!",
                    "ESCE" + kEnable + "aESC%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n",
                    "pclstamp: byte offset 12: PJL enters POSTSCRIPT; only PCL can be stamped\n"},
        RefusalCase{"HeaderTooLongToHold", "ESC%-12345X" + kLongComment + "ESCE", "",
                    "pclstamp: the PJL header runs past 65536 bytes without naming a printer language\n"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(Stamping, ALongHeaderAfterPclHasBegunIsNotHeld) {
    const std::string job = Esc("ESCEESC%-12345X") + kLongComment + Esc("@PJL ENTER LANGUAGE=PCL\nESCE");
    const Stamped s = Stamp(job, Macro20(), 16, 5);
    EXPECT_EQ(s.status, kStampDone);
    EXPECT_EQ(s.job, job);
    EXPECT_EQ(s.inserted, std::vector<std::string>(2, Esc(kEnable)));
}

TEST(Stamping, AFailedReadIsSaid) {
    const Stamped s = Stamp(Esc("ESCE") + std::string(100, 'x'), Macro20(), 16, 4, 50);
    EXPECT_EQ(s.status, kStampReadFailed);
    EXPECT_EQ(s.said, "pclstamp: cannot read memory: Input/output error\n");
    EXPECT_EQ(s.job, Esc("ESCE") + std::string(48, 'x'));
}

TEST(Stamping, AFailedWriteIsSaidAndEndsIt) {
    for (const long failAt : {0L, 5L, 30L}) {
        const Stamped s = Stamp(Esc("ESCE") + std::string(100, 'x') + Esc("ESCE"), Macro20(), 16, 4, -1, failAt);
        EXPECT_EQ(s.status, kStampWriteFailed);
        EXPECT_EQ(s.said, "pclstamp: cannot write the stamped job: No space left on device\n");
        EXPECT_LE(static_cast<long>(s.out.size()), failAt);
    }
}

struct MacroCase {
    const char *name;
    std::string bytes;
    std::string said;  // empty: it may be defined
};

void PrintTo(const MacroCase &c, std::ostream *os) { *os << c.name; }

class MacroChecks : public testing::TestWithParam<MacroCase> {};

TEST_P(MacroChecks, RefuseWhatAMacroMayNotHold) {
    const std::string bytes = Esc(GetParam().bytes);
    char *text = nullptr;
    size_t length = 0;
    std::FILE *messages = open_memstream(&text, &length);
    ASSERT_NE(messages, nullptr);
    const int result = CheckMacroBytes(reinterpret_cast<const unsigned char *>(bytes.data()),
                                       static_cast<long>(bytes.size()), "logo.pcl", messages);
    std::fclose(messages);
    const std::string said(text, length);
    std::free(text);
    EXPECT_EQ(result, GetParam().said.empty() ? 0 : -1);
    EXPECT_EQ(said, GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Stamp, MacroChecks,
    testing::Values(
        MacroCase{"Raster", kMacro, ""},
        MacroCase{"DataMayHoldAnything", "ESC*b16WESCEESC&f1XESC%-12345X", ""},
        MacroCase{"MacroIdIsAllowed", "ESC&f3Y", ""},
        MacroCase{"Reset", "ESC*rBESCE", "pclstamp: logo.pcl: byte offset 4: a macro may not hold a printer reset (ESC E)\n"},
        MacroCase{"UniversalExit", "aESC%-12345X",
                  "pclstamp: logo.pcl: byte offset 1: a macro may not hold a Universal Exit Language (ESC%-12345X)\n"},
        MacroCase{"MacroControl", "ESC&f1X", "pclstamp: logo.pcl: byte offset 0: a macro may not hold a macro control command (ESC&f#X)\n"},
        MacroCase{"MacroControlCombined", "ESC*rBESC&f5y2X",
                  "pclstamp: logo.pcl: byte offset 4: a macro may not hold a macro control command (ESC&f#X)\n"},
        MacroCase{"EndsInsideData", "ESC*b9Wab",
                  "pclstamp: logo.pcl: byte offset 0: the file ends inside an escape sequence\n"}),
    [](const testing::TestParamInfo<MacroCase> &info) { return std::string(info.param.name); });

struct PjlCase {
    const char *line;
    const char *language;  // nullptr: not an ENTER LANGUAGE line
};

TEST(PjlLines, EnterLanguageIsReadInAnyCaseAndSpacing) {
    const PjlCase cases[] = {
        {"@PJL ENTER LANGUAGE = PCL", "PCL"},   {"@pjl enter language=postscript\r", "POSTSCRIPT"},
        {"@PJL\tENTER \tLANGUAGE\t=\tPCLXL", "PCLXL"}, {"@PJL ENTER LANGUAGE =", nullptr},
        {"@PJLENTER LANGUAGE = PCL", nullptr},   {"@PJL ENTERLANGUAGE = PCL", nullptr},
        {"@PJL SET LANGUAGE = PCL", nullptr},    {"@PJL ENTER LANGUAGE PCL", nullptr},
        {"PJL ENTER LANGUAGE = PCL", nullptr},
    };
    for (const PjlCase &c : cases) {
        char language[16] = "?";
        const std::string line = c.line;
        const bool enters = EntersLanguage(reinterpret_cast<const unsigned char *>(line.data()),
                                           static_cast<long>(line.size()), language, sizeof language);
        EXPECT_EQ(enters, c.language != nullptr) << c.line;
        if (c.language != nullptr) {
            EXPECT_STREQ(language, c.language) << c.line;
        }
    }
}

}  // namespace
