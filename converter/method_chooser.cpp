#include "converter/method_chooser.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr long long kNever = LLONG_MAX / 4;  // a state the compression does not allow

// The cheapest state, the lowest on a tie (method 0 before 2 before 3).
int Cheapest(const long long cost[kMethodStates]) {
    int best = 0;
    for (int s = 1; s < kMethodStates; ++s) {
        if (cost[s] < cost[best]) best = s;
    }
    return best;
}

int AllowedCount(const MethodChooser &c) {
    int n = 0;
    for (bool allowed : c.allowed) n += allowed ? 1 : 0;
    return n;
}

// What a raster written all in state s costs: method 0 is the uncompressed
// raster; any other method needs its mode command before the first row and
// "ESC*b0M" after the end.
long long SingleTotal(const MethodChooser &c, int s) {
    if (!c.allowed[s]) return kNever;
    return s == 0 ? c.single[0] : c.single[s] + 2 * kModeCommandBytes;
}

int GrowFrom(MethodChooser *c) {
    long capacity = c->capacity == 0 ? 4096 : c->capacity * 2;
    auto *grown = static_cast<unsigned char *>(std::realloc(c->from, static_cast<size_t>(capacity)));
    if (grown == nullptr) return -1;
    c->from = grown;
    c->capacity = capacity;
    return 0;
}

}  // namespace

int StartMethodChoice(MethodChooser *c, Compression compression) {
    *c = MethodChooser{};
    const bool every = compression == kCompressionSmallest || compression == kCompressionAdaptive;
    c->allowed[0] = every || compression == kCompressionNone;
    c->allowed[1] = every || compression == kCompressionPackBits;
    c->allowed[2] = every || compression == kCompressionDeltaRow;
    for (int s = 0; s < kMethodStates; ++s) {
        // Every path opens with the mode command of its first row.
        c->cost[s] = c->allowed[s] ? kModeCommandBytes : kNever;
        c->single[s] = 0;
    }
    c->fixedState = -1;
    return 0;
}

int ChooseRowMethod(MethodChooser *c, const long bytes[kMethodStates]) {
    for (int s = 0; s < kMethodStates; ++s) c->single[s] += bytes[s];
    ++c->rows;
    if (AllowedCount(*c) == 1) return 0;  // nothing to choose
    if (c->rows > kMostChosenRows) {
        c->tooManyRows = true;
        return 0;
    }
    if (c->rows > c->capacity && GrowFrom(c) != 0) return -1;
    const int best = Cheapest(c->cost);
    long long next[kMethodStates];
    unsigned from = 0;
    for (int s = 0; s < kMethodStates; ++s) {
        if (!c->allowed[s]) {
            next[s] = kNever;
            continue;
        }
        // Staying costs nothing; coming from the cheapest state costs its
        // mode command. On a tie the method stays.
        int previous = s;
        long long reached = c->cost[s];
        if (c->cost[best] + kModeCommandBytes < reached) {
            previous = best;
            reached = c->cost[best] + kModeCommandBytes;
        }
        next[s] = reached + bytes[s];
        from |= static_cast<unsigned>(previous) << (2 * s);
    }
    for (int s = 0; s < kMethodStates; ++s) c->cost[s] = next[s];
    c->from[c->rows - 1] = static_cast<unsigned char>(from);
    return 0;
}

bool FinishMethodChoice(MethodChooser *c) {
    c->total = c->single[0];
    if (c->rows == 0 || (c->allowed[0] && AllowedCount(*c) == 1)) return true;
    if (AllowedCount(*c) == 1 || c->tooManyRows) {
        long long total[kMethodStates];
        for (int s = 0; s < kMethodStates; ++s) total[s] = SingleTotal(*c, s);
        c->fixedState = Cheapest(total);
        c->total = total[c->fixedState];
        return c->fixedState == 0;
    }
    long long total[kMethodStates];
    for (int s = 0; s < kMethodStates; ++s) {
        total[s] = c->cost[s] + (s != 0 && c->allowed[s] ? kModeCommandBytes : 0);  // "ESC*b0M" at the end
    }
    const int last = Cheapest(total);
    // The uncompressed raster needs no mode command at all; it wins a tie.
    if (c->single[0] <= total[last]) return true;
    c->total = total[last];
    // Back from the end, each row's state replaces what it came from.
    int s = last;
    for (long r = c->rows - 1; r >= 0; --r) {
        const int previous = (c->from[r] >> (2 * s)) & 3;
        c->from[r] = static_cast<unsigned char>(s);
        s = previous;
    }
    return false;
}

int RowMethod(const MethodChooser &c, long r) {
    return kStateMethods[c.fixedState >= 0 ? c.fixedState : c.from[r]];
}

void ReleaseMethodChoice(MethodChooser *c) {
    std::free(c->from);
    *c = MethodChooser{};
}
