#include "tests/support/raster_reader.h"

#include <algorithm>
#include <cctype>

namespace {

bool Expect(const std::string &bytes, size_t &at, const std::string &text) {
    if (bytes.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
}

bool Number(const std::string &bytes, size_t &at, int &value) {
    size_t start = at;
    value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) value = value * 10 + (bytes[at++] - '0');
    return at > start;
}

}  // namespace

RasterFile ReadRaster(const std::string &bytes) {
    RasterFile raster;
    size_t at = 0;
    if (!Expect(bytes, at, "\x1b*t") || !Number(bytes, at, raster.resolution) || !Expect(bytes, at, "R")) return raster;
    for (;;) {
        size_t start = at;
        if (!Expect(bytes, at, "\x1b*r")) return raster;
        if (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at >= bytes.size()) return raster;
        char letter = bytes[at++];
        raster.headerCommands.push_back("ESC" + bytes.substr(start + 1, at - start - 1));
        if (letter == 'A') break;
        if (letter != 'F') return raster;
    }
    while (Expect(bytes, at, "\x1b*b")) {
        int count = 0;  // "ESC*bW" carries no count
        Number(bytes, at, count);
        if (!Expect(bytes, at, "W") || at + static_cast<size_t>(count) > bytes.size()) return raster;
        raster.rows.push_back(bytes.substr(at, static_cast<size_t>(count)));
        at += static_cast<size_t>(count);
    }
    raster.ended = Expect(bytes, at, "\x1b*rB");
    raster.wellFormed = raster.ended && at == bytes.size();
    return raster;
}

BitMatrix RenderRaster(const RasterFile &raster) {
    size_t widest = 0;
    for (const std::string &row : raster.rows) widest = std::max(widest, row.size());
    BitMatrix m(static_cast<int>(widest * 8), static_cast<int>(raster.rows.size()));
    for (int y = 0; y < m.height; ++y) {
        const std::string &row = raster.rows[static_cast<size_t>(y)];
        for (size_t i = 0; i < row.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                if (static_cast<unsigned char>(row[i]) & (0x80 >> bit)) m.set(static_cast<int>(i * 8 + bit), y);
            }
        }
    }
    return m;
}
