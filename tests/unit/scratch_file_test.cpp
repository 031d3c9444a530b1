// The scratch file of a turn: it leaves no name in its folder, whatever
// the folder and however long the name it is formed from; the named
// fallback never opens, overwrites or removes a file that stands under its
// name; and a failed write is reported like any other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "converter/scratch_file.h"
#include "tests/support/files.h"

namespace {

// What was written at an offset reads back from there.
void ExpectReadsBack(int fd) {
    const std::string bytes = "turned rows";
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    ASSERT_EQ(WriteScratch(fd, data, static_cast<long>(bytes.size()), 5000), 0);
    std::string back(bytes.size(), '\0');
    ASSERT_EQ(ReadScratch(fd, reinterpret_cast<unsigned char *>(back.data()), static_cast<long>(back.size()), 5000), 0);
    EXPECT_EQ(back, bytes);
}

// Runs in the folder given, and goes back afterwards.
class InFolder {
public:
    explicit InFolder(const std::string &folder) : back_(open(".", O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InFolder() {
        EXPECT_EQ(fchdir(back_), 0);
        close(back_);
    }
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    int back_;
};

// "./" repeated: a name of 4095 characters, the longest the system takes,
// that leads to the current folder.
std::string LongestName(const std::string &last) {
    std::string name;
    while (name.size() + last.size() < 4095) name += "./";
    return name.substr(0, 4095 - last.size()) + last;
}

struct FolderCase {
    const char *name;
    bool inFolder;      // the name is taken from the test's folder
    std::string path;   // "{dir}" stands for the test's folder
};

void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.name; }

class ScratchFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(ScratchFolders, LeaveNoNameBehind) {
    const FolderCase &c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "OUT.TMP", "the run's temporary file");
    std::string path = c.path;
    if (path.rfind("{dir}", 0) == 0) path = dir.path() + path.substr(5);
    InFolder folder(c.inFolder ? dir.path() : std::string("."));
    for (auto open : {OpenScratchFile, OpenNamedScratchFile}) {
        const int fd = open(path.c_str());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"OUT.TMP"});
        ExpectReadsBack(fd);
        close(fd);
    }
    EXPECT_EQ(ReadFileBytes(dir / "OUT.TMP"), "the run's temporary file");
}

INSTANTIATE_TEST_SUITE_P(
    ScratchFile, ScratchFolders,
    testing::Values(FolderCase{"AbsolutePath", false, "{dir}/OUT.TMP"},
                    FolderCase{"CurrentFolder", true, "OUT.TMP"},
                    FolderCase{"LongestName", true, LongestName("OUT.TMP")}),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

TEST(ScratchFile, NameIsTheTemporaryNameWithItsLastCharacterReplaced) {
    char name[kNameBufferSize];
    FormScratchName("dir/OUT.TMP", name);
    EXPECT_STREQ(name, "dir/OUT.TM~");
    FormScratchName("OUT~", name);
    EXPECT_STREQ(name, "OUT#");
    const std::string longest = LongestName("OUT.TMP");
    FormScratchName(longest.c_str(), name);
    EXPECT_EQ(std::string(name), longest.substr(0, 4094) + "~");
}

TEST(ScratchFile, FallbackNeverTouchesAFileUnderItsName) {
    TempDir dir;
    WriteFileBytes(dir / "OUT.TM~", "somebody else's");
    EXPECT_EQ(OpenNamedScratchFile((dir / "OUT.TMP").c_str()), -1);
    EXPECT_EQ(ReadFileBytes(dir / "OUT.TM~"), "somebody else's");
}

TEST(ScratchFile, FallbackNeverFollowsALinkUnderItsName) {
    TempDir dir;
    WriteFileBytes(dir / "VICTIM", "kept");
    ASSERT_EQ(symlink((dir / "VICTIM").c_str(), (dir / "OUT.TM~").c_str()), 0);
    EXPECT_EQ(OpenNamedScratchFile((dir / "OUT.TMP").c_str()), -1);
    EXPECT_EQ(ReadFileBytes(dir / "VICTIM"), "kept");
    EXPECT_TRUE(FileExists(dir / "OUT.TM~"));
    // A dangling link would create its target if it were followed.
    ASSERT_EQ(unlink((dir / "OUT.TM~").c_str()), 0);
    ASSERT_EQ(symlink((dir / "PLANTED").c_str(), (dir / "OUT.TM~").c_str()), 0);
    EXPECT_EQ(OpenNamedScratchFile((dir / "OUT.TMP").c_str()), -1);
    EXPECT_FALSE(FileExists(dir / "PLANTED"));
}

TEST(ScratchFile, FailedWriteIsReportedWithItsDescriptorAndCount) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);  // a pipe takes no write at an offset
    const unsigned char bytes[300] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(WriteScratch(ends[1], bytes, sizeof bytes, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error Writing Converted Image (" + std::to_string(ends[1]) + " 300)\n");
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
