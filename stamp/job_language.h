#ifndef STAMP_JOB_LANGUAGE_H
#define STAMP_JOB_LANGUAGE_H

// Which printer language a stretch of a print job is in, as a printer tells
// it: PJL lines (after the Universal Exit Language) name the language that
// follows; without them the first bytes show it.

// The Universal Exit Language, ESC%-12345X.
constexpr char kUniversalExit[] = "\x1b%-12345X";
constexpr long kUniversalExitLength = sizeof kUniversalExit - 1;

// True when bytes [0, n) begin a PJL line: "@PJL" in any case.
bool StartsPjlLine(const unsigned char *bytes, long n);

// True when the PJL line [0, n) is an ENTER LANGUAGE command; the language
// it names goes to language (upper case, at most size - 1 characters).
// PJL words are case-insensitive and spaces and tabs may separate them.
bool EntersLanguage(const unsigned char *line, long n, char *language, long size);

// The language that bytes [0, n) begin when it is known to be other than
// PCL ("PostScript", "PCL XL"), else nullptr. n should be at least
// kLanguageSignatureLength when the input is that long.
const char *ForeignLanguage(const unsigned char *bytes, long n);
constexpr long kLanguageSignatureLength = 11;

#endif
