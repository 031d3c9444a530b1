#include "stamp/job_language.h"

#include <cstring>

namespace {

int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// Steps over word (upper case) at *at in any case; false when it is not there.
bool TakeWord(const unsigned char *line, long n, long *at, const char *word) {
    const long length = static_cast<long>(std::strlen(word));
    if (n - *at < length) return false;
    for (long i = 0; i < length; ++i)
        if (Upper(line[*at + i]) != word[i]) return false;
    *at += length;
    return true;
}

// Steps over spaces and tabs; how many there were.
long SkipBlanks(const unsigned char *line, long n, long *at) {
    const long from = *at;
    while (*at < n && IsBlank(line[*at])) ++*at;
    return *at - from;
}

bool Begins(const unsigned char *bytes, long n, const char *text) {
    const long length = static_cast<long>(std::strlen(text));
    return n >= length && std::memcmp(bytes, text, static_cast<size_t>(length)) == 0;
}

}  // namespace

bool StartsPjlLine(const unsigned char *bytes, long n) {
    long at = 0;
    return TakeWord(bytes, n, &at, "@PJL");
}

bool EntersLanguage(const unsigned char *line, long n, char *language, long size) {
    long at = 0;
    if (!TakeWord(line, n, &at, "@PJL") || SkipBlanks(line, n, &at) == 0) return false;
    if (!TakeWord(line, n, &at, "ENTER") || SkipBlanks(line, n, &at) == 0) return false;
    if (!TakeWord(line, n, &at, "LANGUAGE")) return false;
    SkipBlanks(line, n, &at);
    if (at >= n || line[at] != '=') return false;
    ++at;
    SkipBlanks(line, n, &at);
    long length = 0;
    while (at < n && line[at] > ' ' && line[at] < 127) {
        if (length + 1 < size) language[length++] = static_cast<char>(Upper(line[at]));
        ++at;
    }
    if (size > 0) language[length] = '\0';
    return length > 0;
}

const char *ForeignLanguage(const unsigned char *bytes, long n) {
    if (Begins(bytes, n, "%!")) return "PostScript";
    if (Begins(bytes, n, ") HP-PCL XL")) return "PCL XL";
    return nullptr;
}
