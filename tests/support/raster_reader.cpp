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

void Trim(std::string *row) {
    while (!row->empty() && row->back() == '\0') row->pop_back();
}

// The rows of a method-5 block. False when an entry is cut short, has a
// command other than 0, 2, 3, 4 and 5, or is a run of no rows.
bool ReadBlock(const std::string &block, int number, int modes, RasterFile *raster) {
    size_t at = 0;
    while (at < block.size()) {
        if (at + 3 > block.size()) return false;
        const int command = static_cast<unsigned char>(block[at]);
        const size_t count = static_cast<unsigned char>(block[at + 1]) * 256u + static_cast<unsigned char>(block[at + 2]);
        at += 3;
        size_t copies = 1;
        std::string data;
        if (command == 4 || command == 5) {
            if (count == 0) return false;
            copies = count;
        } else if (command == 0 || command == 2 || command == 3) {
            if (at + count > block.size()) return false;
            data = block.substr(at, count);
            at += count;
        } else {
            return false;
        }
        for (size_t i = 0; i < copies; ++i) {
            raster->rows.push_back(data);
            raster->rowMethods.push_back(command);
            raster->rowBlocks.push_back(number);
            raster->modesBefore.push_back(modes);
            modes = 0;
        }
    }
    return true;
}

}  // namespace

// TIFF PackBits: a control byte n, then n + 1 literal bytes (n 0..127), or
// one byte repeated 1 - n times (n -1..-127); -128 does nothing.
bool UnpackBits(const std::string &data, std::string *row) {
    row->clear();
    size_t i = 0;
    while (i < data.size()) {
        const int n = static_cast<signed char>(data[i++]);
        if (n >= 0) {
            if (i + static_cast<size_t>(n) + 1 > data.size()) return false;
            row->append(data, i, static_cast<size_t>(n) + 1);
            i += static_cast<size_t>(n) + 1;
        } else if (n != -128) {
            if (i >= data.size()) return false;
            row->append(static_cast<size_t>(1 - n), data[i++]);
        }
    }
    return true;
}

// Delta row: command bytes (count - 1 in bits 7-5, offset in bits 4-0, 31
// meaning that offset bytes follow, 255 each but the last), each followed
// by its replacement bytes, applied to the seed.
bool ApplyDelta(const std::string &data, std::string *row) {
    size_t i = 0;
    size_t position = 0;
    while (i < data.size()) {
        const unsigned command = static_cast<unsigned char>(data[i++]);
        const size_t count = (command >> 5) + 1;
        size_t offset = command & 31u;
        if (offset == 31) {
            unsigned more;
            do {
                if (i >= data.size()) return false;
                more = static_cast<unsigned char>(data[i++]);
                offset += more;
            } while (more == 255);
        }
        position += offset;
        if (i + count > data.size()) return false;
        if (row->size() < position + count) row->resize(position + count, '\0');
        row->replace(position, count, data, i, count);
        i += count;
        position += count;
    }
    return true;
}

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
    int method = 0;
    int modes = 0;
    while (Expect(bytes, at, "\x1b*b")) {
        int count = 0;  // "ESC*bW" carries no count
        Number(bytes, at, count);
        if (Expect(bytes, at, "M")) {
            method = count;
            ++modes;
            ++raster.modeCommands;
            continue;
        }
        if (!Expect(bytes, at, "W") || at + static_cast<size_t>(count) > bytes.size()) return raster;
        if (method == 5) {
            raster.blockSizes.push_back(static_cast<size_t>(count));
            const int number = static_cast<int>(raster.blockSizes.size()) - 1;
            if (!ReadBlock(bytes.substr(at, static_cast<size_t>(count)), number, modes, &raster)) return raster;
        } else {
            raster.rows.push_back(bytes.substr(at, static_cast<size_t>(count)));
            raster.rowMethods.push_back(method);
            raster.rowBlocks.push_back(-1);
            raster.modesBefore.push_back(modes);
        }
        modes = 0;
        at += static_cast<size_t>(count);
    }
    raster.ended = modes == 0 && Expect(bytes, at, "\x1b*rB");
    if (raster.ended && Expect(bytes, at, "\x1b*b")) {
        int mode = 0;
        if (!Number(bytes, at, mode) || !Expect(bytes, at, "M")) return raster;
        raster.modeAfterEnd = mode;
        ++raster.modeCommands;
    }
    raster.wellFormed = raster.ended && at == bytes.size();
    return raster;
}

std::vector<std::string> DecodeRows(RasterFile *raster, bool clearSeedAtBlocks) {
    std::vector<std::string> decoded;
    std::string seed;  // blank at the start of raster graphics
    for (size_t i = 0; i < raster->rows.size(); ++i) {
        const std::string &data = raster->rows[i];
        const int block = raster->rowBlocks[i];
        if (clearSeedAtBlocks && block >= 0 && (i == 0 || raster->rowBlocks[i - 1] != block)) seed.clear();
        std::string row;
        bool ok = true;
        switch (raster->rowMethods[i]) {
        case 0: row = data; break;
        case 2: ok = UnpackBits(data, &row); break;
        case 3: row = seed; ok = ApplyDelta(data, &row); break;
        case 4: ok = block >= 0; break;  // an empty row
        case 5: row = seed; ok = block >= 0; break;  // a copy of the row before
        default: ok = false;
        }
        if (!ok) raster->wellFormed = false;
        Trim(&row);
        seed = row;
        decoded.push_back(row);
    }
    return decoded;
}

BitMatrix RenderRaster(RasterFile raster) {
    const std::vector<std::string> rows = DecodeRows(&raster);
    size_t widest = 0;
    for (const std::string &row : rows) widest = std::max(widest, row.size());
    BitMatrix m(static_cast<int>(widest * 8), static_cast<int>(rows.size()));
    for (int y = 0; y < m.height; ++y) {
        const std::string &row = rows[static_cast<size_t>(y)];
        for (size_t i = 0; i < row.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                if (static_cast<unsigned char>(row[i]) & (0x80 >> bit)) m.set(static_cast<int>(i * 8 + bit), y);
            }
        }
    }
    return m;
}
