#ifndef CONVERTER_RUN_CONTROL_H
#define CONVERTER_RUN_CONTROL_H

#include "converter/converter_settings.h"

// One whole run of the converter: banner, command line, conversion, passes,
// report. Returns the final status (the exit status keeps its low 8 bits).
ConvertStatus RunConverter(int argc, const char *const *argv);

#endif
