#include "common/ports_file.h"

#include <cstdio>
#include <cstring>

namespace {

// The longest piece of a faulty line quoted in a message.
constexpr int kQuoted = 80;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Trims blanks (and the '\r' of a line written on DOS) from both ends.
void Trim(const char **begin, const char **end) {
    while (*begin < *end && IsBlank(**begin)) ++*begin;
    while (*end > *begin && IsBlank((*end)[-1])) --*end;
}

bool EqualsIgnoringCase(const char *begin, const char *end, const char *word) {
    size_t length = std::strlen(word);
    if (static_cast<size_t>(end - begin) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = begin[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

// 1 to 3 for "LPT1" to "LPT3" in any case, else 0.
int PortNumber(const char *begin, const char *end) {
    static const char *const kNames[] = {"LPT1", "LPT2", "LPT3"};
    for (int i = 0; i < 3; ++i) {
        if (EqualsIgnoringCase(begin, end, kNames[i])) return i + 1;
    }
    return 0;
}

int Malformed(PortsLookup *lookup, int line, const char *format, const char *begin, const char *end) {
    int length = static_cast<int>(end - begin);
    (void)std::snprintf(lookup->reason, sizeof lookup->reason, format, length < kQuoted ? length : kQuoted, begin);
    lookup->line = line;
    lookup->found = false;
    lookup->target[0] = '\0';
    return -1;
}

int Refused(PortsLookup *lookup, int line, const char *format, int port) {
    (void)std::snprintf(lookup->reason, sizeof lookup->reason, format, port);
    lookup->line = line;
    lookup->found = false;
    lookup->target[0] = '\0';
    return -1;
}

}  // namespace

int LookUpPortsText(const char *text, size_t length, int number, PortsLookup *lookup) {
    *lookup = PortsLookup{};
    int firstLine[4] = {0, 0, 0, 0};  // where each port was mapped
    const char *const textEnd = text + length;
    int line = 0;
    for (const char *next = text; next < textEnd;) {
        ++line;
        const char *begin = next;
        const char *end = static_cast<const char *>(std::memchr(begin, '\n', static_cast<size_t>(textEnd - begin)));
        if (end == nullptr) end = textEnd;
        next = end + 1;
        Trim(&begin, &end);
        if (begin == end || *begin == '#') continue;
        if (std::memchr(begin, '\0', static_cast<size_t>(end - begin)) != nullptr) {
            return Malformed(lookup, line, "a NUL byte in the line%.*s", begin, begin);
        }
        const char *equals = static_cast<const char *>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
        if (equals == nullptr) return Malformed(lookup, line, "no '=' in \"%.*s\"", begin, end);
        const char *nameEnd = equals;
        const char *target = equals + 1;
        Trim(&begin, &nameEnd);
        Trim(&target, &end);
        int port = PortNumber(begin, nameEnd);
        if (port == 0) return Malformed(lookup, line, "unknown port \"%.*s\" (LPT1 to LPT3)", begin, nameEnd);
        if (target == end) return Refused(lookup, line, "no target for LPT%d", port);
        if (end - target >= kPortTargetSize) return Refused(lookup, line, "the target of LPT%d is too long", port);
        if (firstLine[port] != 0) {
            lookup->line = line;
            lookup->found = false;
            lookup->target[0] = '\0';
            (void)std::snprintf(lookup->reason, sizeof lookup->reason, "LPT%d is mapped again (first on line %d)",
                                port, firstLine[port]);
            return -1;
        }
        firstLine[port] = line;
        if (port == number) {
            std::memcpy(lookup->target, target, static_cast<size_t>(end - target));
            lookup->target[end - target] = '\0';
            lookup->found = true;
        }
    }
    return 0;
}
