#ifndef CONVERTER_COMMAND_LINE_H
#define CONVERTER_COMMAND_LINE_H

#include "converter/converter_settings.h"

// The program's stored name; banner and usage print its first seven letters.
extern const char kProgramName[];
extern const char kVersion[];

struct ConverterArguments {
    const char *pcx = nullptr;     // the PCX name as typed
    const char *output = nullptr;  // the output name as typed, or nullptr
    const char *refusal = nullptr;  // why options that cannot go together were refused
};

// Reads the options into settings and picks out the one or two file names.
// Returns kStatusOk, or kStatusUsage when the usage text must be shown
// (after arguments->refusal, when it is set).
ConvertStatus ParseConverterArguments(int argc, const char *const *argv, ConverterSettings *settings,
                                      ConverterArguments *arguments);

// True for the picture's name "-", standard input ("./-" names a file).
bool IsStandardInput(const char *name);

// Forms the PCX, output and temporary names and checks them. Returns
// kStatusOk, kStatusNameTooLong, kStatusSameNames or kStatusTemporaryName.
ConvertStatus NameConverterFiles(const ConverterArguments &arguments, ConverterNames *names);

// names.pcx with its last three characters replaced by "TMP" (A.BC gives ATMP).
void FormTemporaryName(const char *name, char temporary[kNameBufferSize]);

void PrintConverterBanner();
// The one line of --version: the program's name as installed and its version.
void PrintConverterVersion();
void PrintConverterUsage();

#endif
