#include "preview/macro_store.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the bytes held by the stream's own reader and keeps a copy of
// them while they fit.
long RecordingRead(void *source, unsigned char *to, long most) {
    auto *r = static_cast<MacroRecording *>(source);
    const long got = r->read(r->source, to, most);
    if (got <= 0 || r->full) return got;
    if (static_cast<int64_t>(r->bytes.size()) + got > r->room) {
        // Read ahead may pass the definition's end: the bytes are only
        // too many once they are part of it (EndDefinition).
        const long fits = static_cast<long>(r->room - static_cast<int64_t>(r->bytes.size()));
        r->bytes.insert(r->bytes.end(), to, to + fits);
        r->full = true;
        return got;
    }
    r->bytes.insert(r->bytes.end(), to, to + got);
    return got;
}

void StopRecording(MacroRecording *r) {
    r->input->read = r->read;
    r->input->source = r->source;
    r->open = false;
}

struct MemorySource {
    const unsigned char *next;
    const unsigned char *end;
};

long ReadMemory(void *source, unsigned char *to, long most) {
    auto *m = static_cast<MemorySource *>(source);
    const long n = std::min(most, static_cast<long>(m->end - m->next));
    // An empty macro's bytes may have no storage at all.
    if (n > 0) std::memcpy(to, m->next, static_cast<size_t>(n));
    m->next += n;
    return n;
}

}  // namespace

void SetMacroId(MacroStore *store, int64_t value) {
    if (value >= 0 && value <= kMacroIdLimit) store->id = static_cast<int>(value);
}

void StartDefinition(MacroStore *store, InputStream *input, long commandOffset, const PrintEnvironment &environment,
                     const Cursor &cursor) {
    DeleteMacro(store, store->id);
    MacroRecording &r = store->recording;
    r.open = true;
    r.full = false;
    r.id = store->id;
    r.start = StreamOffset(*input);
    r.bytes.clear();
    r.room = store->memory - store->held;
    r.macro = StoredMacro{};
    r.macro.definedAt = commandOffset;
    r.macro.firstByte = r.start;
    r.macro.environment = environment;
    r.macro.cursor = cursor;
    // What the stream has read past the position is the definition's
    // start; what it reads from now on is caught as it comes.
    r.read = input->read;
    r.source = input->source;
    r.input = input;
    const long ahead = input->fill - input->pos;
    r.bytes.assign(input->buffer + input->pos, input->buffer + input->pos + std::min<int64_t>(ahead, r.room));
    r.full = ahead > r.room;
    input->read = RecordingRead;
    input->source = &r;
}

int EndDefinition(MacroStore *store, long endOffset) {
    MacroRecording &r = store->recording;
    StopRecording(&r);
    const int64_t length = std::max<int64_t>(endOffset - r.start, 0);
    if (length > static_cast<int64_t>(r.bytes.size()) || length > r.room) {
        r.bytes = std::vector<unsigned char>{};
        return -1;
    }
    r.bytes.resize(static_cast<size_t>(length));
    r.bytes.shrink_to_fit();
    StoredMacro &macro = store->macros[r.id];
    macro = std::move(r.macro);
    macro.bytes = std::move(r.bytes);
    r.bytes = std::vector<unsigned char>{};
    store->held += length;
    return 0;
}

StoredMacro *FindMacro(MacroStore *store, int id) {
    const auto found = store->macros.find(id);
    return found == store->macros.end() ? nullptr : &found->second;
}

void DeleteMacro(MacroStore *store, int id) {
    const auto found = store->macros.find(id);
    if (found == store->macros.end()) return;
    store->held -= static_cast<int64_t>(found->second.bytes.size());
    store->macros.erase(found);
    // The overlay ends with its macro.
    if (store->overlay == id) store->overlay = -1;
}

void DeleteAllMacros(MacroStore *store) {
    store->macros.clear();
    store->held = 0;
    store->overlay = -1;
}

void DeleteTemporaryMacros(MacroStore *store) {
    for (auto at = store->macros.begin(); at != store->macros.end();) {
        const int id = at->first;
        const bool temporary = !at->second.permanent;
        ++at;
        if (temporary) DeleteMacro(store, id);
    }
}

MacroRunStatus RunMacro(MacroStore *store, int id, MacroItems items, void *context) {
    if (store->runsAllowed >= 0 && store->runs >= store->runsAllowed) return kMacroPastRuns;
    ++store->runs;
    StoredMacro *macro = FindMacro(store, id);
    if (macro == nullptr) return kMacroUndefined;
    if (store->running >= kMacroRunLimit) return kMacroTooDeep;
    MemorySource source{macro->bytes.data(), macro->bytes.data() + macro->bytes.size()};
    InputStream stream;
    const long capacity = static_cast<long>(std::min<size_t>(macro->bytes.size(), kInputBufferSize));
    if (OpenSourceStream(ReadMemory, &source, "a macro", capacity, &stream) != 0) return kMacroNoMemory;
    macro->run = true;
    ++store->running;
    items(context, &stream, macro->firstByte);
    --store->running;
    CloseInputStream(&stream);
    return kMacroRan;
}
