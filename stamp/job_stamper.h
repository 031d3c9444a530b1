#ifndef STAMP_JOB_STAMPER_H
#define STAMP_JOB_STAMPER_H

#include <cstdio>

#include "common/input_stream.h"

// Copies a PCL print job and enables a stored macro as the automatic
// overlay wherever the job would leave it disabled: where the PCL begins
// (unless a reset comes first), after every reset ESC E, and after every
// command that sets the page size, page length or orientation (after the
// whole combined command). Every byte of the job goes out unchanged; the
// inserted commands are the only bytes added.

constexpr int kMaxMacroId = 32767;
// A PJL header is held until it names its language; past this it is refused.
constexpr long kHeldHeaderLimit = 64L * 1024;

struct StampSettings {
    int macroId = 0;
    // When set, the macro is defined (temporary) before each enable that
    // follows the start or a reset, so that the job does not depend on what
    // the printer has stored.
    const unsigned char *macro = nullptr;
    long macroSize = 0;
};

// Takes the stamped job in order: 0, or -1 with errno set. inserted tells
// the stamper's own commands from the job's bytes.
using StampWriter = int (*)(void *sink, const unsigned char *bytes, long n, bool inserted);

enum StampStatus {
    kStampDone,
    kStampRefused,      // another printer language, or a header too long
    kStampReadFailed,
    kStampWriteFailed,
};

// Stamps the job read from input; what goes wrong is said on messages.
// When the job's first PJL header names another language, nothing is
// written at all.
StampStatus StampJob(InputStream *input, const StampSettings &settings, StampWriter write, void *sink,
                     std::FILE *messages);

#endif
