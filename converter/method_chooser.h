#ifndef CONVERTER_METHOD_CHOOSER_H
#define CONVERTER_METHOD_CHOOSER_H

#include "converter/converter_settings.h"
#include "converter/raster_commands.h"

// Chooses the compression method of every row so that the whole raster is
// as small as it can be. The printer is always in one method, so the raster
// is a path through three states per row; a row costs what its method
// writes, and a change of method costs the mode command. The cheapest path
// into each state is kept row by row, with the state it came from, and read
// back from the end: an exact minimum at a byte per row.
//
// The file either has no mode command at all (every row in method 0, the
// uncompressed raster) or one before its first row, one wherever the method
// changes, and, when the last method is not 0, one after the end command.

enum { kMethodStates = 3 };
// The PCL method of each state.
constexpr int kStateMethods[kMethodStates] = {0, 2, 3};

// Past this many rows the choice is not kept row by row: the raster is then
// written in whichever one method makes it smallest.
constexpr long kMostChosenRows = 1L << 22;

struct MethodChooser {
    bool allowed[kMethodStates];
    long long cost[kMethodStates];    // the cheapest raster so far ending in each method
    long long single[kMethodStates];  // every row in one method (method 0 without mode commands)
    unsigned char *from;              // per row: each state's state in the row before, 2 bits each;
                                      // once finished, the row's own state
    long rows;
    long capacity;
    bool tooManyRows;
    int fixedState;                   // once finished: the state of every row, or -1
    long long total;                  // once finished: the rows' bytes as chosen, mode commands included
};

// Starts a choice among the methods that compression allows (/C and /C5:
// all three; /C2 and /C3: their own). 0, or -1 when memory is short.
int StartMethodChoice(MethodChooser *chooser, Compression compression);

// Adds a row: bytes[s] is what writing it in the method of state s takes,
// its row command included. 0, or -1 when memory is short.
int ChooseRowMethod(MethodChooser *chooser, const long bytes[kMethodStates]);

// Ends the choice. True when the file is best written without any mode
// command, every row in method 0 (always so without rows); otherwise
// RowMethod tells each row's method.
bool FinishMethodChoice(MethodChooser *chooser);

// The PCL method of row r, once the choice is finished.
int RowMethod(const MethodChooser &chooser, long r);

void ReleaseMethodChoice(MethodChooser *chooser);

#endif
