#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fontmaker/command_line.h"
#include "fontmaker/font_conversion.h"

int main(int argc, char **argv) {
    FontCommand command;
    if (ParseFontCommand(argc, argv, &command, stderr) != 0) return 1;
    if (command.action == kFontHelp) {
        PrintFontHelp(stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (command.action == kFontVersion) {
        PrintFontVersion(stderr);
        return 0;
    }
    // The whole font is made in memory first: a failure half-way leaves
    // nothing on standard output.
    SoftFontResult font;
    std::string message;
    if (MakeSoftFont(command.fontFile, command.request, &font, &message) != 0) {
        (void)std::fprintf(stderr, "fonttosfp: %s\n", message.c_str());
        return 1;
    }
    const bool written = std::fwrite(font.bytes.data(), 1, font.bytes.size(), stdout) == font.bytes.size() &&
                         std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        (void)std::fprintf(stderr, "fonttosfp: cannot write the font: %s\n", std::strerror(errno));
        return 1;
    }
    if (font.missing > 0 && !command.quiet)
        (void)std::fprintf(stderr, "fonttosfp: left out %d character%s of the symbol set that %s lacks\n",
                           font.missing, font.missing == 1 ? "" : "s", command.fontFile);
    return 0;
}
