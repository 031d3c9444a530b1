// Trimming of rows: the last non-zero byte found wherever it lies in the
// eight-byte words the search steps over.
#include <gtest/gtest.h>

#include <string>

#include "converter/raster_writer.h"

namespace {

TEST(TrimmedLength, EndsAtTheLastNonZeroByte) {
    for (int length : {0, 1, 7, 8, 9, 16, 17, 31}) {
        const std::string blank(static_cast<size_t>(length), '\0');
        EXPECT_EQ(TrimmedLength(reinterpret_cast<const unsigned char *>(blank.data()), length), 0) << length;
        for (int last = 0; last < length; ++last) {
            std::string row = blank;
            row[static_cast<size_t>(last)] = '\x01';
            if (last > 0) row[0] = '\x80';  // an earlier dot changes nothing
            EXPECT_EQ(TrimmedLength(reinterpret_cast<const unsigned char *>(row.data()), length), last + 1)
                << "length " << length << ", last dot at " << last;
        }
    }
}

}  // namespace
