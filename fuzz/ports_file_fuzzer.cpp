// LookUpPortsText on arbitrary text. The first input byte chooses the port
// asked for (0 to 3; 0 is none); the rest is the file. Whatever the text,
// a lookup either finds a target taken from one line, trimmed, or names a
// line and a reason, and which port is asked for never changes whether the
// file is malformed.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/ports_file.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const int number = data[0] & 3;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const std::string_view file(text, size - 1);
    static PortsLookup lookup;
    const int result = LookUpPortsText(text, file.size(), number, &lookup);
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(std::memchr(lookup.target, '\0', sizeof lookup.target) != nullptr);
    FUZZ_CHECK(std::memchr(lookup.reason, '\0', sizeof lookup.reason) != nullptr);
    const std::string_view target(lookup.target);

    if (result == 0) {
        FUZZ_CHECK(lookup.line == 0 && lookup.reason[0] == '\0');
        FUZZ_CHECK(lookup.found == !target.empty());
        if (lookup.found) {
            FUZZ_CHECK(number >= 1 && number <= 3);
            FUZZ_CHECK(!IsBlank(target.front()) && !IsBlank(target.back()));
            FUZZ_CHECK(target.find('\n') == std::string_view::npos);
            FUZZ_CHECK(file.find(target) != std::string_view::npos);
        }
    } else {
        long lines = 1;
        for (char c : file) lines += c == '\n';
        FUZZ_CHECK(!lookup.found && target.empty());
        FUZZ_CHECK(lookup.line >= 1 && lookup.line <= lines);
        FUZZ_CHECK(lookup.reason[0] != '\0');
    }

    // A malformed file is malformed for every port.
    static PortsLookup other;
    for (int n = 0; n <= 3; ++n) {
        FUZZ_CHECK(LookUpPortsText(text, file.size(), n, &other) == result);
        FUZZ_CHECK(other.line == lookup.line);
    }
    return 0;
}
