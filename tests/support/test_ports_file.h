#ifndef TESTS_SUPPORT_TEST_PORTS_FILE_H
#define TESTS_SUPPORT_TEST_PORTS_FILE_H

#include <cstdio>
#include <string>

#include "tests/support/files.h"

// The ports file of the test copies of the programs, in the build tree:
// written for one test, gone afterwards, so that no other test sees it.
class TestPortsFile {
public:
    explicit TestPortsFile(const std::string &text) { WriteFileBytes(Path(), text); }
    ~TestPortsFile() { std::remove(Path().c_str()); }
    TestPortsFile(const TestPortsFile &) = delete;
    TestPortsFile &operator=(const TestPortsFile &) = delete;
    static std::string Path() { return std::string(TEST_PORT_DIR) + "/ports"; }
};

#endif
