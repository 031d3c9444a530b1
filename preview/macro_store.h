#ifndef PREVIEW_MACRO_STORE_H
#define PREVIEW_MACRO_STORE_H

#include <cstdint>
#include <map>
#include <vector>

#include "common/input_stream.h"
#include "preview/cursor.h"

// Macros as a printer keeps them: the bytes of each definition stored
// under its ID, temporary or permanent, in a memory of a fixed size; the
// last ID given; the macro enabled as the overlay; and the macros running,
// each from a stream of its own over its bytes.

constexpr int kMacroIdLimit = 32767;
// A macro may run another, which may run a third: the fourth is not run.
constexpr int kMacroRunLimit = 3;

struct StoredMacro {
    std::vector<unsigned char> bytes;
    bool permanent = false;  // a definition is temporary until made permanent
    bool run = false;        // executed, called or overlaid at least once
    long definedAt = 0;      // offset of the command that began its definition
    long firstByte = 0;      // offset of its first byte in the stream
    // In force where its definition began: a stream that only stores
    // macros is previewed with each drawn from there.
    PrintEnvironment environment;
    Cursor cursor;
};

// A definition being read: every byte the stream reads while it is open is
// kept, from the one after the command that opened it, and those past its
// end are cut off when it ends.
struct MacroRecording {
    bool open = false;
    bool full = false;  // it outgrew the memory left: it will be dropped
    int id = 0;
    long start = 0;     // stream offset of bytes[0]
    std::vector<unsigned char> bytes;
    int64_t room = 0;   // bytes it may hold
    InputStream *input = nullptr;
    ReadBytes read = nullptr;  // the stream's own reader, wrapped while recording
    void *source = nullptr;
    StoredMacro macro;  // all but the bytes
};

struct MacroStore {
    std::map<int, StoredMacro> macros;
    int64_t memory = 0;  // bytes the stored macros may hold
    int64_t held = 0;    // bytes of the stored macros
    int id = 0;        // the last ID given by ESC&f#Y
    int overlay = -1;  // the ID enabled as the overlay; -1 when none
    int running = 0;   // macros running, one inside the other
    int64_t runsAllowed = -1;  // runs at most, a caller's bound; -1: no bound
    int64_t runs = 0;          // runs asked for
    MacroRecording recording;
};

// ESC&f#Y: IDs beyond 0 to 32767 are ignored.
void SetMacroId(MacroStore *store, int64_t value);

// Opens the definition of the current ID at the stream's position, where
// the command that opens it (at commandOffset) ends; a macro of that ID is
// deleted.
void StartDefinition(MacroStore *store, InputStream *input, long commandOffset, const PrintEnvironment &environment,
                     const Cursor &cursor);
// Ends it where the bytes at endOffset begin: 0 when stored, -1 when the
// memory was too small and it is dropped. The stream reads as before.
int EndDefinition(MacroStore *store, long endOffset);

StoredMacro *FindMacro(MacroStore *store, int id);
void DeleteMacro(MacroStore *store, int id);
void DeleteAllMacros(MacroStore *store);
void DeleteTemporaryMacros(MacroStore *store);

// Receives a macro's bytes as a stream of their own; offsets in it count
// from the macro's first byte, which lay at firstByte in the input.
using MacroItems = void (*)(void *context, InputStream *macro, long firstByte);

enum MacroRunStatus {
    kMacroRan = 0,
    kMacroUndefined = 1,
    kMacroTooDeep = 2,  // kMacroRunLimit macros run already
    kMacroNoMemory = 3,
    kMacroPastRuns = 4,  // runsAllowed runs asked for already
};

// Runs macro id: hands its bytes to items, one level deeper.
MacroRunStatus RunMacro(MacroStore *store, int id, MacroItems items, void *context);

#endif
