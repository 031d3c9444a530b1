#ifndef COMMON_PORTS_FILE_H
#define COMMON_PORTS_FILE_H

#include <cstddef>

// The ports file maps the port names to targets for a whole machine:
//
//   # office printer, and the desk printer on USB
//   LPT1 = socket://printer.example:9100
//   lpt2=/dev/usb/lp0
//
// One "LPTn = target" per line, names in any case, blanks around '=' and at
// either end of the line optional; blank lines and lines whose first
// non-blank character is '#' are ignored. A '#' elsewhere belongs to the
// target, so that commands may hold one. Every line is checked, whichever
// port is asked for: a mistake anywhere may have been meant for it.

enum {
    kPortTargetSize = 1024,   // the longest target, with its terminator
    kPortsReasonSize = 256,
    kPortsFileLargest = 65536,
};

struct PortsLookup {
    bool found = false;
    char target[kPortTargetSize] = {};  // the target of the port asked for
    int line = 0;                       // the malformed line, counted from 1
    char reason[kPortsReasonSize] = {};  // what is wrong with it
};

// Looks LPT<number> up in the text of a ports file. 0, found or not; -1
// when a line is malformed (lookup->line and ->reason say which and why).
int LookUpPortsText(const char *text, size_t length, int number, PortsLookup *lookup);

#endif
