#include "tests/support/converter_run.h"

#include <cstdio>

namespace {

std::string Dots(const char *label, int dots) {
    char line[128];
    std::snprintf(line, sizeof line, "%s = %d dots (%d.%02d inches)\n", label, dots, dots / 300, (dots % 300) / 3);
    return line;
}

}  // namespace

std::string ConvertedText(const std::string &pcx, const std::string &output, int heightDots,
                          int widthDots, const std::string &afterWriting, const std::string &afterWidth) {
    return "BITLOOM Version 1.62a\n*** Converting " + pcx + " (PCX Version 5)\n" + afterWriting +
           "*** Writing output to " + output + "...Completed.\n" + Dots("Portrait image height", heightDots) +
           Dots("Portrait image width ", widthDots) + afterWidth +
           "\nTo test the macro, enter the following command at the DOS prompt:\n  PAGERUN " + output + "\n";
}
