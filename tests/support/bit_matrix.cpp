#include "tests/support/bit_matrix.h"

BitMatrix BitMatrix::FromText(const std::vector<std::string> &rows) {
    BitMatrix m(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) m.set(x, y, rows[y][x] == '#');
    }
    return m;
}

std::string BitMatrix::ToText() const {
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) text += at(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

BitMatrix RotateCounterClockwise(const BitMatrix &m) {
    BitMatrix out(m.height, m.width);
    // Source (x, y) goes to (y, width - 1 - x).
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) out.set(y, m.width - 1 - x, m.at(x, y));
    }
    return out;
}

BitMatrix Invert(const BitMatrix &m) {
    BitMatrix out = m;
    for (size_t i = 0; i < out.dots.size(); ++i) out.dots[i] = !m.dots[i];
    return out;
}

BitMatrix Crop(const BitMatrix &m, int width, int height) {
    BitMatrix out(width, height);
    for (int y = 0; y < height && y < m.height; ++y) {
        for (int x = 0; x < width && x < m.width; ++x) out.set(x, y, m.at(x, y));
    }
    return out;
}
