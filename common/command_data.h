#ifndef COMMON_COMMAND_DATA_H
#define COMMON_COMMAND_DATA_H

// The data bytes of one command, handed over in pieces, so that data longer
// than the input buffer is read through rather than held: the piece at
// hand is [next, end); more() fetches the next one, never empty, and says
// false when the data is done. Data that lies together in memory is a
// single piece without more().
struct CommandData {
    const unsigned char *piece = nullptr;  // where the piece at hand begins
    const unsigned char *next = nullptr;
    const unsigned char *end = nullptr;
    long before = 0;  // bytes of the pieces before it
    bool (*more)(CommandData *data) = nullptr;
    void *source = nullptr;
};

inline CommandData WholeData(const unsigned char *bytes, long length) {
    CommandData data;
    data.piece = bytes;
    data.next = bytes;
    data.end = bytes + length;
    return data;
}

// Makes [from, from + length) the piece at hand; for more().
inline void SetPiece(CommandData *data, const unsigned char *from, long length) {
    data->before += data->end - data->piece;
    data->piece = from;
    data->next = from;
    data->end = from + length;
}

// True when a byte is at hand, fetching the next piece if need be.
inline bool HasData(CommandData *data) {
    return data->next < data->end || (data->more != nullptr && data->more(data));
}

// How far into the data the next byte lies.
inline long DataOffset(const CommandData &data) { return data.before + (data.next - data.piece); }

#endif
