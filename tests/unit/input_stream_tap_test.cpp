// The tap of the input stream: the bytes a reader steps past come out once,
// in order, whatever the buffer and the sizes of the reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/pcl_scanner.h"
#include "tests/support/files.h"
#include "tests/support/pcl_memory_stream.h"

namespace {

struct Tapped {
    std::string bytes;
    long failAt = -1;  // a tap that fails once this many bytes went by
};

int Collect(void *sink, const unsigned char *bytes, long n) {
    auto *tapped = static_cast<Tapped *>(sink);
    if (tapped->failAt >= 0 && static_cast<long>(tapped->bytes.size()) + n > tapped->failAt) {
        errno = ENOSPC;
        return -1;
    }
    tapped->bytes.append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
    return 0;
}

struct TapCase {
    const char *name;
    long capacity;
    long piece;
};

void PrintTo(const TapCase &c, std::ostream *os) { *os << c.name; }

class StreamTap : public testing::TestWithParam<TapCase> {};

// Raster data longer than the smallest buffers, and escapes inside it.
std::string Job() {
    std::string job = Esc("ESC%-12345X@PJL ENTER LANGUAGE=PCL\nESCEESC*r1A");
    for (int row = 0; row < 12; ++row) {
        std::string data(static_cast<size_t>(5 + row * 9), static_cast<char>(row));
        data[0] = '\x1b';
        data[1] = 'E';
        job += Esc("ESC*b") + std::to_string(data.size()) + "W" + data;
    }
    return job + Esc("ESC*rBESCE");
}

// After each item the tap has had exactly the bytes up to the position.
TEST_P(StreamTap, HandsOverEveryByteSteppedPastOnce) {
    const std::string job = Job();
    MemoryPcl memory;
    InputStream input;
    ASSERT_EQ(OpenMemoryPcl(&memory, reinterpret_cast<const unsigned char *>(job.data()), static_cast<long>(job.size()),
                            GetParam().capacity, GetParam().piece, &input),
              0);
    Tapped tapped;
    SetStreamTap(&input, Collect, &tapped);
    PclScanner scanner;
    StartScanner(&scanner, &input);
    (void)SkipPjlLine(&scanner);
    for (;;) {
        PclItem item;
        NextItem(&scanner, &item);
        if (item.kind == kPclEnd) break;
        if (item.carriesData) {
            ASSERT_TRUE(StepOverCommandData(&scanner));
        }
        ASSERT_EQ(PassTapped(&input), 0);
        ASSERT_EQ(static_cast<long>(tapped.bytes.size()), StreamOffset(input));
        EXPECT_EQ(tapped.bytes, job.substr(0, tapped.bytes.size()));
    }
    EXPECT_EQ(tapped.bytes, job);
    CloseInputStream(&input);
}

INSTANTIATE_TEST_SUITE_P(Tap, StreamTap,
                         testing::Values(TapCase{"SmallestBuffer", 16, 16}, TapCase{"ByteAtATime", 16, 1},
                                         TapCase{"OddSizes", 23, 7}, TapCase{"WholeBuffer", kInputBufferSize, 4096}),
                         [](const testing::TestParamInfo<TapCase> &info) { return std::string(info.param.name); });

TEST(StreamTap, AFailedTapIsKeptAndTakesNothingMore) {
    const std::string job = Job();
    MemoryPcl memory;
    InputStream input;
    ASSERT_EQ(OpenMemoryPcl(&memory, reinterpret_cast<const unsigned char *>(job.data()), static_cast<long>(job.size()),
                            16, 16, &input),
              0);
    Tapped tapped;
    tapped.failAt = 40;
    SetStreamTap(&input, Collect, &tapped);
    EXPECT_EQ(SkipBytes(&input, static_cast<long>(job.size())), static_cast<long>(job.size()));
    EXPECT_EQ(PassTapped(&input), -1);
    EXPECT_EQ(input.tapError, ENOSPC);
    EXPECT_LE(tapped.bytes.size(), 40u);
    EXPECT_EQ(tapped.bytes, job.substr(0, tapped.bytes.size()));
    CloseInputStream(&input);
}

}  // namespace
