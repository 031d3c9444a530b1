#include "tests/support/pbm_builder.h"

std::string RawPbm(const BitMatrix &picture, const std::string &header) {
    std::string out = header.empty()
                          ? "P4\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n"
                          : header;
    const int rowBytes = (picture.width + 7) / 8;
    for (int y = 0; y < picture.height; ++y) {
        for (int b = 0; b < rowBytes; ++b) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = b * 8 + bit;
                if (x >= picture.width || picture.at(x, y)) byte |= 0x80u >> bit;
            }
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string PlainPbm(const BitMatrix &picture, const std::string &header) {
    std::string out = header.empty()
                          ? "P1\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n"
                          : header;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            out += picture.at(x, y) ? '1' : '0';
            if (y % 2 == 0) out += x % 3 == 2 ? "\t" : " ";
        }
        out += y % 3 == 1 ? "\r\n" : "\n";
    }
    return out;
}

std::string PamHeader(const std::string &lines) {
    return "P7\n" + lines + "ENDHDR\n";
}

std::string BlackAndWhitePam(const BitMatrix &picture, const std::string &header) {
    std::string out = header.empty() ? PamHeader("WIDTH " + std::to_string(picture.width) + "\nHEIGHT " +
                                                 std::to_string(picture.height) +
                                                 "\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n")
                                     : header;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) out += picture.at(x, y) ? '\0' : '\1';
    }
    return out;
}
