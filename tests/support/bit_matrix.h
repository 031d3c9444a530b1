#ifndef TESTS_SUPPORT_BIT_MATRIX_H
#define TESTS_SUPPORT_BIT_MATRIX_H

#include <string>
#include <vector>

// A picture of dots, true = black (printed).
struct BitMatrix {
    int width = 0;
    int height = 0;
    std::vector<bool> dots;

    BitMatrix() = default;
    BitMatrix(int w, int h) : width(w), height(h), dots(static_cast<size_t>(w) * h, false) {}
    bool at(int x, int y) const { return dots[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, bool v = true) { dots[static_cast<size_t>(y) * width + x] = v; }
    bool operator==(const BitMatrix &o) const = default;

    // Rows of '#' and '.', one per line, for readable fixtures and failures.
    static BitMatrix FromText(const std::vector<std::string> &rows);
    std::string ToText() const;
};

// Reference transforms written plainly, dot by dot.
BitMatrix RotateCounterClockwise(const BitMatrix &m);
BitMatrix Invert(const BitMatrix &m);
BitMatrix Crop(const BitMatrix &m, int width, int height);  // pads with white

#endif
